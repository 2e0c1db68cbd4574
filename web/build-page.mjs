// Puts the page together in dist/web: the HTML, the style sheet, our script
// with the dialogs' words taken from the Windows program's resource script
// (so that both show the same words), the script that starts the page, and
// the core.
//
//   node web/build-page.mjs ROOT WORK OUT
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [root, work, out] = process.argv.slice(2);

// The resource script's words: the caption and group boxes of each dialog,
// and for each control the text it carries or, for a box or list, the label
// that stands before it.
function dialogWords(rc) {
  const words = { captions: {}, groups: {}, labels: {} };
  let dialog = null;
  let label = null;
  for (const line of rc.split("\n")) {
    const start = line.match(/^(IDD_\w+)\s+DIALOG\b/);
    if (start) {
      dialog = start[1];
      label = null;
      continue;
    }
    if (!dialog) continue;
    if (line.match(/^END\b/)) {
      dialog = null;
      continue;
    }
    const caption = line.match(/^CAPTION\s+"([^"]*)"/);
    if (caption) words.captions[dialog] = caption[1];
    const control = line.match(/^\s+(\w+)\s+(?:"([^"]*)",\s*)?(\w+)\s*,/);
    if (!control) continue;
    const [, kind, text, id] = control;
    if (kind === "LTEXT") label = text;
    else if (kind === "GROUPBOX") (words.groups[dialog] ??= []).push(text);
    else if (kind === "EDITTEXT" || kind === "COMBOBOX") words.labels[id] = label;
    else if (text !== undefined) words.labels[id] = text;
    // A check box's caption stands for the label before it only in the
    // Act 3 dialog, where a row is the item's name and then "In Stock".
    if (kind === "AUTOCHECKBOX" && label && dialog === "IDD_ACT3") words.labels[id + "_ROW"] = label;
  }
  return words;
}

const rc = readFileSync(join(root, "ui/resources/quillfen.rc"), "latin1");
const words = dialogWords(rc);
// The page's script is one file made of these, in this order: the shared
// controls, one file per editor, the tabs, then the page itself (the core,
// messages, open and save).
const SCRIPTS = [
  "controls.js", "editors/member.js", "editors/act3.js", "editors/return.js", "editors/hero.js",
  "editors/spells.js", "editors/casino.js", "tabs.js", "handover.js", "bundle.js", "earlier_versions.js", "page.js",
];
// A first visit fetches it: it goes without its comments and indents (no
// string of ours spans lines, so that a line is code or comment whole).
const lean = (text) => text.split("\n").map((line) => line.trim()).filter((line) => line && !line.startsWith("//")).join("\n");
const script = SCRIPTS.map((file) => `// ---- web/${file}\n` + lean(readFileSync(join(root, "web", file), "utf8"))).join("\n");
writeFileSync(
  join(out, "page.js"),
  '"use strict";\n// Built from web/{' + SCRIPTS.join(",") + "}; the words are those of ui/resources/quillfen.rc.\n" +
    `const WORDS = ${JSON.stringify(words)};\n` +
    script,
);
for (const file of ["index.html", "page.css", "icon.svg"]) copyFileSync(join(root, "web", file), join(out, file));
writeFileSync(join(out, "start.js"), lean(readFileSync(join(root, "web", "start.js"), "utf8")) + "\n");
copyFileSync(join(work, "web", "core.js"), join(out, "core.js"));
copyFileSync(join(work, "web", "core.wasm"), join(out, "core.wasm"));
