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

function showAll() {
  for (const show of views) show();
}
