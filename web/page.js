// The page: the Windows program's dialogs as sections of one page, on the
// same core compiled to WebAssembly. WORDS (put in front of this script when
// the page is built) holds the dialogs' words; the game's names come from
// the core's vocabulary.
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
    return "Its state version is one the editor cannot read: it reads puNES states of versions 23 to 29 " +
      "and 100 to 102 (puNES 0.111 and 0.112).";;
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
const views = []; // functions that show the core's values in the controls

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

function say(text, kind) {
  const box = document.getElementById("message");
  box.textContent = text;
  box.className = kind || "";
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

// ---- building the sections ------------------------------------------------------

let uid = 0;
function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (key === "class") node.className = value;
    else if (key in node && typeof value !== "string") node[key] = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) if (child != null) node.append(child);
  return node;
}

// A visible label whose text may end in words only a screen reader needs.
function labelFor(id, text, hidden) {
  return el("label", { for: id }, text, hidden ? el("span", { class: "sr" }, hidden) : null);
}

function edited() {
  if (!dirty) {
    dirty = true;
    document.getElementById("revert").disabled = false;
  }
}

// A number box: shows what the field holds; a text that is no number is
// refused with a note and the field keeps its value; a number wider than
// the field is kept and the note says what the file will hold.
function numberBox(label, field, where, hidden) {
  const id = `n${++uid}`;
  const note = el("span", { class: "note", id: `${id}-note`, "aria-live": "polite" });
  const input = el("input", {
    type: "text", id, inputmode: "numeric", autocomplete: "off", spellcheck: "false",
    "aria-describedby": `${id}-note`,
  });
  const name = label + (hidden || "");
  const range = () => `${label} holds 0–${api.max(field, where().b) >>> 0}`;
  const check = (value) => {
    const max = api.max(field, where().b) >>> 0;
    note.textContent = value > max ? `kept as ${value % (max + 1)}: ${range()}` : "";
  };
  input.addEventListener("input", () => {
    const text = input.value.trim();
    const { a, b } = where();
    if (!/^[0-9]+$/.test(text)) {
      note.textContent = `${text === "" ? "Enter a number" : "Not a number"}: ${name} still holds ${getValue(field, a, b)}`;
      input.setAttribute("aria-invalid", "true");
      return;
    }
    const value = Number(text);
    if (value > 0xFFFFFFFF) {
      note.textContent = `Too large: ${range()}; it still holds ${getValue(field, a, b)}`;
      input.setAttribute("aria-invalid", "true");
      return;
    }
    input.removeAttribute("aria-invalid");
    api.set(field, a, b, value);
    check(value);
    edited();
  });
  // Leaving a refused box shows again what the field holds.
  input.addEventListener("change", () => {
    if (input.getAttribute("aria-invalid")) show();
  });
  const show = () => {
    const { a, b } = where();
    const value = getValue(field, a, b);
    input.value = String(value);
    input.removeAttribute("aria-invalid");
    check(value);
  };
  views.push(show);
  return el("div", { class: "field" }, labelFor(id, name), input, note);
}

function checkBox(text, hidden, get, set) {
  const id = `c${++uid}`;
  const input = el("input", { type: "checkbox", id });
  input.addEventListener("change", () => {
    set(input.checked);
    edited();
  });
  views.push(() => { input.checked = get(); });
  return el("div", { class: "check" }, input, labelFor(id, text, hidden));
}

function itemSelect(id) {
  const select = el("select", { id });
  for (let code = 0; code < 128; code++) select.append(el("option", { value: String(code) }, api.itemName(code)));
  return select;
}

function section(key, title, ...content) {
  return { key, title, node: el("section", { id: `editor-${key}`, "aria-label": title }, el("h2", {}, title), ...content) };
}

const L = (id) => WORDS.labels[id];

