// The pages' client of the analysis worker, one for the game page's hints and daily levels and the
// editor's checks and generations: the module compiled once a page, one question at a time a client,
// the newest question winning, and a worker that is being ended never heard again.

// The module could not be fetched at all, as opposed to fetched and not compiled by this browser.
class NotFetched extends Error {}

// corvel-analysis.wasm compiled, for every client of the page; a failure is forgotten, so that the
// next question tries again. A server that does not call it application/wasm still gets it
// compiled, from a copy.
let compiling = null;
export function compiledAnalysis() {
  if (!compiling) {
    compiling = compile();
    compiling.catch(() => (compiling = null));
  }
  return compiling;
}

async function compile() {
  const response = await fetch("corvel-analysis.wasm").catch(() => null);
  if (!response?.ok) throw new NotFetched();
  const spare = response.clone();
  try {
    return await WebAssembly.compileStreaming(response);
  } catch {
    return WebAssembly.compile(await spare.arrayBuffer().catch(() => { throw new NotFetched(); }));
  }
}

// One worker and the question it answers. A newer question supersedes the one being answered: the
// worker busy with it is ended once it has had `patience` ms (0: at once), so that rapid edits of a
// large level start a fresh search a few times a second, not at every key. With `endWhenGrown` a
// worker whose memory grew for an answer is ended after it, since a grown memory is never given back
// while the worker lives (a hint on a sealed 128 x 128 maze holds about 300 MB).
export class AnalysisClient {
  constructor({ patience = 0, endWhenGrown = false } = {}) {
    Object.assign(this, { patience, endWhenGrown });
    this.worker = null;     // only the current one's messages are heard
    this.job = null;        // {id, question, resolve, onProgress, asked} being answered
    this.next = null;       // the question waiting for a busy worker to be ended or done
    this.queued = null;     // the question waiting for the module to be compiled
    this.restart = null;    // the timer that ends a worker busy with a superseded question
    this.nextId = 1;
  }

  // Resolves with {result}, {fault: "memory" | "stopped" | "load", unfetched}, or null when a newer
  // question or cancel() superseded it. `onProgress(text)` hears generate's progress lines.
  ask(question, onProgress = null) {
    return new Promise((resolve) => {
      const entry = { id: this.nextId++, question, resolve, onProgress };
      this.next?.resolve(null);
      if (!this.job) return this.post(entry);
      this.next = entry;
      if (!this.restart) this.restartAfterPatience();
    });
  }

  // Ends whatever is being asked: its answer and any waiting question's are null.
  cancel() {
    this.stopRestart();
    this.next?.resolve(null);
    this.queued?.resolve(null);
    this.next = this.queued = null;
    const ended = this.job;
    this.job = null;
    if (!ended) return;
    this.endWorker();
    ended.resolve(null);
  }

  restartAfterPatience() {
    const wait = Math.max(0, this.patience - (performance.now() - (this.job.asked ?? 0)));
    this.restart = setTimeout(() => {
      this.restart = null;
      if (!this.job || !this.next) return;
      const superseded = this.job;
      this.job = null;
      this.endWorker();
      superseded.resolve(null);
      this.post(this.next);
    }, wait);
  }

  stopRestart() {
    clearTimeout(this.restart);
    this.restart = null;
  }

  post(entry) {
    this.next = null;
    this.stopRestart();
    this.queued?.resolve(null);
    this.queued = entry;
    compiledAnalysis().then((compiled) => {
      if (this.queued !== entry) return;  // a newer question came while the module was compiled
      this.queued = null;
      if (!this.worker) this.startWorker(compiled);
      this.job = entry;
      entry.asked = performance.now();
      this.worker.postMessage({ ...entry.question, id: entry.id });
    }, (failure) => {
      if (this.queued !== entry) return;
      this.queued = null;
      entry.resolve({ fault: "load", unfetched: failure instanceof NotFetched });
    });
  }

  finish(answer) {
    const done = this.job;
    this.job = null;
    const superseded = this.next !== null;
    if (superseded) this.post(this.next);
    done?.resolve(superseded ? null : answer);
  }

  // A worker that failed may hold a broken module: it is ended, and the next question starts another.
  startWorker(compiled) {
    const worker = new Worker("analysis-worker.js", { type: "module" });
    worker.postMessage({ kind: "start", module: compiled });
    worker.onmessage = ({ data }) => {
      if (this.worker !== worker || !this.job || data.id !== this.job.id) return;
      if (data.progress !== undefined) return this.job.onProgress?.(data.progress);
      if (data.fault || (this.endWhenGrown && data.grown)) this.endWorker();
      this.finish(data.fault ? { fault: data.fault } : { result: data.result });
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (this.worker !== worker) return;
      this.endWorker();
      this.finish({ fault: "stopped" });
    };
    this.worker = worker;
  }

  // A worker being ended is never heard again: its handlers go first (Chromium may still report the
  // work it cut short), so a failure is always that of the worker it names.
  endWorker() {
    const { worker } = this;
    this.worker = null;
    if (!worker) return;
    worker.onmessage = worker.onerror = null;
    worker.terminate();
  }
}
