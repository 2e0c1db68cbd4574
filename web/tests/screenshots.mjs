// The README's pictures of the page, made by chromium from the built page
// and a sample, as a player sees them (the screen, not the whole page):
//
//   node web/tests/screenshots.mjs FOLDER
//
// writes into FOLDER web-welcome.png (a phone before a file is open),
// web-phone.png and web-phone-light.png (a phone, the member page just
// edited, dark and light), web-desktop.png and web-desktop-dark.png.
import { join } from "node:path";
import { privateDir, startServer, launch, openPage, openFile, samples, KIND } from "./harness.mjs";

const folder = process.argv[2];
const fceux = samples(privateDir("screenshots")).find((f) => f.name === "fceux.fc1").path;
const server = await startServer();
const browser = await launch();
const PHONE = { width: 360, height: 740 };
const DESKTOP = { width: 1100, height: 820 };
try {
  const shots = [
    ["web-welcome.png", PHONE, "light", null],
    ["web-phone.png", PHONE, "dark", "Level"],
    ["web-phone-light.png", PHONE, "light", "Level"],
    ["web-desktop.png", DESKTOP, "light", "Gold"],
    ["web-desktop-dark.png", DESKTOP, "dark", "Gold"],
  ];
  for (const [name, viewport, colorScheme, edit] of shots) {
    const page = await openPage(browser, server.url, { viewport, colorScheme });
    if (edit) {
      await openFile(page, fceux, KIND.newer);
      const box = page.getByLabel(edit, { exact: true });
      await box.fill(edit === "Gold" ? "65000" : "30");
      await box.press("Enter");
    }
    await page.evaluate(() => {
      document.activeElement.blur();
      window.scrollTo(0, 0);
    });
    await page.screenshot({ path: join(folder, name) });
    await page.context().close();
  }
} finally {
  await browser.close();
  server.stop();
}
