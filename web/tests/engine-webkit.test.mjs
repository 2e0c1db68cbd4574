// The cases every engine runs (web/tests/engine-cases.mjs), in webkit.
import { engineCases } from "./engine-cases.mjs";

engineCases("webkit");
