// The Zenithian hero: name and sex.
"use strict";

function heroPage() {
  const name = el("input", { type: "text", id: "hero-name", autocomplete: "off", spellcheck: "false",
    "aria-describedby": "hero-name-note" });
  const note = el("span", { class: "note", id: "hero-name-note", "aria-live": "polite" });
  name.addEventListener("input", () => {
    // Eight letters, however many UTF-16 halves each one takes.
    const letters = Array.from(name.value);
    if (letters.length > 8) name.value = letters.slice(0, 8).join("");
    const kept = Array.from(name.value);
    note.textContent = api.heroMisfits(name.value);
    api.setHeroName(kept.map((c) => (c.length === 1 && c.charCodeAt(0) < 0x80 ? c : "?")).join(""));
    edited();
  });
  views.push(() => {
    name.value = api.heroName().replace(/ +$/, "");
    note.textContent = "";
  });
  const radio = (text, value) => {
    const input = el("input", { type: "radio", name: "hero-sex", id: `sex-${value}`, value: String(value) });
    input.addEventListener("change", () => {
      if (input.checked) {
        api.set(F.heroSex, 0, 0, value);
        edited();
      }
    });
    views.push(() => { input.checked = getValue(F.heroSex) === value; });
    return el("label", { class: "check" }, input, el("span", { class: "check-text" }, text));
  };
  return section("hero", WORDS.captions.IDD_HERO,
    el("div", { class: "field" }, labelFor("hero-name", L("IDC_HERO_NAME")), name, note),
    el("div", { class: "radios", role: "radiogroup", "aria-label": "Sex" }, radio(L("IDC_MALE"), 0), radio(L("IDC_FEMALE"), 1)));
}
