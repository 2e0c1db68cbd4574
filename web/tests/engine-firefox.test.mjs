// The cases every engine runs (web/tests/engine-cases.mjs), in firefox.
import { engineCases } from "./engine-cases.mjs";

engineCases("firefox");
