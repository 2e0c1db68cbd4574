// The page: the Windows program's dialogs as sections of one page, on the
// same core compiled to WebAssembly. This file holds the core's bridge, the
// messages, and open and save; the editors are in editors/, one file each,
// made of the controls in controls.js and shown as tabs by tabs.js. WORDS
// (put in front of the script when the page is built) holds the dialogs'
// words; the game's names come from the core's vocabulary.
"use strict";

// The core's fields (web/bridge.cpp), in its order.
const F = {
  level: 0, strength: 1, agility: 2, vitality: 3, intelligence: 4, luck: 5,
  hp1: 6, hp2: 7, mp1: 8, mp2: 9, experience: 10,
  item: 11, equipped: 12, gold: 13, coins: 14, spell: 15, ret: 16, heroSex: 17,
  wages: 18, profits: 19, stock: 20, shopSlot: 21, casino: 22,
};
// What became of an open or a save (web/bridge.cpp).
const OUTCOME = { ok: 0, foreign: 1, refused: 2, tooShort: 3, cannotRead: 4, buildFailed: 5, checkFailed: 6, tooLarge: 7 };
const KIND_NEWER = 5;
const NEWER_ENTRY = "FCEUX, Mesen, Nestopia UE, RetroArch";
const EMULATORS = { 1: "Nesticle", 2: "NNNesterJ", 3: "FCEUltra", 4: "Nestopia" };
// StateFormat, in the core's order, as the end of "This file looks like ...".
const FORMAT_NAMES = [
  null, "an FCEUX save state", "an FCEUmm (RetroArch) save state", "an FCEUltra save state",
  "a Nestopia UE save state", "a Mesen 2 or MesenCE save state", "a Mesen 0.9 save state",
  "a compressed RetroArch save state", "a RetroArch save state", "an NNNesterJ save state",
  "a QuickNES save state", "a Mednafen save state", "a compressed Mednafen save state",
  "an ares save state", "a puNES save state",
];
const FORMAT_NESTOPIA = 4;
const FORMAT_ARES = 13;
const FORMAT_PUNES = 14;
// FormatError, in the core's order: why a file was refused.
const REASONS = [
  "",
  "Its first bytes are those of no FCEUX, FCEUmm, Nestopia UE, Mesen, RetroArch, QuickNES, Mednafen, ares or puNES state.",
  "This kind of save state is not yet supported.",
  null, // an older layout: the emulator to choose is named instead
  "It ends in the middle of a header, section or value: the file is cut short.",
  "Its header holds a value that makes no sense.",
  "One of its sections, chunks or blocks claims to run past the part that holds it.",
  "It holds no console RAM (2 KiB) that the editor could find.",
  "It holds no cartridge WRAM (8 KiB of battery RAM) that the editor could find.",
  "Its console RAM is not the 2 KiB that the console has.",
  "Its cartridge WRAM is not the 8 KiB that the game has.",
  "Its compressed data does not unpack, or not to the size the file gives.",
  "The edited data could not be compressed.",
  "One of its data chunks is marked neither raw nor compressed.",
  "One of its record names holds characters no name has.",
  "One of its compressed chunks is larger than the chunk size the file gives.",
  "It holds no state of the emulator's core.",
  "The core state inside it is of no emulator core the editor reads.",
  "This file is far too large to be a state: no save state of this console comes near 64 MB.",
  null, // a version the editor cannot read: what it reads depends on the format
  "Its size or contents fit no cartridge board whose state the editor can place: it reads MMC1 " +
    "boards with 8 KiB of battery RAM and 8 KiB of CHR RAM. The file may also be cut short, or a " +
    "state of another console.",
];
// Why a file of an unknown version was refused, by its format.
function unknownVersion(format) {
  if (format === FORMAT_ARES)
    return "It was written by a version of ares whose states the editor cannot read: it reads those of " +
      "ares 126 (state version 125).";
  if (format === FORMAT_PUNES)
    return "Its state version is one the editor cannot read: it reads puNES states of versions 23 to 29.";
  return "It is of a version of its format that the editor cannot read.";
}
const REASON_NOT_RECOGNISED = 1;
const REASON_INFLATE_FAILED = 11;
const FORMAT_GZIP = 15; // a gzip member that is no Mednafen state
const REASON_FIXED_LAYOUT = 3;
const REASON_TOO_LARGE = 18;
const REASON_UNKNOWN_VERSION = 19;
const NOTHING_LOADED = "Nothing was loaded.";