function memberPage() {
  const memberId = "member";
  const memberList = el("select", { id: memberId });
  for (let m = 0; m < 8; m++) memberList.append(el("option", { value: String(m) }, api.memberName(m)));
  let shown = 0;
  const at = (b = 0) => () => ({ a: shown, b });
  memberList.addEventListener("change", () => {
    shown = Number(memberList.value);
    showAll();
  });
  views.push(() => { memberList.value = String(shown); });
  const stats = ["LEVEL", "STRENGTH", "AGILITY", "VITALITY", "INTELLIGENCE", "LUCK"].map((id) =>
    numberBox(L(`IDC_${id}`), F[id.toLowerCase()], at()));
  const wide = [
    numberBox(L("IDC_HP1"), F.hp1, at(), " 1"), numberBox(L("IDC_HP2"), F.hp2, at(), " 2"),
    numberBox(L("IDC_MP1"), F.mp1, at(), " 1"), numberBox(L("IDC_MP2"), F.mp2, at(), " 2"),
    numberBox(L("IDC_EXPERIENCE"), F.experience, at()),
  ];
  const slots = [];
  for (let slot = 0; slot < 8; slot++) {
    const id = `item${slot + 1}`;
    const select = itemSelect(id);
    select.addEventListener("change", () => {
      api.set(F.item, shown, slot, Number(select.value));
      edited();
    });
    views.push(() => { select.value = String(getValue(F.item, shown, slot)); });
    const equipped = checkBox(L(`IDC_EQUIPPED${slot + 1}`), ` ${slot + 1}`,
      () => getValue(F.equipped, shown, slot) !== 0, (on) => api.set(F.equipped, shown, slot, on ? 1 : 0));
    const number = el("label", { for: id, class: "slot-number" }, el("span", { class: "sr" }, `${L("IDC_ITEM1")}, slot `),
      String(slot + 1));
    slots.push(el("div", { class: "slot" }, number, select, equipped));
  }
  const party = el("div", { class: "grid" },
    numberBox(L("IDC_GOLD"), F.gold, () => ({ a: 0, b: 0 })),
    numberBox(L("IDC_COINS"), F.coins, () => ({ a: 0, b: 0 })));
  return section("member", WORDS.groups.IDD_MAIN[0],
    el("div", { class: "field" }, labelFor(memberId, L("IDC_MEMBER_LIST")), memberList),
    el("div", { class: "layout-wide" },
      el("fieldset", {}, el("legend", {}, "Stats"), el("div", { class: "grid" }, ...stats, ...wide)),
      el("fieldset", {}, el("legend", {}, L("IDC_ITEM1")), ...slots)),
    el("fieldset", {}, el("legend", {}, "Party"), party));
}

function spellsPage() {
  const users = el("select", { id: "spell-user" });
  for (let u = 0; u < 5; u++) users.append(el("option", { value: String(u) }, api.memberName(u)));
  let user = 0;
  const groups = [el("div", { class: "checks" }), el("div", { class: "checks" })];
  const names = [];
  for (let s = 0; s < 24; s++) {
    const box = checkBox("", null, () => getValue(F.spell, user, s) !== 0, (on) => api.set(F.spell, user, s, on ? 1 : 0));
    names.push(box.querySelector("label"));
    groups[s < 16 ? 0 : 1].append(box);
  }
  // The spell user's names; a place with none keeps the dialog's own title.
  views.push(() => {
    users.value = String(user);
    names.forEach((label, s) => {
      const name = api.spellLabel(user, s).trim();
      label.textContent = name || L(`IDC_SPELL${s + 1}`);
      label.append(el("span", { class: "sr" }, ` (${s < 16 ? "battle" : "command"} ${s < 16 ? s + 1 : s - 15})`));
    });
  });
  users.addEventListener("change", () => {
    user = Number(users.value);
    showAll();
  });
  const [battle, command] = WORDS.groups.IDD_SPELLS.slice().reverse();
  return section("spells", WORDS.captions.IDD_SPELLS,
    el("div", { class: "field" }, labelFor("spell-user", "Magic"), users),
    el("div", { class: "columns" },
      el("fieldset", {}, el("legend", {}, battle), groups[0]),
      el("fieldset", {}, el("legend", {}, command), groups[1])));
}

function returnPage() {
  const boxes = el("div", { class: "checks" });
  for (let r = 0; r < 40; r++)
    boxes.append(checkBox(L(`IDC_RETURN${r + 1}`), ` (${r + 1})`, () => getValue(F.ret, 0, r) !== 0,
      (on) => api.set(F.ret, 0, r, on ? 1 : 0)));
  return section("return", WORDS.captions.IDD_RETURN, boxes);
}

function heroPage() {
  const name = el("input", { type: "text", id: "hero-name", autocomplete: "off", spellcheck: "false",
    "aria-describedby": "hero-name-note" });
  const note = el("span", { class: "note", id: "hero-name-note", "aria-live": "polite" });
  name.addEventListener("input", () => {
    // Eight letters, however many UTF-16 halves each one takes.
    const letters = Array.from(name.value);
    if (letters.length > 8) name.value = letters.slice(0, 8).join("");
    const kept = Array.from(name.value);
    const blanks = kept.filter((c) => !/^[0-9A-Za-z]$/.test(c)).length;
    note.textContent = blanks ? "The name holds 0–9, a–z and A–Z; any other letter is kept as a blank." : "";
    api.setHeroName(kept.map((c) => (c.length === 1 && c.charCodeAt(0) < 0x80 ? c : "?")).join(""));
    edited();
  });
  views.push(() => {
    name.value = api.heroName().replace(/ +$/, "");
    note.textContent = "";
  });
  const radio = (text, value) => {
    const id = `sex-${value}`;
    const input = el("input", { type: "radio", name: "hero-sex", id, value: String(value) });
    input.addEventListener("change", () => {
      if (input.checked) {
        api.set(F.heroSex, 0, 0, value);
        edited();
      }
    });
    views.push(() => { input.checked = getValue(F.heroSex) === value; });
    return el("div", { class: "check" }, input, labelFor(id, text));
  };
  return section("hero", WORDS.captions.IDD_HERO,
    el("div", { class: "field" }, labelFor("hero-name", L("IDC_HERO_NAME")), name, note),
    el("div", { class: "radios", role: "radiogroup", "aria-label": "Sex" }, radio(L("IDC_MALE"), 0), radio(L("IDC_FEMALE"), 1)));
}

