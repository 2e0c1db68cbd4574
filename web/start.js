// What the page does around the editor: it keeps itself for use without the
// network (sw.js, its service worker, caches its files under a version and
// says here when a newer version is ready), and when the editor cannot start
// it says why in words a player can act on.
"use strict";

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