let core = null;
let api = null;
// The file being edited: its name, the handle to write it back through
// (when the browser gives one), its bytes as opened and as last written.
let current = null;
let dirty = false;

// ---- the core ---------------------------------------------------------------

function bindCore(module) {
  const fn = (name, ret, args) => module.cwrap(name, ret, args);
  core = module;
  api = {
    input: fn("qf_input", "number", ["number"]),
    most: fn("qf_most_file_bytes", "number", []),
    open: fn("qf_open", "number", ["number", "number"]),
    save: fn("qf_save", "number", ["number"]),
    output: fn("qf_output", "number", []),
    outputSize: fn("qf_output_size", "number", []),
    format: fn("qf_format", "number", []),
    reason: fn("qf_reason", "number", []),
    kindFor: fn("qf_kind_for", "number", ["number"]),
    foreignEntry: fn("qf_foreign_entry", "number", []),
    foreignNestopiaUe: fn("qf_foreign_nestopia_ue", "number", []),
    get: fn("qf_get", "number", ["number", "number", "number"]),
    set: fn("qf_set", null, ["number", "number", "number", "number"]),
    max: fn("qf_field_max", "number", ["number", "number"]),
    heroName: fn("qf_hero_name", "string", []),
    setHeroName: fn("qf_set_hero_name", null, ["string"]),
    itemName: fn("qf_item_name", "string", ["number"]),
    memberName: fn("qf_member_name", "string", ["number"]),
    spellLabel: fn("qf_spell_label", "string", ["number", "number"]),
  };
}

function putInput(bytes) {
  const at = api.input(bytes.length);
  if (!at) return false;
  core.HEAPU8.set(bytes, at);
  return true;
}

function takeOutput() {
  const at = api.output() >>> 0;
  return core.HEAPU8.slice(at, at + (api.outputSize() >>> 0));
}

const getValue = (field, a = 0, b = 0) => api.get(field, a, b) >>> 0;

// ---- messages ---------------------------------------------------------------

// A message in the bar at the foot of the page, which stays in view; it may
// end in a button that offers what to do next.
function say(text, kind, action) {
  const box = document.getElementById("message");
  box.textContent = text;
  box.className = kind || "";
  if (action) box.append(" ", el("button", { type: "button", class: "action", onclick: action.run }, action.text));
  document.querySelector(".message-row").hidden = !text;
}

function looksLike(format) {
  return format ? `This file looks like ${FORMAT_NAMES[format]}.` : "This file is not a save state the editor knows.";
}

// Why a file could not be opened or saved, in the page's words.
function describeFailure(outcome, kind, name) {
  const format = api.format();
  const reason = api.reason();
  switch (outcome) {
    case OUTCOME.foreign: {
      const looks = format === FORMAT_NESTOPIA && !api.foreignNestopiaUe()
        ? "a state of the original Nestopia" : FORMAT_NAMES[format];
      const entry = EMULATORS[api.foreignEntry()] || NEWER_ENTRY;
      return `${name}\nThis file looks like ${looks}, not a state of ${EMULATORS[kind]}. ` +
        `Choose "${entry}" as the emulator and open it again.`;
    }
    case OUTCOME.refused: case OUTCOME.buildFailed: case OUTCOME.tooLarge: {
      let why = reason === REASON_UNKNOWN_VERSION ? unknownVersion(format) : REASONS[reason] || "";
      let looks = looksLike(format);
      if (reason === REASON_FIXED_LAYOUT) {
        const entry = EMULATORS[api.kindFor(format)];
        why = entry ? `It has the older layout that "${entry}" reads: choose "${entry}" as the emulator and open it again.`
          : "It has one of the older layouts: choose its emulator and open it again.";
        if (format === FORMAT_NESTOPIA) {
          looks = "This file looks like a state of the original Nestopia.";
          why += " If it is a Nestopia UE state instead, it is damaged.";
        }
      }
      if (format === FORMAT_GZIP && (reason === REASON_NOT_RECOGNISED || reason === REASON_INFLATE_FAILED)) {
        looks = "This file looks like a gzip-compressed file.";
        why = reason === REASON_INFLATE_FAILED
          ? "It does not inflate to a Mednafen save state: it may be one that is damaged or cut short."
          : "It inflates to something that is not a Mednafen save state: it holds another kind of file.";
      } else if (reason === REASON_NOT_RECOGNISED)
        why += ` A Nesticle state has no such bytes: if it is one, choose "Nesticle" as the emulator and open it again.`;
      if (reason === REASON_TOO_LARGE) looks = "";
      const lead = outcome === OUTCOME.buildFailed ? "The new file could not be built. " : looks ? `${looks} ` : "";
      return `${name}\n${lead}${why}`;
    }
    case OUTCOME.tooShort:
      return `${name}\nThis file is too short to be a save state of the chosen emulator.`;
    case OUTCOME.checkFailed:
      return `${name}\nThe new file, read back before writing, did not hold exactly the edited values and the rest of the original.`;
    default:
      return `${name}\nThe editor could not work on this file.`;
  }
}

