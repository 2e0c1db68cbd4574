// OpenEmu keeps a state as the file `State` inside a folder
// `<name>.oesavestate`, which the Finder shows as one document: a folder
// dropped on the page is opened through its `State`, and where the page can
// only hand the saved file over, it says where that file goes back.
"use strict";

const BUNDLE_STATE = "State";

// The `State` file of a folder dropped as a directory entry (every
// browser's drop), or null when it has none.
function stateInEntry(entry) {
  return new Promise((resolve) => {
    entry.getFile(BUNDLE_STATE, {}, (fileEntry) => fileEntry.file(resolve, () => resolve(null)), () => resolve(null));
  });
}

// What a drop of a folder gives (its directory entry, or its handle where
// the browser gives one): the `State` file, its handle (to write it back in
// place), and the folder's name.
async function stateInDroppedFolder(entry, folderHandle) {
  if (folderHandle) {
    try {
      const handle = await folderHandle.getFileHandle(BUNDLE_STATE);
      return { file: await handle.getFile(), handle, folder: folderHandle.name };
    } catch {
      return { file: null, handle: null, folder: folderHandle.name };
    }
  }
  if (!entry || !entry.isDirectory) return null;
  return { file: await stateInEntry(entry), handle: null, folder: entry.name };
}

function noStateInFolder(folder) {
  return `${folder}\nThis folder holds no file named ${BUNDLE_STATE}, as an OpenEmu .oesavestate does: ` +
    `drop the save state itself. ${NOTHING_LOADED}`;
}

// Where a saved file goes back: under its own name, or, for OpenEmu's
// `State`, into its .oesavestate folder.
function putBackWords(name, folder) {
  if (name !== BUNDLE_STATE)
    return "Put it in place of the emulator's file, under the same name.";
  const where = folder || "the .oesavestate folder it came from";
  return `Put it back as the file ${BUNDLE_STATE} inside ${where}, in place of the old one ` +
    "(in the Finder: right-click the .oesavestate, Show Package Contents).";
}
