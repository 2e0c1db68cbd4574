// The cases every engine runs (web/tests/engine-cases.mjs), in firefox.
import { engineCases } from "./engine-cases.mjs";
import { layoutCases } from "./layout-cases.mjs";

layoutCases("firefox", engineCases("firefox"));
