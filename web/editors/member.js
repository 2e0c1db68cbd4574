// The party member page: the member list, stats, HP and MP, experience,
// the eight item slots, and the party's gold and coins.
"use strict";

function memberPage() {
  const memberList = el("select", { id: "member" });
  for (let m = 0; m < 8; m++) memberList.append(el("option", { value: String(m) }, api.memberName(m)));
  let shown = 0;
  const at = (b = 0) => () => ({ a: shown, b });
  const party = () => ({ a: 0, b: 0 });
  memberList.addEventListener("change", () => {
    // A box holding what its field does not take keeps the member shown.
    const stop = readTyped();
    if (stop) {
      memberList.value = String(shown);
      stop.input.focus();
      return;
    }
    shown = Number(memberList.value);
    showAll();
  });
  views.push(() => { memberList.value = String(shown); });
  const stats = ["LEVEL", "STRENGTH", "AGILITY", "VITALITY", "INTELLIGENCE", "LUCK", "EXPERIENCE"].map((id) =>
    numberBox(L(`IDC_${id}`), F[id.toLowerCase()], at()));
  // The dialog's HP and MP rows each hold two boxes: the current value on
  // the left, the maximum on the right.
  const pair = (id) => el("div", { class: "pair" },
    numberBox(`Current ${L(`IDC_${id}1`)}`, F[`${id.toLowerCase()}1`], at()),
    numberBox(`Maximum ${L(`IDC_${id}1`)}`, F[`${id.toLowerCase()}2`], at()));
  const items = L("IDC_ITEM1");
  const equipped = L("IDC_EQUIPPED1");
  // "Equipped" stands once, over its column; each box's own name says which
  // slot it is.
  const slots = [el("div", { class: "slot slot-head", "aria-hidden": "true" },
    el("span", {}), el("span", { class: "slot-heads" }, el("span", {}, "Item"), el("span", {}, equipped)))];
  for (let slot = 0; slot < 8; slot++) {
    const id = `item${slot + 1}`;
    const select = itemSelect(id);
    select.addEventListener("change", () => {
      api.set(F.item, shown, slot, Number(select.value));
      edited();
    });
    views.push(() => { select.value = String(getValue(F.item, shown, slot)); });
    const box = el("input", { type: "checkbox", id: `equipped${slot + 1}` });
    box.addEventListener("change", () => {
      api.set(F.equipped, shown, slot, box.checked ? 1 : 0);
      edited();
    });
    views.push(() => { box.checked = getValue(F.equipped, shown, slot) !== 0; });
    const number = el("label", { for: id, class: "slot-number" }, el("span", { class: "sr" }, `${items}, slot `),
      String(slot + 1));
    slots.push(el("div", { class: "slot" }, number, select,
      el("label", { class: "slot-equipped" }, box, el("span", { class: "sr" }, `${equipped}, slot ${slot + 1}`))));
  }
  return section("member", WORDS.groups.IDD_MAIN[0],
    el("div", { class: "field" }, labelFor("member", "Party member"), memberList),
    el("div", { class: "layout-wide" },
      el("div", {},
        el("fieldset", {}, el("legend", {}, "Stats"),
          el("div", { class: "boxes" }, ...stats),
          el("div", { class: "pairs" }, pair("HP"), pair("MP"))),
        el("fieldset", {}, el("legend", {}, "Party"),
          el("div", { class: "pair" }, numberBox(L("IDC_GOLD"), F.gold, party), numberBox(L("IDC_COINS"), F.coins, party)))),
      el("fieldset", {}, el("legend", {}, items), ...slots)));
}
