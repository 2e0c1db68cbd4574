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
// The table of what became of the file: its acts and faults by name.
const ACT = {};
const FAULT = {};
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
    fileWords: fn("qf_file_words", "string", ["number", "number", "string"]),
    copyLabel: fn("qf_copy_label", "string", ["number", "number"]),
    copyHolds: fn("qf_copy_holds", "string", ["number", "number"]),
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
  names("qf_act_name").forEach((name, i) => { ACT[name] = i; });
  names("qf_fault_name").forEach((name, i) => { FAULT[name] = i; });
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

// How long a word of success stays; a refusal, or a word that asks for
// something, stays until it is closed.
const SAID_MS = 8000;
let saidTimer = 0;

// A message in the bar at the foot of the page, which stays in view; it may
// end in a button that offers what to do next.
function say(text, kind, action) {
  const box = document.getElementById("message");
  box.textContent = text;
  box.className = kind || "";
  const row = document.querySelector(".message-row");
  for (const old of row.querySelectorAll(".action")) old.remove();
  if (action)
    document.getElementById("message-more").before(el("button", { type: "button", class: "action", onclick: action.run }, action.text));
  row.hidden = !text;
  row.classList.toggle("error", kind === "error");
  row.classList.toggle("ok", kind === "ok");
  clearTimeout(saidTimer);
  if (text && kind === "ok" && !action) {
    // Not while the player is pointing at it or working in it.
    const fade = () => {
      if (row.matches(":hover, :focus-within")) saidTimer = setTimeout(fade, SAID_MS / 2);
      else row.hidden = true;
    };
    saidTimer = setTimeout(fade, SAID_MS);
  }
  fitFoot();
}

// What stays at the foot takes a third of the screen at most: the file's
// name is cut in its middle to fit one line, and a long message shows the
// lines there is room for, with More to read it whole.
function fitFoot() {
  fitFileName();
  const box = document.getElementById("message");
  const more = document.getElementById("message-more");
  box.style.maxHeight = box.style.paddingBottom = box.style.borderBottom = "";
  more.hidden = true;
  if (box.parentElement.hidden) return;
  const foot = document.getElementById("bar");
  const most = window.innerHeight / 3;
  if (foot.getBoundingClientRect().height <= most + 0.5) return;
  more.hidden = false;
  const style = getComputedStyle(box);
  const line = parseFloat(style.lineHeight) || 1.35 * parseFloat(style.fontSize);
  const padding = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
  const lines = Math.max(1, Math.floor((box.clientHeight - padding) / line));
  // What is cut off must not show in the padding below the last line: the
  // room below it is an edge of the box's own colour.
  box.style.borderBottom = `${style.paddingBottom} solid transparent`;
  box.style.paddingBottom = "0px";
  for (let shown = lines; shown >= 1; shown--) {
    box.style.maxHeight = `${shown * line + padding}px`;
    if (shown === 1 || foot.getBoundingClientRect().height <= most + 0.5) break;
  }
}

function showWhole() {
  document.getElementById("whole-text").textContent = document.getElementById("message").textContent;
  document.getElementById("whole").showModal();
}

// The file's name in the save bar, on one line: a name too long for it
// keeps its start and its end (where the slot and the kind are), with "…"
// in the middle. A screen reader has the whole words (#file-name).
function fitFileName() {
  const shown = document.getElementById("name-shown");
  if (!current || shown.closest("[hidden]")) return;
  const whole = current.name;
  const fits = () => shown.scrollWidth <= shown.clientWidth + 0.5;
  shown.textContent = whole;
  if (fits()) return;
  let low = 1;
  let high = whole.length - 1;
  while (low < high) {
    const keep = Math.ceil((low + high) / 2);
    shown.textContent = shortName(whole, keep);
    if (fits()) low = keep;
    else high = keep - 1;
  }
  shown.textContent = shortName(whole, low);
}

