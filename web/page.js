// The page: the Windows program's dialogs as sections of one page, on the
// same core compiled to WebAssembly. This file holds the core's bridge, the
// messages, and open and save; the editors are in editors/, one file each,
// made of the controls in controls.js and shown as tabs by tabs.js. WORDS
// (put in front of the script when the page is built) holds the dialogs'
// words; the game's names come from the core's vocabulary.
"use strict";

// The core's fields and outcomes by name, and the emulators the page lists
// (web/bridge.cpp): filled from the core when it has started.
const F = {};
const OUTCOME = {};
let KIND_NEWER = 0;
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
    formatName: fn("qf_format_name", "string", []),
    refusal: fn("qf_refusal", "string", []),
    reasonWords: fn("qf_reason_words", "string", []),
    foreign: fn("qf_foreign", "string", ["number"]),
    tooLarge: fn("qf_too_large", "string", []),
    entryName: fn("qf_entry_name", "string", ["number"]),
    openAsNesticle: fn("qf_open_as_nesticle", "number", ["number"]),
    openKind: fn("qf_open_kind", "number", []),
    words: fn("qf_words", "string", []),
    get: fn("qf_get", "number", ["number", "number", "number"]),
    set: fn("qf_set", null, ["number", "number", "number", "number"]),
    max: fn("qf_field_max", "number", ["number", "number"]),
    readNumber: fn("qf_read_number", "number", ["number", "number", "string"]),
    readValue: fn("qf_read_value", "number", []),
    numberWords: fn("qf_number_words", "string", ["number", "number", "number", "number"]),
    heroName: fn("qf_hero_name", "string", []),
    setHeroName: fn("qf_set_hero_name", null, ["string"]),
    heroMisfits: fn("qf_hero_misfits", "string", ["string"]),
    itemName: fn("qf_item_name", "string", ["number"]),
    memberName: fn("qf_member_name", "string", ["number"]),
    spellLabel: fn("qf_spell_label", "string", ["number", "number"]),
  };
  const names = (name) => {
    const at = module.cwrap(name, "number", ["number"]);
    const list = [];
    for (let i = 0, p; (p = at(i)); i++) list.push(module.UTF8ToString(p));
    return list;
  };
  names("qf_field_name").forEach((name, i) => { F[name] = i; });
  names("qf_outcome_name").forEach((name, i) => { OUTCOME[name] = i; });
  KIND_NEWER = module.cwrap("qf_newer_kind", "number", [])();
  // The choices of emulator, each named as the Windows program's File > Open.
  const entryKind = module.cwrap("qf_entry_kind", "number", ["number"]);
  const emulator = document.getElementById("emulator");
  emulator.replaceChildren();
  for (let i = 0, kind; (kind = entryKind(i)); i++)
    emulator.append(el("option", { value: String(kind) }, api.entryName(kind)));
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
  const row = document.querySelector(".message-row");
  row.hidden = !text;
  row.classList.toggle("error", kind === "error");
  row.classList.toggle("ok", kind === "ok");
}

