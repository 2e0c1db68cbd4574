// The return locations: the forty places the Return spell can take the party.
"use strict";

function returnPage() {
  const boxes = el("div", { class: "checks" });
  for (let r = 0; r < 40; r++)
    boxes.append(checkBox(L(`IDC_RETURN${r + 1}`), ` (${r + 1})`, () => getValue(F.ret, 0, r) !== 0,
      (on) => api.set(F.ret, 0, r, on ? 1 : 0)));
  return section("return", WORDS.captions.IDD_RETURN, boxes);
}
