// The editors, one section each, and the tab list that chooses between
// them: one tab in the Tab order (the open one), the arrow keys, Home and
// End move between tabs and open the one they reach; a screen reader hears
// the open tab as it takes the focus.
"use strict";

function buildEditors() {
  const sections = [memberPage(), act3Page(), returnPage(), heroPage(), spellsPage(), casinoPage()];
  const list = document.getElementById("tabs");
  const main = document.getElementById("editors");
  const tabs = sections.map((s, i) => {
    const tab = el("button", {
      type: "button", role: "tab", id: `tab-${s.key}`, "aria-controls": `editor-${s.key}`,
    }, s.title);
    tab.addEventListener("click", () => choose(i, true));
    s.node.setAttribute("role", "tabpanel");
    s.node.setAttribute("aria-labelledby", tab.id);
    s.node.removeAttribute("aria-label");
    return tab;
  });
  let open = 0;
  const choose = (index, focus) => {
    if (index !== open) readTyped();
    open = index;
    sections.forEach((s, i) => {
      s.node.hidden = i !== index;
      tabs[i].setAttribute("aria-selected", String(i === index));
      tabs[i].tabIndex = i === index ? 0 : -1;
    });
    if (focus) tabs[index].focus();
  };
  list.addEventListener("keydown", (e) => {
    const keys = { ArrowRight: open + 1, ArrowDown: open + 1, ArrowLeft: open - 1, ArrowUp: open - 1, Home: 0,
      End: tabs.length - 1 };
    if (!(e.key in keys) || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    choose((keys[e.key] + tabs.length) % tabs.length, true);
  });
  list.append(...tabs);
  const all = el("fieldset", { id: "editing", disabled: true, class: "editing" });
  all.append(...sections.map((s) => s.node));
  main.append(all);
  choose(0, false);
}
