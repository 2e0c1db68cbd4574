// The party member page: the member list, stats, HP and MP, experience,
// the eight item slots, and the party's gold and coins.
"use strict";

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
