// What makes the built page one that a player keeps, added to dist/web after
// web/build-page.mjs has put the page together there:
//
//   node web/build-keep.mjs ROOT OUT
//
// - the icons as PNG (rsvg-convert, from Debian's librsvg2-bin, renders
//   web/icon.svg), a maskable one among them, and the web app manifest;
// - the service worker (web/sw.js) with the version of the files it keeps
//   (a digest of them) and their list;
// - the headers for static hosts that read them from a file (web/_headers);
// - quillfen.html: the whole page in one file, the core inside it, which
//   works when opened from a folder. Its policy allows its own inline
//   scripts and style by their digests, and nothing else.
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { copyFileSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [root, out] = process.argv.slice(2);
const web = join(root, "web");
const NAME = "Quillfen Savestate Editor";
const LIGHT = { theme: "#2a4d8f", background: "#f6f6f3" };

copyFileSync(join(web, "_headers"), join(out, "_headers"));

// ---- icons and manifest ---------------------------------------------------

const icon = readFileSync(join(web, "icon.svg"), "utf8");
// A maskable icon fills its square to the edges, and the launcher may cut
// it down to the central circle of 80 %: the background without its rounded
// corners, the drawing shrunk to three quarters about the middle.
const shape = icon.trim().match(/^(<svg[^>]*>)<rect width="32" height="32"[^>]*fill="([^"]+)"\/>(.*)<\/svg>$/s);
if (!shape) throw new Error("web/icon.svg: expected a 32×32 background rectangle first");
const maskable = `${shape[1]}<rect width="32" height="32" fill="${shape[2]}"/>` +
  `<g transform="translate(4 4) scale(0.75)">${shape[3]}</g></svg>`;
writeFileSync(join(out, "icon-maskable.svg.tmp"), maskable);
const pngs = [
  ["icon-192.png", "icon.svg", 192],
  ["icon-512.png", "icon.svg", 512],
  ["icon-maskable-512.png", "icon-maskable.svg.tmp", 512],
  // The home-screen icon of Safari, which rounds the corners itself.
  ["icon-180.png", "icon-maskable.svg.tmp", 180],
];
for (const [png, svg, size] of pngs)
  execFileSync("rsvg-convert", ["-w", String(size), "-h", String(size), "-o", join(out, png), join(svg === "icon.svg" ? web : out, svg)]);
execFileSync("rm", ["-f", join(out, "icon-maskable.svg.tmp")]);

const manifest = {
  name: NAME,
  short_name: "Quillfen",
  description: "Edits the save states that NES emulators write, on the device: the file never leaves it.",
  // No id: the app is then known by its start URL, the page's own folder
  // (an id is resolved against the host's root, and "./" would name the
  // whole host, shared with any other app on it).
  start_url: "./",
  scope: "./",
  display: "standalone",
  // The page's own dark colours follow the system; the page's meta tags
  // give the bar's colour for each scheme.
  theme_color: LIGHT.theme,
  background_color: LIGHT.background,
  icons: [
    { src: "icon.svg", sizes: "any", type: "image/svg+xml", purpose: "any" },
    { src: "icon-192.png", sizes: "192x192", type: "image/png", purpose: "any" },
    { src: "icon-512.png", sizes: "512x512", type: "image/png", purpose: "any" },
    { src: "icon-maskable-512.png", sizes: "512x512", type: "image/png", purpose: "maskable" },
  ],
};
writeFileSync(join(out, "manifest.webmanifest"), JSON.stringify(manifest, null, 2) + "\n");

// ---- the service worker ---------------------------------------------------

// Every file of the page but the worker itself, the hosts' headers and the
// one-file page (which has a life of its own).
const NOT_KEPT = new Set(["sw.js", "_headers", "quillfen.html"]);
const kept = readdirSync(out).filter((f) => !NOT_KEPT.has(f)).sort();
for (const needed of ["index.html", "page.js", "core.js", "core.wasm", "manifest.webmanifest"])
  if (!kept.includes(needed)) throw new Error(`dist/web lacks ${needed}`);
const digest = createHash("sha256");
for (const file of kept) digest.update(`${file}\0`).update(readFileSync(join(out, file)));
const version = digest.digest("hex").slice(0, 16);
writeFileSync(
  join(out, "sw.js"),
  `// Built from web/sw.js: the version of the page's files and their list.\n` +
    `const VERSION = ${JSON.stringify(version)};\nconst FILES = ${JSON.stringify(kept)};\n` +
    readFileSync(join(web, "sw.js"), "utf8"),
);

// ---- the one-file page ----------------------------------------------------

const sha = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;
function inline(text, file) {
  // A script or style sheet ends at the first "</script" or "</style".
  if (/<\/(script|style)|<!--/i.test(text)) throw new Error(`${file} cannot stand inside the page as it is`);
  return text;
}
let html = readFileSync(join(out, "index.html"), "utf8");
const scripts = [];
const styles = [];
const replace = (pattern, by, what) => {
  if (!pattern.test(html)) throw new Error(`index.html: ${what} not found`);
  // A text given is put in as it stands ("$&" and the like are no patterns).
  html = html.replace(pattern, typeof by === "function" ? by : () => by);
};
// The files the folder's page loads: style sheets in place, scripts at the
// end of the body, in their order (where, as with defer, the document is
// there to use; start.js, which the folder's page runs in its head, waits
// for it there).
replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, file) => {
  const css = inline(readFileSync(join(out, file), "utf8"), file);
  styles.push(css);
  return `<style>${css}</style>`;
}, "style sheet");
replace(/<script src="([^"]+)"(?: defer)?><\/script>\n?/g, (_, file) => {
  scripts.push(inline(readFileSync(join(out, file), "utf8"), file));
  if (file === "core.js") {
    // The core's WebAssembly, given to it instead of fetching core.wasm.
    const wasm = readFileSync(join(out, "core.wasm")).toString("base64");
    scripts.push(
      "// The core's WebAssembly, in this page instead of core.wasm beside it.\n" +
        `(() => {\n  const start = QuillfenCore;\n  const text = atob("${wasm}");\n` +
        "  const bytes = new Uint8Array(text.length);\n" +
        "  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);\n" +
        "  QuillfenCore = (options) => start(Object.assign({ wasmBinary: bytes }, options));\n})();\n",
    );
  }
  return "";
}, "script");
replace(/<link rel="(manifest|apple-touch-icon)" href="[^"]+">\n/g, "", "manifest");
replace(/<link rel="icon" href="icon.svg">/, `<link rel="icon" href="data:image/svg+xml;base64,${Buffer.from(icon).toString("base64")}">`, "icon");
const policy = `default-src 'none'; script-src ${scripts.map(sha).join(" ")} 'wasm-unsafe-eval'; ` +
  `style-src ${styles.map(sha).join(" ")}; img-src data:; base-uri 'none'; form-action 'none'`;
replace(/<meta http-equiv="Content-Security-Policy" content="[^"]*">/, `<meta http-equiv="Content-Security-Policy" content="${policy}">`, "policy");
replace(/<\/body>/, `${scripts.map((s) => `<script>${s}</script>\n`).join("")}</body>`, "end of the body");
writeFileSync(join(out, "quillfen.html"), html);
console.log(`version ${version}; quillfen.html ${Buffer.byteLength(html)} bytes`);