function act3Page() {
  const flags = ["IDC_STOCK_BOOMERANG", "IDC_STOCK_SICKLE", "IDC_STOCK_MALICE"].map((id, i) =>
    checkBox(`${L(`${id}_ROW`)} `, null, () => getValue(F.stock, 0, i) !== 0, (on) => api.set(F.stock, 0, i, on ? 1 : 0)));
  flags.forEach((box, i) => box.querySelector("label").append(L(["IDC_STOCK_BOOMERANG", "IDC_STOCK_SICKLE", "IDC_STOCK_MALICE"][i])));
  const slot = el("select", { id: "shop-slot" });
  for (let s = 0; s < 120; s++) slot.append(el("option", { value: String(s) }, String(s + 1)));
  const item = itemSelect("shop-item");
  const listNote = el("p", { class: "note", id: "shop-note" });
  const showSlot = () => {
    const code = getValue(F.shopSlot, 0, Number(slot.value));
    item.value = String(code);
    if (code >= 128) item.selectedIndex = -1;
    let length = 0;
    while (length < 120 && getValue(F.shopSlot, 0, length) !== 127) length++;
    listNote.textContent = `The list holds ${length} of 120 slots; every slot from the first "${api.itemName(127)}" on is empty.`;
  };
  slot.addEventListener("change", showSlot);
  item.addEventListener("change", () => {
    api.set(F.shopSlot, 0, Number(slot.value), Number(item.value));
    edited();
    showSlot();
  });
  views.push(showSlot);
  const [work, neta] = WORDS.groups.IDD_ACT3;
  return section("act3", WORDS.captions.IDD_ACT3,
    el("div", { class: "columns" },
      el("fieldset", {}, el("legend", {}, work), numberBox(L("IDC_WAGES"), F.wages, () => ({ a: 0, b: 0 })), ...flags),
      el("fieldset", {}, el("legend", {}, neta), numberBox(L("IDC_PROFITS"), F.profits, () => ({ a: 0, b: 0 })),
        el("h3", { class: "slot-label" }, "Items In Stock"),
        el("div", { class: "field" }, labelFor("shop-slot", L("IDC_SHOP_SLOT")), slot),
        el("div", { class: "field" }, labelFor("shop-item", L("IDC_SHOP_ITEM")), item),
        listNote)));
}

function casinoPage() {
  const boxes = [];
  for (let i = 0; i < 13; i++) boxes.push(numberBox(L(`IDC_CASINO${i + 1}`), F.casino, () => ({ a: 0, b: i })));
  return section("casino", WORDS.captions.IDD_CASINO, el("div", { class: "grid" }, ...boxes));
}

function showAll() {
  for (const show of views) show();
}

function buildEditors() {
  const sections = [memberPage(), act3Page(), returnPage(), heroPage(), spellsPage(), casinoPage()];
  const tabs = document.getElementById("tabs");
  const main = document.getElementById("editors");
  const buttons = sections.map((s, i) => {
    const button = el("button", { type: "button", id: `tab-${s.key}`, "aria-controls": `editor-${s.key}` }, s.title);
    button.addEventListener("click", () => choose(i));
    return button;
  });
  const choose = (index) => {
    sections.forEach((s, i) => {
      s.node.hidden = i !== index;
      buttons[i].setAttribute("aria-selected", String(i === index));
    });
  };
  tabs.append(...buttons);
  const all = el("fieldset", { id: "editing", disabled: true, class: "editing" });
  all.append(...sections.map((s) => s.node));
  main.append(all);
  choose(0);
}

// ---- open and save -------------------------------------------------------------

function setLoaded(on) {
  document.getElementById("editing").disabled = !on;
  document.getElementById("save").disabled = !on;
  document.getElementById("revert").disabled = !on || !dirty;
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

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = el("a", { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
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

async function save() {
  if (!current) return;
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
  } else {
    download(name, bytes);
    say(`Save Complete: the edited ${name} is in your downloads.`, "ok");
  }
  current.written = bytes;
  dirty = false;
}

async function revert() {
  if (!current) return;
  if (dirty && !(await ask(`Drop your edits and go back to ${current.name} as it was opened?`, "Go back"))) return;
  const { name, handle, kind, opened } = current;
  const written = current.written;
  if (openBytes(name, opened, handle, kind)) {
    current.written = written;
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
  document.getElementById("save").addEventListener("click", save);
  document.getElementById("revert").addEventListener("click", revert);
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
  wireFiles();
  document.getElementById("loading").remove();
  document.body.dataset.ready = "true";
});
