// The spells editor: one spell user's battle and command spells.
"use strict";

function spellsPage() {
  const users = el("select", { id: "spell-user" });
  for (let u = 0; u < 5; u++) users.append(el("option", { value: String(u) }, api.memberName(u)));
  let user = 0;
  const groups = [el("div", { class: "checks" }), el("div", { class: "checks" })];
  const names = [];
  for (let s = 0; s < 24; s++) {
    const box = checkBox("", null, () => getValue(F.spell, user, s) !== 0, (on) => api.set(F.spell, user, s, on ? 1 : 0));
    names.push(box.querySelector(".check-text"));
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
    el("div", { class: "field" }, labelFor("spell-user", "Spell user"), users),
    el("div", { class: "columns" },
      el("fieldset", {}, el("legend", {}, battle), groups[0]),
      el("fieldset", {}, el("legend", {}, command), groups[1])));
}
