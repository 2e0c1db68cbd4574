// A saved file handed to the player where the page cannot write it back:
// shared (so that a phone can put it straight into the Files app or the
// emulator) where the browser can share files, downloaded elsewhere.
"use strict";

let downloadsStarted = 0; // the browser carries on with each after it is handed over

function download(name, bytes) {
  downloadsStarted++;
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = el("a", { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The file's name stands in the save bar: the words do not repeat it.
function downloadWithWord(name, bytes) {
  download(name, bytes);
  say(`Save Complete: the edited file is in your downloads. ${putBackWords(name, current && current.folder)}` +
    (name === BUNDLE_STATE ? "" : " (Without a \u201c (1)\u201d or the like that the browser may add to its name.)"), "ok");
}

// Resolves to true once the file is handed over; a share the player ends
// without a choice saves nothing, and offers the download instead.
async function handOver(name, bytes, byDownload) {
  const file = new File([bytes], name, { type: "application/octet-stream" });
  if (byDownload || !(navigator.canShare && navigator.canShare({ files: [file] }))) {
    downloadWithWord(name, bytes);
    return true;
  }
  try {
    await navigator.share({ files: [file] });
  } catch (error) {
    if (error && error.name === "AbortError") {
      say(`${name}\nThe file was not shared, so it was not saved. Your edits are still here.`, "", {
        text: "Download it instead",
        run: () => saveOnce(true),
      });
      return false;
    }
    // Sharing is there but refused this file: the download still works.
    downloadWithWord(name, bytes);
    return true;
  }
  say(`Save Complete: the edited file is shared. ${putBackWords(name, current && current.folder)}`, "ok");
  return true;
}