function edited() {
  if (!dirty) {
    dirty = true;
    showFileState();
  }
}

// The save bar's word on the file: the page holds edits the file has not,
// or what was saved last, or the file as opened.
function showFileState() {
  const saved = current && current.written !== current.opened;
  const edits = dirty || typed.size > 0; // a number being typed counts already
  document.getElementById("file-state").textContent = edits ? "unsaved edits" : saved ? "saved" : "no edits yet";
  document.getElementById("save-bar").classList.toggle("dirty", edits);
  document.getElementById("revert").disabled = !current || !(edits || saved);
}

// ---- open and save -------------------------------------------------------------

// Before a file is open the page shows its welcome, and no editor.
function setLoaded(on) {
  document.getElementById("editing").disabled = !on;
  document.getElementById("editing").hidden = !on;
  document.getElementById("tabs").hidden = !on;
  document.getElementById("welcome").hidden = on;
  document.getElementById("save-bar").hidden = !on;
  document.getElementById("revert").hidden = !on;
  document.getElementById("save").disabled = !on;
  showFileState();
}

function openBytes(name, bytes, handle, kind) {
  if (bytes.length > (api.most() >>> 0) || !putInput(bytes)) {
    say(`${name}\n${REASONS[REASON_TOO_LARGE]} ${NOTHING_LOADED}`, "error");
    return false;
  }
  const outcome = api.open(kind, bytes.length);
  if (outcome !== OUTCOME.ok) {
    say(`${describeFailure(outcome, kind, name)} ${NOTHING_LOADED}`, "error");
    return false;
  }
  current = { name, handle, kind, opened: bytes, written: bytes };
  dirty = false;
  setLoaded(true);
  const format = kind === KIND_NEWER ? FORMAT_NAMES[api.format()].replace(/^an? /, "") : `${EMULATORS[kind]} save state`;
  document.getElementById("file-name").textContent = `Editing ${name} (${format})`;
  say("");
  showAll();
  showFileState();
  return true;
}

async function openFile(file, handle) {
  try {
    await openChosen(file, handle);
  } finally {
    // Counts the files taken, for whoever waits on the page.
    document.body.dataset.opens = String(Number(document.body.dataset.opens || 0) + 1);
  }
}

async function openChosen(file, handle) {
  readTyped();
  const kind = Number(document.getElementById("emulator").value);
  if (dirty && !(await ask(`Your edits of ${current.name} are not saved. Open ${file.name} and drop them?`, "Open"))) return;
  if (file.size > (api.most() >>> 0)) {
    say(`${file.name}\n${REASONS[REASON_TOO_LARGE]} ${NOTHING_LOADED}`, "error");
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    say(`${file.name}\nThis file could not be read. ${NOTHING_LOADED}`, "error");
    return;
  }
  openBytes(file.name, bytes, handle, kind);
}

