// The controls every editor is made of: elements, labels, number boxes,
// check boxes and item lists, each showing the core's value through `views`.
"use strict";

const views = []; // functions that show the core's values in the controls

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

// Number boxes whose text has not been read yet. A box reads what was typed
// when it is left or Enter is pressed, never letter by letter; whatever
// moves to other values (a member switch, a tab, a save) reads them first.
const typed = new Set();
function readTyped() {
  for (const read of [...typed]) read(false);
}

// A number box: shows what the field holds. What was typed is stored only
// when it is a number the field can hold; anything else is refused with a
// note, and the field keeps its value.
function numberBox(label, field, where) {
  const id = `n${++uid}`;
  const note = el("span", { class: "note", id: `${id}-note`, "aria-live": "polite" });
  const input = el("input", {
    type: "text", id, inputmode: "numeric", enterkeyhint: "done", autocomplete: "off", spellcheck: "false",
    "aria-describedby": `${id}-note`,
  });
  // Reads the box; `staying` (Enter) leaves a refused text in the box to be
  // put right, leaving the box shows again what the field holds.
  const read = (staying) => {
    typed.delete(read);
    showFileState();
    const text = input.value.trim();
    const { a, b } = where();
    const held = getValue(field, a, b);
    const max = api.max(field, b) >>> 0;
    let why = "";
    if (!/^[0-9]+$/.test(text)) why = `${text === "" ? "Enter a number" : "Not a number"}: ${label} still holds ${held}`;
    else if (Number(text) > max) why = `Too large: ${label} holds 0–${max}`;
    if (why) {
      note.textContent = why;
      if (staying) input.setAttribute("aria-invalid", "true");
      else show(false);
      return;
    }
    const value = Number(text);
    input.value = String(value);
    input.removeAttribute("aria-invalid");
    note.textContent = "";
    if (value !== held) {
      api.set(field, a, b, value);
      edited();
    }
  };
  input.addEventListener("input", () => {
    typed.add(read);
    showFileState();
  });
  input.addEventListener("keydown", (e) => {
    if (e.key === "Enter") read(true);
  });
  input.addEventListener("blur", () => {
    if (typed.has(read) || input.getAttribute("aria-invalid")) read(false);
  });
  const show = (clearNote = true) => {
    typed.delete(read);
    const { a, b } = where();
    input.value = String(getValue(field, a, b));
    input.dataset.max = String(api.max(field, b) >>> 0); // the widest number it may show
    input.removeAttribute("aria-invalid");
    if (clearNote) note.textContent = "";
  };
  views.push(show);
  // A field of more than five digits takes two places of a grid of boxes.
  const wide = (api.max(field, where().b) >>> 0) > 99999;
  return el("div", { class: wide ? "field wide" : "field" }, labelFor(id, label), input, note);
}

// A check box with its text; the whole row is its label, so that a finger
// anywhere on it works the box. `after` is more text, smaller, on the row.
function checkBox(text, hidden, get, set, after) {
  const input = el("input", { type: "checkbox", id: `c${++uid}` });
  input.addEventListener("change", () => {
    set(input.checked);
    edited();
  });
  views.push(() => { input.checked = get(); });
  return el("label", { class: "check" }, input,
    el("span", { class: "check-text" }, text, after ? " " : null, after ? el("span", { class: "after" }, after) : null,
      hidden ? el("span", { class: "sr" }, hidden) : null));
}

// The game's items, read from the core once: each list is a copy.
let itemChoices = null;
function itemSelect(id) {
  if (!itemChoices) {
    itemChoices = document.createDocumentFragment();
    for (let code = 0; code < 128; code++) itemChoices.append(el("option", { value: String(code) }, api.itemName(code)));
  }
  const select = el("select", { id });
  select.append(itemChoices.cloneNode(true));
  return select;
}

function section(key, title, ...content) {
  return { key, title, node: el("section", { id: `editor-${key}`, "aria-label": title }, el("h2", {}, title), ...content) };
}

const L = (id) => WORDS.labels[id];

function showAll() {
  for (const show of views) show();
}
