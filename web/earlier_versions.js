// Earlier versions: where the page writes into the player's own file (the
// File System Access API), it first keeps that file in the browser's own
// storage (IndexedDB; nothing leaves the device), so that a save that went
// wrong can be undone: as it was opened, as it was before each later save,
// and as it was before each put back. Each copy says which it is. The newest copies are kept, at most
// EARLIER_MOST_COPIES of them and EARLIER_MOST_BYTES in all, the oldest
// going first. Where the page can only download, the player's file is never
// written, and the page says so instead.
"use strict";

const EARLIER_DB = "quillfen-earlier-versions";
const EARLIER_STORE = "copies";
const EARLIER_MOST_COPIES = 20;
const EARLIER_MOST_BYTES = 50 * 1024 * 1024;

// Whether this browser lets the page write the files it opens.
const pageWritesFiles = () => typeof window.showOpenFilePicker === "function";

// ---- the store -----------------------------------------------------------------

// The store's result, or an error when the browser refuses or has none.
function earlierRequest(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

let earlierDb = null;
function openEarlierDb() {
  if (!earlierDb) {
    earlierDb = (async () => {
      if (!window.indexedDB) throw new Error("This browser keeps no storage for pages.");
      const request = indexedDB.open(EARLIER_DB, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(EARLIER_STORE, { keyPath: "id", autoIncrement: true });
      return earlierRequest(request);
    })();
    earlierDb.catch(() => { earlierDb = null; });  // asked again next time
  }
  return earlierDb;
}

// Runs `work(store)` in one transaction; resolves once it is on disk.
async function earlierTransaction(mode, work) {
  const db = await openEarlierDb();
  const transaction = db.transaction(EARLIER_STORE, mode);
  const done = new Promise((resolve, reject) => {
    transaction.oncomplete = resolve;
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error || new Error("The browser's storage refused the copy."));
  });
  const result = await work(transaction.objectStore(EARLIER_STORE));
  await done;
  return result;
}

// Every copy kept, oldest first.
async function earlierCopies() {
  return earlierTransaction("readonly", (store) => earlierRequest(store.getAll()));
}

function sameEarlierBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// What a copy is: the file as opened ({ what: "opened" }), as it was just
// before save N ({ what: "save", save: N }), or just before a put back
// ({ what: "putBack" }), as the core's kinds of copy number them. Copies
// kept before there were such marks were all of the file as opened.
const earlierKind = (copy) => (copy.what === "save" ? 1 : copy.what === "putBack" ? 2 : 0);

// Its label in the list: "as opened", "before save 2", "before Put back".
const earlierWhat = (copy) => api.copyLabel(earlierKind(copy), copy.save || 0);  // page.js

// What the file holds once the copy is put back, for the question and the
// message: "as it was when you opened it", "as it was just before save 2".
const earlierHolds = (copy) => api.copyHolds(earlierKind(copy), copy.save || 0);

// Keeps `bytes` as a copy of the file `name` (the name a download of it
// takes is `fileName`, where the file was opened from inside a folder),
// with the handle to write it back through where the browser can keep
// that, and `what` it is (see earlierWhat); then lets the oldest go beyond
// the limits. True once it is kept (or a copy of these very bytes is).
async function keepEarlierVersion(name, bytes, handle, fileName = name, what = { what: "opened" }) {
  if (bytes.length > EARLIER_MOST_BYTES) return false;
  try {
    const copies = await earlierCopies();
    if (copies.some((c) => c.name === name && sameEarlierBytes(c.bytes, bytes))) return true;
    const record = { name, fileName, ...what, time: Date.now(), size: bytes.length, bytes: new Uint8Array(bytes) };
    await earlierTransaction("readwrite", (store) => {
      try {
        store.add(handle ? { ...record, handle } : record);
      } catch {
        store.add(record);  // a handle the browser cannot keep
      }
    });
    await trimEarlierVersions();
    return true;
  } catch {
    return false;
  }
}

// The newest copies that fit both limits stay; the first that does not
// fit goes, and every older one with it.
async function trimEarlierVersions() {
  const copies = await earlierCopies();
  let count = 0;
  let bytes = 0;
  const gone = [];
  let full = false;
  for (let i = copies.length - 1; i >= 0; i--) {
    full ||= count + 1 > EARLIER_MOST_COPIES || bytes + copies[i].size > EARLIER_MOST_BYTES;
    if (full) gone.push(copies[i].id);
    count++;
    bytes += copies[i].size;
  }
  if (gone.length) await earlierTransaction("readwrite", (store) => gone.forEach((id) => store.delete(id)));
}

// ---- before the page writes a file -----------------------------------------------

// Called before every save into the player's file, with what the file
// holds `now`: the first keeps the file as it was opened, every one the
// file as it is just before that save (where no copy holds those bytes
// already). When no copy can be kept the player is asked; false when the
// write is not to go ahead.
async function beforeWritingFile(file, now = file.opened) {
  const fileName = file.fileName || file.name;
  file.saves = (file.saves || 0) + 1;
  if (!file.copyKept) {
    if (!(await keepEarlierVersion(file.name, file.opened, file.handle, fileName))) {
      return ask(`No copy of ${file.name} as it was opened could be kept: the browser's storage is full or refused it. ` +
        "Save anyway? The file as opened is then gone.", "Save anyway");
    }
    file.copyKept = true;
  }
  if (!(await keepEarlierVersion(file.name, now, file.handle, fileName, { what: "save", save: file.saves })) &&
      !(await ask(`No copy of ${file.name} as it is before save ${file.saves} could be kept: the browser's storage ` +
        "is full or refused it. Save anyway?", "Save anyway"))) return false;
  await showEarlierVersions();
  return true;
}

// ---- the list --------------------------------------------------------------------

// To the byte, so that copies of one file tell apart.
const earlierSize = (bytes) => `${bytes.toLocaleString("en")} ${bytes === 1 ? "byte" : "bytes"}`;

// To the second.
const earlierTime = (time) => new Date(time).toLocaleString(undefined, {
  year: "numeric", month: "short", day: "numeric", hour: "2-digit", minute: "2-digit", second: "2-digit" });

// Writes the copy back into its file, after asking; the file as it is now
// is kept first, so that this too can be undone. The editor then shows the
// file where it is the one open.
async function putBackEarlierVersion(copy) {
  const open = current && current.handle ? current : null;
  let handle = copy.handle || null;
  if (!handle && open && open.name === copy.name) handle = open.handle;
  if (!handle) {
    say(`${copy.name}\nThe page can no longer reach this file. Download the copy and put it in place of the ` +
      `emulator's ${copy.fileName || copy.name}, under that name.`, "error");
    return;
  }
  const isOpen = !!open && (open.handle === handle ||
    (handle.isSameEntry ? await handle.isSameEntry(open.handle).catch(() => false) : false));
  readTyped();
  const holds = `${earlierHolds(copy)} (the copy ${earlierWhat(copy)}, kept ${earlierTime(copy.time)}, ${earlierSize(copy.size)})`;
  if (!(await ask(`Put back ${copy.name} ${holds}? What the file holds now is kept as a copy first.` +
    `${isOpen && dirty ? " Your unsaved edits are dropped." : ""}`, "Put back"))) return;
  let now;
  try {
    if (handle.requestPermission && (await handle.requestPermission({ mode: "readwrite" })) !== "granted")
      throw Object.assign(new Error(), { name: "NotAllowedError" });
    now = new Uint8Array(await (await handle.getFile()).arrayBuffer());
  } catch (error) {
    say(fileStepWords(copy.name, ACT.putBack, error), "error");  // page.js
    return;
  }
  if (!sameEarlierBytes(now, copy.bytes) &&
      !(await keepEarlierVersion(copy.name, now, handle, copy.fileName, { what: "putBack" })) &&
      !(await ask(`No copy of ${copy.name} as it is now could be kept: the browser's storage is full or refused it. ` +
        "Put back anyway?", "Put back"))) return;
  try {
    await writeBack(handle, copy.bytes);  // page.js
  } catch (error) {
    say(fileStepWords(copy.name, ACT.putBack, error), "error");
    await showEarlierVersions();
    return;
  }
  if (isOpen) {
    const { name, kind, asNesticle, folder, fileName } = open;
    if (await openBytes(name, copy.bytes, handle, kind, asNesticle))
      Object.assign(current, { folder, fileName, copyKept: true });
  }
  await showEarlierVersions();
  say(`${copy.name} is back ${holds}.`, "ok");
}

async function forgetEarlierVersions() {
  if (!(await ask("Forget every earlier version the page keeps? Your files are not touched.", "Forget them"))) return;
  try {
    await earlierTransaction("readwrite", (store) => store.clear());
  } catch { /* nothing kept to forget */ }
  await showEarlierVersions();
  say("The page keeps no earlier versions now.", "ok");
}

// The section: the copies, newest first, or what the page does where it
// only downloads.
async function showEarlierVersions() {
  let box = document.getElementById("earlier-versions");
  if (!box) {
    box = el("section", { id: "earlier-versions", class: "earlier", "aria-labelledby": "earlier-title" });
    document.getElementById("editors").append(box);
  }
  const title = el("h2", { id: "earlier-title" }, "Earlier versions");
  if (!pageWritesFiles()) {
    box.replaceChildren(title, el("p", {},
      "This browser cannot write into your file: Save downloads the edited file, and the file you opened stays " +
      "as it was. Keep it until the emulator has loaded the edited one."));
    box.hidden = !current;
    return;
  }
  let copies = [];
  let refused = false;
  try {
    copies = (await earlierCopies()).reverse();
  } catch {
    refused = true;
  }
  const note = refused
    ? "The browser's storage is not open to the page: no copy of a file can be kept before it is written."
    : "Before the page writes into a file you opened, it keeps the file as it was here on your device: as " +
      "opened, before each later save and before each put back " +
      `(the last ${EARLIER_MOST_COPIES} copies, ${EARLIER_MOST_BYTES / 1024 / 1024} MB in all).`;
  const list = el("ul", { class: "earlier-list" });
  for (const copy of copies) {
    const bytes = new Uint8Array(copy.bytes);
    list.append(el("li", {},
      el("span", { class: "earlier-name" }, copy.name),
      el("span", { class: "earlier-what" }, earlierWhat(copy)),
      el("span", { class: "earlier-time" }, earlierTime(copy.time)),
      el("span", { class: "earlier-size" }, earlierSize(copy.size)),
      el("button", { type: "button", onclick: () => download(copy.fileName || copy.name, bytes), "aria-label": `Download ${copy.name} ${earlierWhat(copy)} of ${earlierTime(copy.time)}` }, "Download"),
      el("button", { type: "button", onclick: () => putBackEarlierVersion({ ...copy, bytes }), "aria-label": `Put back ${copy.name} ${earlierWhat(copy)} of ${earlierTime(copy.time)}` }, "Put back")));
  }
  box.replaceChildren(title, el("p", {}, note), ...(copies.length ? [list,
    el("button", { type: "button", id: "forget-earlier", onclick: forgetEarlierVersions }, "Forget all earlier versions")] : []));
  box.hidden = copies.length === 0 && !current;
}