// `name` cut to `keep` characters and "…": two thirds of them from its end.
function shortName(name, keep) {
  const tail = Math.ceil((keep * 2) / 3);
  return `${name.slice(0, keep - tail)}\u2026${name.slice(name.length - tail)}`;
}

// The fault of the table of what became of the file that an error of the
// browser's file calls stands for.
function faultOfError(error) {
  switch (error && error.name) {
    case "NotFoundError": return FAULT.gone;
    case "TypeMismatchError": return FAULT.folder;
    case "NotAllowedError": case "SecurityError": return FAULT.notAllowed;
    case "NoModificationAllowedError": return FAULT.inUse;
    case "QuotaExceededError": return FAULT.diskFull;
    case "NotReadableError": return FAULT.readFailed;
    case "WrittenWrong": return FAULT.writtenWrong;
    default: return FAULT.unknown;
  }
}

// What became of the file `name` after `act` failed for `error`, in the
// table's words.
const fileStepWords = (name, act, error) => `${name}\n${api.fileWords(act, faultOfError(error), "")}`;

// Why a save was refused by the core, in the table's words: the row of the
// outcome's fault, with the core's words on the file as its detail.
function saveFailureWords(outcome, kind, name) {
  const rows = new Map([
    [OUTCOME.foreign, [FAULT.notItsOwn, () => api.foreign(kind)]],
    [OUTCOME.missingMark, [FAULT.notItsOwn, () => api.words()]],
    [OUTCOME.refused, [FAULT.damaged, () => api.refusal()]],
    [OUTCOME.tooLarge, [FAULT.tooLarge, () => api.refusal()]],
    [OUTCOME.tooShort, [FAULT.cutShort, () => ""]],
    [OUTCOME.buildFailed, [FAULT.buildFailed, () => api.reasonWords()]],
    [OUTCOME.checkFailed, [FAULT.checkFailed, () => ""]],
    [OUTCOME.noState, [FAULT.otherEmulator, () => api.formatName()]],  // another emulator's state in its place
  ]);
  const [fault, detail] = rows.get(outcome) || [FAULT.unknown, () => ""];
  return `${name}\n${api.fileWords(ACT.save, fault, detail())}`;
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
  document.getElementById("kind-shown").textContent = `${format[0].toUpperCase()}${format.slice(1)}:`;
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
  } catch (error) {
    say(fileStepWords(file.name, ACT.open, error), "error");
    return;
  }
  if (await openBytes(folder ? `${folder}/${file.name}` : file.name, bytes, handle, kind)) {
    current.folder = folder;
    current.fileName = file.name;
  }
}

