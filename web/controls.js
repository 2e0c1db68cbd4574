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

// Number boxes whose text has not been read yet, and those holding a text
// their field does not take. A box reads what was typed when it is left or
// Enter is pressed, never letter by letter; whatever moves to other values
// (a member switch, a tab, a save) reads them first. A refused text stays in
// its box, marked, until it is put right or the box shows another value.
const typed = new Set();
const refused = new Map(); // box -> the words that refused it
// Reads every box typed into; the first box that holds a refused text (in
// the page's order), with its words, or null when every box was taken.
function readTyped() {
  for (const read of [...typed]) read();
  const [input] = [...refused.keys()].sort((x, y) => (x.compareDocumentPosition(y) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
  return input ? { input, words: refused.get(input) } : null;
}

// A number box: shows what the field holds. What was typed is stored only
// when the core's rule for the field takes it; anything else is refused
// with the core's words, and the field keeps its value.
function numberBox(label, field, where) {
  const id = `n${++uid}`;
  const note = el("span", { class: "note", id: `${id}-note`, "aria-live": "polite" });
  const input = el("input", {
    type: "text", id, inputmode: "numeric", enterkeyhint: "done", autocomplete: "off", spellcheck: "false",
    "aria-describedby": `${id}-note`,
  });
  const read = () => {
    typed.delete(read);
    const { a, b } = where();
    const held = getValue(field, a, b);
    const why = api.readNumber(field, b, input.value);
    if (why !== 0) {
      const words = api.numberWords(field, b, why, held);
      note.textContent = words;
      input.setAttribute("aria-invalid", "true");
      refused.set(input, words);
      showFileState();
      return;
    }
    const value = api.readValue() >>> 0;
    input.value = String(value);
    input.removeAttribute("aria-invalid");
    refused.delete(input);
    note.textContent = "";
    if (value !== held) {
      api.set(field, a, b, value);
      edited();
    }
    showFileState();
  };
  input.addEventListener("input", () => {
    typed.add(read);
    showFileState();
  });
  input.addEventListener("keydown", (e) => {
    if (e.key === "Enter") read();
  });
  input.addEventListener("blur", () => {
    if (typed.has(read)) read();
  });
  const show = () => {
    typed.delete(read);
    refused.delete(input);
    const { a, b } = where();
    input.value = String(getValue(field, a, b));
    input.dataset.max = String(api.max(field, b) >>> 0); // the widest number it may show
    input.removeAttribute("aria-invalid");
    note.textContent = "";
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

function itemSelect(id) {
  const select = el("select", { id });
  for (let code = 0; code < 128; code++) select.append(el("option", { value: String(code) }, api.itemName(code)));
  return select;
}

function section(key, title, ...content) {
  return { key, title, node: el("section", { id: `editor-${key}`, "aria-label": title }, el("h2", {}, title), ...content) };
}

const L = (id) => WORDS.labels[id];

function showAll() {
  for (const show of views) show();
}
