// The web pages' modules as the web build stages them (platform/web's rooms, with what the build
// writes beside them, such as what the game says it knows), for the unit tests to import.
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const modules = process.env.CORVEL_WEB_MODULES ?? path.join(path.dirname(fileURLToPath(import.meta.url)), "../../build/web/platform/web/modules");

export const webModule = (name) => import(pathToFileURL(path.join(modules, name)));
