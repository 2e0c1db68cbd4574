// What the page does around the editor: it takes the player's file from
// its first paint, before the editor's core is ready, and holds it until it
// is; it keeps itself for use without the network (sw.js, its service
// worker, caches its files under a version and says here when a newer
// version is ready); and when the editor cannot start it says why in words
// a player can act on, in place of what cannot work.
"use strict";

// This script runs in the page's head, before its first paint: the core's
// WebAssembly is asked for at once, beside the page's other scripts
// (page.js starts the core on it), and Open works from the first paint. A
// page opened from a folder, and quillfen.html, which holds the core and
// runs this at the end of its body, leave the core to its own loader.
const coreFile = document.currentScript && document.currentScript.src && location.protocol !== "file:"
  ? fetch("core.wasm", { credentials: "same-origin" }) : null;
if (coreFile) coreFile.catch(() => {}); // said when the core starts (page.js)

// ---- the file, from the first paint -------------------------------------------

// What was chosen or dropped: { name, file, handle, entry }. `file` is the
// File (null where only a handle was given); `handle` a promise of the File
// System Access handle where the browser gives one; `entry` the dropped
// directory entry, for a folder (bundle.js). A drop's items can be read
// only while the drop is handled, so all of it is taken then.
const intake = { held: null, take: null };

function takeChoice(choice) {
  if (intake.take) {
    intake.take(choice);
    return;
  }
  // Before the editor is ready the latest choice is held, and said.
  intake.held = choice;
  const words = document.getElementById("loading");
  if (words) words.textContent = `Opening ${choice.name}\u2026`;
}

// Once the editor is ready (page.js): what was held is opened now, and
// whatever is chosen from then on at once.
function takeChoices(open) {
  intake.take = open;
  const held = intake.held;
  intake.held = null;
  if (held) open(held);
}

async function chooseFile() {
  if (window.showOpenFilePicker) {
    let handle;
    try {
      [handle] = await window.showOpenFilePicker({ multiple: false });
    } catch {
      return; // the picker was closed
    }
    takeChoice({ name: handle.name, file: null, handle: Promise.resolve(handle), entry: null });
  } else {
    document.getElementById("file-input").click();
  }
}

function droppedChoice(data) {
  const item = data && data.items && data.items[0];
  const file = (data && data.files && data.files[0]) || null;
  let handle = null;
  if (item && item.getAsFileSystemHandle) {
    try {
      handle = Promise.resolve(item.getAsFileSystemHandle()).catch(() => null);
    } catch { /* a file without a handle is saved by download */ }
  }
  const entry = (item && item.webkitGetAsEntry && item.webkitGetAsEntry()) || null;
  const name = (file && file.name) || (entry && entry.name) || "";
  return file || entry || handle ? { name, file, handle, entry } : null;
}

function takeFiles() {
  const open = document.getElementById("open");
  if (!open) return;
  open.addEventListener("click", chooseFile);
  const input = document.getElementById("file-input");
  input.addEventListener("change", () => {
    const file = input.files[0];
    input.value = "";
    if (file) takeChoice({ name: file.name, file, handle: null, entry: null });
  });
  // A drop anywhere on the page is the page's, never the browser's (which
  // would leave the page for the file).
  let depth = 0;
  document.addEventListener("dragenter", (e) => {
    e.preventDefault();
    depth++;
    document.body.classList.add("dropping");
  });
  document.addEventListener("dragleave", () => {
    if (--depth <= 0) document.body.classList.remove("dropping");
  });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    depth = 0;
    document.body.classList.remove("dropping");
    const choice = droppedChoice(e.dataTransfer);
    if (choice && !document.body.classList.contains("failed")) takeChoice(choice);
  });
  open.disabled = false;
}
// Once the document is there (before the first paint, and before the
// deferred scripts run).
if (document.readyState === "loading") document.addEventListener("readystatechange", takeFiles, { once: true });
else takeFiles();

// The editor could not start: the reason stands at the top, in place of
// the Emulator list and Open, which cannot work.
function startFailed(error) {
  document.body.classList.remove("starting");
  document.body.classList.add("failed");
  for (const control of document.querySelectorAll(".open-bar button, .open-bar select")) control.disabled = true;
  const words = document.getElementById("loading");
  if (words) words.textContent = startProblem(error);
  intake.held = null;
  intake.take = () => {};
}

// A page whose own script did not arrive says so once everything else has.
window.addEventListener("load", () => {
  if (typeof bindCore !== "function" && !document.body.classList.contains("failed"))
    startFailed(new Error("page.js did not load"));
});

// The words for an editor that could not start: what went wrong and what
// the player can do about it. `error` is what the core's start threw.
function startProblem(error) {
  const said = String((error && error.message) || error || "");
  const what = "The editor could not start. ";
  if (typeof WebAssembly !== "object")
    return what + "This browser does not run WebAssembly, which the editor needs: it may be switched off, as " +
      "some browsers' strictest security settings do. Allow it for this page, or open the page in another browser.";
  if (location.protocol === "file:" && document.querySelector('script[src="core.js"]'))
    return what + "This page was opened from a folder, and a browser does not let a page opened that way load " +
      "the editor's core (core.wasm). Open quillfen.html instead: it is the whole editor in one file and works " +
      "from a folder. Or open the page from its web address.";
  if (/CompileError|unsafe-eval|Content.Security.Policy|\bCSP\b/i.test(said) || /CompileError/.test(String(error && error.name)))
    return what + "The web server sends a security policy (Content-Security-Policy) that does not let the page " +
      "compile its core. Whoever hosts the page must allow 'wasm-unsafe-eval' for it, as the page's own policy " +
      "does.";
  if (typeof QuillfenCore !== "function" || /wasm|fetch|load|network/i.test(said))
    return what + "Its files did not all arrive: the web server may lack one of them or serve it wrongly " +
      "(core.wasm must be served as it is, as application/wasm), or the network went away while the page loaded. " +
      "Reload the page; if that does not help, tell whoever hosts it.";
  return what + `The browser reported: ${said || "no reason"}. Reload the page, or open it in another browser.`;
}

// The service worker, where the page was served with its manifest (the
// one-file page keeps nothing and has none).
(function keepForOffline() {
  if (!("serviceWorker" in navigator) || !document.querySelector('link[rel="manifest"]')) return;
  if (location.protocol !== "https:" && location.protocol !== "http:") return;
  let kept = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    // The first visit's worker takes the page over too: only a worker that
    // replaces another is a new version.
    if (kept) newVersionReady();
    kept = true;
  });
  // Once the page's own loads are under way, so that the worker's copy of
  // the files does not hold up a first visit.
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js").catch(() => {
      // Without its worker the page works as before, only not offline.
    });
  });
})();

function newVersionReady() {
  if (document.getElementById("update")) return;
  const note = document.createElement("p");
  note.id = "update";
  note.className = "update";
  note.setAttribute("role", "status");
  note.textContent = "A new version of the editor is ready. It starts when the page is reloaded. ";
  const reload = document.createElement("button");
  reload.type = "button";
  reload.textContent = "Reload";
  reload.addEventListener("click", () => location.reload());
  note.append(reload);
  // In the page's header, which is there with or without a file open.
  const header = document.querySelector("header");
  if (header) header.append(note);
  else document.body.prepend(note);
}
