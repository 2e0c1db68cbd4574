// Casino statistics.
"use strict";

function casinoPage() {
  const boxes = [];
  for (let i = 0; i < 13; i++) boxes.push(numberBox(L(`IDC_CASINO${i + 1}`), F.casino, () => ({ a: 0, b: i })));
  return section("casino", WORDS.captions.IDD_CASINO, el("div", { class: "boxes" }, ...boxes));
}
