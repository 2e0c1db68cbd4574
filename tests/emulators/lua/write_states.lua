-- Fills RAM ($0000-$07FF) and WRAM ($6000-$7FFF) from memory.bin (RAM then
-- WRAM), saves slot 1 through savestate.persist, says "ready", and then keeps
-- the emulator running until it is told to quit (a --savestate slot is saved
-- when the game closes).
local dir = assert(os.getenv("QF_DIR"))
local input = assert(io.open(dir .. "/memory.bin", "rb"))
local bytes = input:read("*a")
input:close()
assert(#bytes == 0x2800, "memory.bin must hold 0x2800 bytes")

for i = 0, 0x7FF do
  memory.writebyte(i, string.byte(bytes, i + 1))
end
for i = 0, 0x1FFF do
  memory.writebyte(0x6000 + i, string.byte(bytes, 0x800 + i + 1))
end
emu.frameadvance()

local slot = savestate.object(1)
savestate.save(slot)
savestate.persist(slot)

local ready = assert(io.open(dir .. "/ready", "w"))
ready:write("ready\n")
ready:close()

while true do
  emu.frameadvance()
end
