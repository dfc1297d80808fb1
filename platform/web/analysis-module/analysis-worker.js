// The pages' analysis worker: corvel-level's own check, solve and generate for the editor, the daily
// level and hints for the game page, run away from the page so that a long search never freezes it
// (analysis-client.js asks it). The page ends a worker whose answer it no longer needs and starts
// another one from the module it already compiled.
import { startAnalysisModule } from "./analysis-module.js";

let analysis = null;
let startingBytes = 0;  // the module's memory when it started, which it never gives back once grown
let answering = null;  // the id of the question being answered, which progress is about
const waiting = [];

// The game page's questions are answered in a sentence when the module has no memory for them; the
// editor's are told as a fault of the level.
const unallocated = { error: "the solver has no memory left for the level" };
function ask(request) {
  const { kind } = request;
  if (kind === "hint") return analysis.hint(request.bytes, request.hero, request.monster) ?? unallocated;
  if (kind === "daily") return analysis.daily(request.date) ?? unallocated;
  const result = kind === "generate" ? analysis.generate(request)
    : kind === "read" ? analysis.read(request.bytes, request.name, request.maxSide) : analysis.analyse(request.bytes, request.name);
  if (result === null) throw new WebAssembly.RuntimeError("no memory");
  return result;
}

// A fault inside the module (memory exhausted, say) is told to the page as what it is; the page
// words it for the player, never showing the module's own message. An answer says whether the
// module's memory grew for it: a search of a large board leaves hundreds of MB that only ending
// the worker gives back.
function answer(request) {
  answering = request.id;
  try {
    const result = ask(request);
    postMessage({ id: request.id, result, grown: analysis.memoryBytes() > startingBytes });
  } catch (error) {
    postMessage({ id: request.id, fault: error instanceof WebAssembly.RuntimeError || /abort/i.test(String(error)) ? "memory" : "stopped" });
  } finally {
    answering = null;
  }
}

onmessage = ({ data }) => {
  if (data.kind === "start") {
    startAnalysisModule(data.module, (text) => postMessage({ id: answering, progress: text })).then((module) => {
      analysis = module;
      startingBytes = module.memoryBytes();
      waiting.splice(0).forEach(answer);
    });
    return;
  }
  if (analysis) answer(data);
  else waiting.push(data);
};