// A file chosen or dropped (start.js takes them): a handle the browser
// gives is kept to write the file back through; a folder is OpenEmu's
// .oesavestate, opened through its State (bundle.js).
async function openChoice({ file, handle, entry }) {
  const got = handle ? await handle.catch(() => null) : null;
  const fileHandle = got && got.kind === "file" ? got : null;
  const bundle = fileHandle ? null : await stateInDroppedFolder(entry, got && got.kind === "directory" ? got : null);
  if (bundle) {
    if (bundle.file) await openFile(bundle.file, bundle.handle, bundle.folder);
    else say(noStateInFolder(bundle.folder), "error");
    return;
  }
  let chosen = file;
  if (fileHandle) {
    try {
      chosen = await fileHandle.getFile();
    } catch {
      chosen = file;
    }
  }
  if (chosen) await openFile(chosen, fileHandle);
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

// Writes `bytes` into the file; what fails throws an error named as the
// browser names it (see faultOfError).
async function writeBack(handle, bytes) {
  if (handle.requestPermission && (await handle.requestPermission({ mode: "readwrite" })) !== "granted")
    throw Object.assign(new Error("The browser did not allow the page to write the file."), { name: "NotAllowedError" });
  const writable = await handle.createWritable();
  await writable.write(bytes);
  await writable.close();
  const back = new Uint8Array(await (await handle.getFile()).arrayBuffer());
  if (!sameBytes(back, bytes)) throw Object.assign(new Error("The file does not hold what was written."), { name: "WrittenWrong" });
}

// One save for one intent: while a save is under way, and for a moment
// after a download is handed to the browser (which carries it on by
// itself), Save does nothing more and says that it is saving.
const SAVE_SETTLE_MS = 1000;
let saving = false;

async function saveOnce(byDownload = false) {
  if (saving) return;
  saving = true;
  const button = document.getElementById("save");
  button.textContent = "Saving\u2026";
  button.setAttribute("aria-disabled", "true");
  try {
    const before = downloadsStarted; // handover.js
    await save(byDownload);
    if (downloadsStarted !== before) await new Promise((resolve) => setTimeout(resolve, SAVE_SETTLE_MS));
  } finally {
    saving = false;
    button.textContent = "Save";
    button.removeAttribute("aria-disabled");
  }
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
    } catch (error) {
      say(fileStepWords(name, ACT.save, error), "error");
      return;
    }
    if (!sameBytes(now, current.written)) base = now;
  }
  // The new file is built over the file as it is now before anything is
  // asked: a file that no longer takes the save (another emulator's state
  // in its place, say) is refused at once, with no question that a Yes
  // could not keep.
  if (!putInput(base)) {
    say(`${name}\n${api.fileWords(ACT.save, FAULT.tooLarge, api.tooLarge())}`, "error");
    return;
  }
  const outcome = api.save(base.length);
  if (outcome !== OUTCOME.ok) {
    say(saveFailureWords(outcome, current.kind, name), "error");
    return;
  }
  const bytes = takeOutput();
  if (base !== current.written &&
      !(await ask(`${name} has changed since it was opened. Overwrite it with your edits?`, "Overwrite"))) {
    say(`${name}\nThe file was not saved. Your edits are still here.`);
    return;
  }
  if (handle) {
    if (!(await beforeWritingFile(current, base))) { // earlier_versions.js
      say(`${name}\nThe file was not saved. Your edits are still here.`);
      return;
    }
    try {
      await writeBack(handle, bytes);
    } catch (error) {
      say(fileStepWords(name, ACT.save, error), "error");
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
  document.getElementById("save").addEventListener("click", () => saveOnce());
  document.getElementById("revert").addEventListener("click", revert);
  document.getElementById("dismiss").addEventListener("click", () => say(""));
  document.getElementById("message-more").addEventListener("click", showWhole);
  document.getElementById("whole-close").addEventListener("click", () => document.getElementById("whole").close());
  window.addEventListener("resize", fitFoot);
  window.addEventListener("beforeunload", (e) => {
    readTyped();
    if (dirty || refused.size > 0) {
      e.preventDefault();
      e.returnValue = "";
    }
  });
}

// The core starts at once, on its file as start.js asked for it; the page
// is built around it once the document is there.
async function startCore() {
  if (!coreFile) return QuillfenCore();
  const response = await coreFile;
  if (!response.ok) throw new Error(`core.wasm could not be loaded (${response.status})`);
  return QuillfenCore({ wasmBinary: new Uint8Array(await response.arrayBuffer()) });
}
const coreStarted = startCore();
coreStarted.catch(() => {}); // said once the document is there

window.addEventListener("DOMContentLoaded", async () => {
  try {
    bindCore(await coreStarted);
  } catch (error) {
    startFailed(error); // start.js
    return;
  }
  buildEditors();
  // The welcome names the first entry as the emulator list has it.
  const first = document.querySelector("#emulator option");
  if (first) document.getElementById("welcome-newer").textContent = first.textContent;
  document.getElementById("emulator").disabled = false;
  setLoaded(false);
  wireFiles();
  document.getElementById("loading").remove();
  document.body.classList.remove("starting");
  document.body.dataset.ready = "true";
  takeChoices(openChoice); // start.js: what was chosen before, then what is chosen
});
