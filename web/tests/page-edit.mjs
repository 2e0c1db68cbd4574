// Makes the edits of an edit list in the page, through its labelled inputs,
// and writes the file the page saves:
//
//   node web/tests/page-edit.mjs IN KIND EDITS OUT
//
// Used by the tests against the real emulators (tests/emulators).
import { readFileSync, writeFileSync } from "node:fs";
import { startServer, launch, openPage, openFile, message, editInPage, saveByDownload } from "./harness.mjs";

const [input, kind, edits, out] = process.argv.slice(2);
const server = await startServer();
const browser = await launch();
try {
  const page = await openPage(browser, server.url);
  await openFile(page, input, Number(kind));
  if (!(await page.locator("#file-name").textContent()).startsWith("Editing"))
    throw new Error(`the page did not open ${input}: ${await message(page)}`);
  await editInPage(page, readFileSync(edits, "utf8"));
  const saved = await saveByDownload(page);
  writeFileSync(out, saved.bytes);
} finally {
  await browser.close();
  server.stop();
}
