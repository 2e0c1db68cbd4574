// The cases every engine runs (web/tests/engine-cases.mjs), in webkit.
import { engineCases } from "./engine-cases.mjs";
import { layoutCases } from "./layout-cases.mjs";
import { startCases } from "./start-cases.mjs";

startCases("webkit", layoutCases("webkit", engineCases("webkit")));
