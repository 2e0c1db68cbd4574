// The return locations: the forty places the Return spell can take the party.
"use strict";

function returnPage() {
  const names = [];
  for (let r = 0; r < 40; r++) names.push(L(`IDC_RETURN${r + 1}`));
  // A name that stands twice is told apart by its order.
  const boxes = el("div", { class: "checks" });
  names.forEach((name, r) => {
    const same = names.filter((other) => other === name).length;
    const which = same > 1 ? `${names.slice(0, r + 1).filter((other) => other === name).length} of ${same}` : null;
    boxes.append(checkBox(name, null, () => getValue(F.ret, 0, r) !== 0, (on) => api.set(F.ret, 0, r, on ? 1 : 0), which));
  });
  return section("return", WORDS.captions.IDD_RETURN,
    el("p", { class: "about" }, "A name that stands twice has two flags of its own: \u201c1 of 2\u201d and \u201c2 of 2\u201d ",
      "tell them apart by their order. \u201c(bug)\u201d marks a flag with no town of its own in the game: set, it may ",
      "add a broken entry to the places that Return and the Wing of the Wyvern offer."),
    boxes);
}
