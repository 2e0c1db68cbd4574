// The editors, one section each, and the tabs that choose between them.
"use strict";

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
