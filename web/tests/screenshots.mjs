// The README's pictures of the page, made by chromium from a sample:
//
//   node web/tests/screenshots.mjs FOLDER    writes web-desktop.png (light)
//                                            and web-phone.png (dark) into FOLDER
import { join } from "node:path";
import { privateDir, startServer, launch, openPage, openFile, samples, KIND } from "./harness.mjs";

const folder = process.argv[2];
const fceux = samples(privateDir("screenshots")).find((f) => f.name === "fceux.fc1").path;
const server = await startServer();
const browser = await launch();
try {
  const shots = [
    ["web-desktop.png", { width: 1100, height: 820 }, "light"],
    ["web-phone.png", { width: 360, height: 760 }, "dark"],
  ];
  for (const [name, viewport, colorScheme] of shots) {
    const page = await openPage(browser, server.url, { viewport, colorScheme });
    await openFile(page, fceux, KIND.newer);
    await page.getByLabel("Level", { exact: true }).fill("300");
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
