// Act 3 Taloon: wages, the three items in stock, profits and the shop's list.
"use strict";

function act3Page() {
  const flags = ["IDC_STOCK_BOOMERANG", "IDC_STOCK_SICKLE", "IDC_STOCK_MALICE"].map((id, i) =>
    checkBox(`${L(`${id}_ROW`)} ${L(id)}`, null, () => getValue(F.stock, 0, i) !== 0,
      (on) => api.set(F.stock, 0, i, on ? 1 : 0)));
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
        el("div", { class: "field stacked" }, labelFor("shop-item", L("IDC_SHOP_ITEM")), item),
        listNote)));
}
