// The edits of an edit list (tools/page_edits/page_edits.h), made through
// the page's labelled inputs as a player would make them, in any engine: the
// engine's side gives four actions,
//
//   tab(name)            opens the editor whose tab carries that name
//   fill(query, text)    types the text into a box and presses Enter (a
//                        number box reads what was typed then)
//   select(query, value) chooses the option of that value in a list
//   check(query, on)     ticks or clears a check box or radio button
//
// where a query is { label } (a control whose label is exactly that),
// { within, endsWith } (the one control inside the element `within` whose
// label ends so) or { within, nth } (the nth control inside it, from 0).
const MEMBER_LABELS = {
  level: "Level", strength: "Strength", agility: "Agility", vitality: "Vitality", intelligence: "Intelligence",
  luck: "Luck", hp1: "Current HP", hp2: "Maximum HP", mp1: "Current MP", mp2: "Maximum MP", experience: "Experience",
};
export const CASINO_LABELS = ["Royal Flush", "5 of a Kind", "Straight Flush", "4 of a Kind", "Full House", "Flush",
  "Straight", "3 of a kind", "2 Pairs", "Top Score of Double Up", "Top Takes of Double Up", "Total Bets", "Total Takes"];
const STOCK_LABELS = ["Boomerang In Stock", "Chain Sickle In Stock", "Sword of Malice In Stock"];
export const TABS = { member: "Hero Stat and Item edit", act3: "Act 3 Taloon", return: "Return Locations",
  hero: "Zenithian Hero", spells: "Spells", casino: "Casino Stats" };

export async function makeEdits(act, edits) {
  const label = (text) => ({ label: text });
  for (const line of edits.trim().split("\n")) {
    const [what, ...w] = line.trim().split(/\s+/);
    switch (what) {
      case "member":
        await act.tab(TABS.member);
        await act.select(label("Party member"), w[0]);
        await act.fill(label(MEMBER_LABELS[w[1]]), w[2]);
        break;
      case "item":
        await act.tab(TABS.member);
        await act.select(label("Party member"), w[0]);
        await act.select(label(`Items, slot ${Number(w[1]) + 1}`), w[2]);
        await act.check(label(`Equipped, slot ${Number(w[1]) + 1}`), w[3] === "1");
        break;
      case "gold": case "coins":
        await act.tab(TABS.member);
        await act.fill(label(what === "gold" ? "Gold" : "Coins"), w[0]);
        break;
      case "spell": {
        await act.tab(TABS.spells);
        await act.select(label("Spell user"), w[0]);
        const n = Number(w[1]);
        const name = n < 16 ? `battle ${n + 1}` : `command ${n - 15}`;
        await act.check({ within: "#editor-spells", endsWith: `(${name})` }, w[2] === "1");
        break;
      }
      case "return":
        await act.tab(TABS.return);
        await act.check({ within: "#editor-return", nth: Number(w[0]) }, w[1] === "1");
        break;
      case "hero":
        await act.tab(TABS.hero);
        await act.fill(label("Name"), w[0] === "-" ? "" : w[0]);
        await act.check(label(w[1] === "1" ? "Female" : "Male"), true);
        break;
      case "wages": case "profits":
        await act.tab(TABS.act3);
        await act.fill(label(what === "wages" ? "Wages" : "Profits"), w[0]);
        break;
      case "stock":
        await act.tab(TABS.act3);
        await act.check(label(STOCK_LABELS[Number(w[0])]), w[1] === "1");
        break;
      case "shop":
        await act.tab(TABS.act3);
        await act.select(label("Slot"), w[0]);
        await act.select(label("Item"), w[1]);
        break;
      case "casino":
        await act.tab(TABS.casino);
        await act.fill(label(CASINO_LABELS[Number(w[0])]), w[1]);
        break;
      default:
        throw new Error(`not an edit: ${line}`);
    }
  }
}