async function chooseFile() {
  if (window.showOpenFilePicker) {
    let handle;
    try {
      [handle] = await window.showOpenFilePicker({ multiple: false });
    } catch {
      return; // the picker was closed
    }
    await openFile(await handle.getFile(), handle);
  } else {
    document.getElementById("file-input").click();
  }
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// A question on the page; true when the first button is chosen.
function ask(text, yes) {
  const dialog = document.getElementById("ask");
  document.getElementById("ask-text").textContent = text;
  document.getElementById("ask-yes").textContent = yes;
  return new Promise((resolve) => {
    const answer = (value) => () => {
      dialog.close();
      resolve(value);
    };
    document.getElementById("ask-yes").onclick = answer(true);
    document.getElementById("ask-no").onclick = answer(false);
    dialog.oncancel = answer(false);
    dialog.showModal();
    document.getElementById("ask-no").focus();
  });
}

async function writeBack(handle, bytes) {
  if (handle.requestPermission && (await handle.requestPermission({ mode: "readwrite" })) !== "granted")
    throw new Error("The browser did not allow the page to write the file.");
  const writable = await handle.createWritable();
  await writable.write(bytes);
  await writable.close();
  const back = new Uint8Array(await (await handle.getFile()).arrayBuffer());
  if (!sameBytes(back, bytes)) throw new Error("The file, read back after writing, does not hold what was written.");
}

// Saves the edits; `byDownload` hands the file over as a download even
// where the browser could share it.
async function save(byDownload = false) {
  if (!current) return;
  readTyped();
  const { name, handle } = current;
  let base = current.written;
  if (handle) {
    let now;
    try {
      now = new Uint8Array(await (await handle.getFile()).arrayBuffer());
    } catch {
      say(`${name}\nThe file could not be read again before saving: it may have been moved or deleted. ` +
        "Your edits are still here.", "error");
      return;
    }
    if (!sameBytes(now, current.written)) {
      if (!(await ask(`${name} has changed since it was opened. Overwrite it with your edits?`, "Overwrite"))) {
        say(`${name}\nThe file was not saved. Your edits are still here.`);
        return;
      }
      base = now;
    }
  }
  if (!putInput(base)) {
    say(`${name}\nThe file was not saved. ${REASONS[REASON_TOO_LARGE]}`, "error");
    return;
  }
  const outcome = api.save(base.length);
  if (outcome !== OUTCOME.ok) {
    say(`${describeFailure(outcome, current.kind, name)}\nThe file was not saved. Your edits are still here.`, "error");
    return;
  }
  const bytes = takeOutput();
  if (handle) {
    try {
      await writeBack(handle, bytes);
    } catch (error) {
      say(`${name}\nThe file was not saved: ${error.message || error} Your edits are still here.`, "error");
      return;
    }
    say("Save Complete", "ok");
  } else if (!(await handOver(name, bytes, byDownload))) {
    return;
  }
  current.written = bytes;
  dirty = false;
  showFileState();
}

async function revert() {
  if (!current) return;
  readTyped();
  if (dirty && !(await ask(`Drop your edits and go back to ${current.name} as it was opened?`, "Go back"))) return;
  const { name, handle, kind, opened } = current;
  const written = current.written;
  if (openBytes(name, opened, handle, kind)) {
    // After a save the file no longer holds what the page shows now.
    current.written = written;
    dirty = written !== opened;
    showFileState();
    say(`Back to ${name} as it was opened.`, "ok");
  }
}

function wireFiles() {
  document.getElementById("open").addEventListener("click", chooseFile);
  const input = document.getElementById("file-input");
  input.addEventListener("change", async () => {
    if (input.files.length) await openFile(input.files[0], null);
    input.value = "";
  });
  document.getElementById("save").addEventListener("click", () => save());
  document.getElementById("revert").addEventListener("click", revert);
  document.getElementById("dismiss").addEventListener("click", () => say(""));
  let depth = 0;
  document.addEventListener("dragenter", (e) => {
    e.preventDefault();
    depth++;
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", () => {
    if (--depth <= 0) document.body.classList.remove("dropping");
  });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", async (e) => {
    e.preventDefault();
    depth = 0;
    document.body.classList.remove("dropping");
    const item = e.dataTransfer.items && e.dataTransfer.items[0];
    let handle = null;
    if (item && item.getAsFileSystemHandle) {
      try {
        const got = await item.getAsFileSystemHandle();
        if (got && got.kind === "file") handle = got;
      } catch { /* a file without a handle is saved by download */ }
    }
    const file = handle ? await handle.getFile() : e.dataTransfer.files[0];
    if (file) await openFile(file, handle);
  });
  window.addEventListener("beforeunload", (e) => {
    readTyped();
    if (dirty) {
      e.preventDefault();
      e.returnValue = "";
    }
  });
}

window.addEventListener("DOMContentLoaded", async () => {
  try {
    bindCore(await QuillfenCore());
  } catch {
    document.getElementById("loading").textContent = "The editor could not start in this browser.";
    return;
  }
  buildEditors();
  // The welcome names the first entry as the emulator list has it.
  const first = document.querySelector("#emulator option");
  if (first) document.getElementById("welcome-newer").textContent = first.textContent;
  setLoaded(false);
  wireFiles();
  document.getElementById("loading").remove();
  document.body.dataset.ready = "true";
});