// Why a file could not be opened or saved, in the page's words.
function describeFailure(outcome, kind, name) {
  switch (outcome) {
    case OUTCOME.foreign:
      return `${name}\n${api.foreign(kind)}`;
    case OUTCOME.refused: case OUTCOME.tooLarge:
      return `${name}\n${api.refusal()}`;
    case OUTCOME.buildFailed:
      return `${name}\nThe new file could not be built. ${api.reasonWords()}`;
    case OUTCOME.noState: case OUTCOME.missingMark:
      return `${name}\n${api.words()}`;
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
  const edits = dirty || typed.size > 0 || refused.size > 0; // a number being typed counts already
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
  showEarlierVersions(); // earlier_versions.js
}

// Opens the bytes as the choice of emulator `kind` reads them; a file with
// no mark is read as Nesticle's only when the player says so, or at once
// when `asNesticle` (the player said so when it was first opened).
async function openBytes(name, bytes, handle, kind, asNesticle = false) {
  if (bytes.length > (api.most() >>> 0) || !putInput(bytes)) {
    say(`${name}\n${api.tooLarge()} ${NOTHING_LOADED}`, "error");
    return false;
  }
  let outcome = asNesticle ? api.openAsNesticle(bytes.length) : api.open(kind, bytes.length);
  if (outcome === OUTCOME.ask) {
    if (!(await ask(`${name}\n${api.words()}`, "Open"))) {
      say(`${name}\n${NOTHING_LOADED}`);
      return false;
    }
    asNesticle = true;
    outcome = api.openAsNesticle(bytes.length);
  }
  if (outcome !== OUTCOME.ok) {
    say(`${describeFailure(outcome, kind, name)} ${NOTHING_LOADED}`, "error");
    return false;
  }
  const opened = api.openKind();
  current = { name, handle, kind: opened, asNesticle, opened: bytes, written: bytes };
  dirty = false;
  setLoaded(true);
  const format = opened === KIND_NEWER ? api.formatName().replace(/^an? /, "") : `${api.entryName(opened)} save state`;
  document.getElementById("file-name").textContent = `Editing ${name} (${format})`;
  say("");
  showAll();
  showFileState();
  return true;
}

// `folder`: the folder the file was taken from, when a folder was dropped.
async function openFile(file, handle, folder = null) {
  try {
    await openChosen(file, handle, folder);
  } finally {
    // Counts the files taken, for whoever waits on the page.
    document.body.dataset.opens = String(Number(document.body.dataset.opens || 0) + 1);
  }
}

async function openChosen(file, handle, folder) {
  readTyped();
  const kind = Number(document.getElementById("emulator").value);
  if (dirty && !(await ask(`Your edits of ${current.name} are not saved. Open ${file.name} and drop them?`, "Open"))) return;
  if (file.size > (api.most() >>> 0)) {
    say(`${file.name}\n${api.tooLarge()} ${NOTHING_LOADED}`, "error");
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    say(`${file.name}\nThis file could not be read. ${NOTHING_LOADED}`, "error");
    return;
  }
  if (await openBytes(folder ? `${folder}/${file.name}` : file.name, bytes, handle, kind)) {
    current.folder = folder;
    current.fileName = file.name;
  }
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
  // A box holding what its field does not take stops the save there.
  const stop = readTyped();
  if (stop) {
    say(`${stop.words} The file was not saved.`, "error");
    // The box's editor opens, when another one is shown.
    const panel = stop.input.closest("[role=tabpanel]");
    if (panel && panel.hidden) document.getElementById(panel.getAttribute("aria-labelledby")).click();
    stop.input.focus();
    stop.input.select();
    return;
  }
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
    if (!sameBytes(now, current.written)) base = now;
  }
  // The new file is built over the file as it is now before anything is
  // asked: a file that no longer takes the save (another emulator's state
  // in its place, say) is refused at once, with no question that a Yes
  // could not keep.
  if (!putInput(base)) {
    say(`${name}\nThe file was not saved. ${api.tooLarge()}`, "error");
    return;
  }
  const outcome = api.save(base.length);
  if (outcome !== OUTCOME.ok) {
    say(`${describeFailure(outcome, current.kind, name)}\nThe file was not saved. Your edits are still here.`, "error");
    return;
  }
  const bytes = takeOutput();
  if (base !== current.written &&
      !(await ask(`${name} has changed since it was opened. Overwrite it with your edits?`, "Overwrite"))) {
    say(`${name}\nThe file was not saved. Your edits are still here.`);
    return;
  }
  if (handle) {
    if (!(await beforeWritingFile(current))) { // earlier_versions.js
      say(`${name}\nThe file was not saved. Your edits are still here.`);
      return;
    }
    try {
      await writeBack(handle, bytes);
    } catch (error) {
      say(`${name}\nThe file was not saved: ${error.message || error} Your edits are still here.`, "error");
      return;
    }
    say("Save Complete", "ok");
  } else if (!(await handOver(current.fileName || name, bytes, byDownload))) {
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
  const { name, handle, kind, asNesticle, opened, folder, fileName } = current;
  const written = current.written;
  if (await openBytes(name, opened, handle, kind, asNesticle)) {
    current.folder = folder;
    current.fileName = fileName;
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
    let folderHandle = null;
    if (item && item.getAsFileSystemHandle) {
      try {
        const got = await item.getAsFileSystemHandle();
        if (got && got.kind === "file") handle = got;
        if (got && got.kind === "directory") folderHandle = got;
      } catch { /* a file without a handle is saved by download */ }
    }
    // A folder: OpenEmu's .oesavestate, opened through its State (bundle.js).
    const bundle = handle ? null : await stateInDroppedFolder(item, folderHandle);
    if (bundle) {
      if (bundle.file) await openFile(bundle.file, bundle.handle, bundle.folder);
      else say(noStateInFolder(bundle.folder), "error");
      return;
    }
    const file = handle ? await handle.getFile() : e.dataTransfer.files[0];
    if (file) await openFile(file, handle);
  });
  window.addEventListener("beforeunload", (e) => {
    readTyped();
    if (dirty || refused.size > 0) {
      e.preventDefault();
      e.returnValue = "";
    }
  });
}

window.addEventListener("DOMContentLoaded", async () => {
  try {
    bindCore(await QuillfenCore());
  } catch (error) {
    document.getElementById("loading").textContent = startProblem(error); // start.js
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
