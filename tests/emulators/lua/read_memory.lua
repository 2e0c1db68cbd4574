-- Loads the state in slot QF_SLOT and writes RAM ($0000-$07FF) then WRAM
-- ($6000-$7FFF) as read through the emulator's memory to QF_OUT.
local slotNumber = assert(tonumber(os.getenv("QF_SLOT")))
local outPath = assert(os.getenv("QF_OUT"))

savestate.load(savestate.object(slotNumber))

local out = {}
for i = 0, 0x7FF do
  out[#out + 1] = string.char(memory.readbyte(i))
end
for i = 0, 0x1FFF do
  out[#out + 1] = string.char(memory.readbyte(0x6000 + i))
end

local part = assert(io.open(outPath .. ".part", "wb"))
part:write(table.concat(out))
part:close()
assert(os.rename(outPath .. ".part", outPath))
os.exit(0)
