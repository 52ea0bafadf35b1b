// Runs the grading library's tests inside Pyodide under Node, the runtime the reader uses.
// tests/ (the pure modules, also run by pytest on CPython) share one interpreter;
// tests_pyodide/ (the engine and the clean room) get a fresh interpreter per file or
// per test, as their FRESH setting asks, because the engine changes the interpreter
// for good, as a worker's would.
// Usage: node python/run_pyodide_tests.mjs [--json FILE] [name filter]
import { readFileSync, writeFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { bootInterpreter, PYTHON_DIR, REPO_DIR } from "./harness/boot.mjs";

const args = process.argv.slice(2);
let jsonOut = null;
const filters = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--json") jsonOut = args[++i];
  else filters.push(args[i]);
}

function folderFiles(folder, base) {
  const out = {};
  for (const name of readdirSync(folder).sort()) {
    if (name.endsWith(".py")) out[`${base}/${name}`] = readFileSync(join(folder, name), "utf8");
  }
  return out;
}

const EXTRA = {
  ...folderFiles(join(PYTHON_DIR, "tests"), "/repo/python/tests"),
  ...folderFiles(join(PYTHON_DIR, "tests_pyodide"), "/repo/python/tests_pyodide"),
  ...folderFiles(join(PYTHON_DIR, "harness"), "/harness"),
  "/repo/testdata/seeded-stream.json": readFileSync(join(REPO_DIR, "testdata", "seeded-stream.json"), "utf8"),
  // The mistake-code lists are checked against the reader's own vocabulary on both runtimes.
  "/repo/web/reader/package/content.ts": readFileSync(join(REPO_DIR, "web", "reader", "package", "content.ts"), "utf8"),
};

async function interpreter() {
  const booted = await bootInterpreter({ extra: EXTRA });
  const py = booted.pyodide;
  py.runPython(`
import importlib.util, sys
_spec = importlib.util.spec_from_file_location("fenn_test_runner", "/harness/runner.py")
_runner = importlib.util.module_from_spec(_spec)
sys.modules["fenn_test_runner"] = _runner
_spec.loader.exec_module(_runner)
_runner.install("/harness")
_runner.load_conftest("/repo/python/tests/conftest.py")
`);
  const runner = py.runPython("_runner");
  return { py, runner };
}

const results = { passed: 0, failed: 0 };
const failures = [];

function report(label, outcome) {
  if (outcome.ok) {
    results.passed++;
    console.log(`ok   ${label}`);
  } else {
    results.failed++;
    failures.push(label);
    console.log(`FAIL ${label}\n${outcome.error}`);
  }
}

function selected(label) {
  return filters.length === 0 || filters.some((f) => label.includes(f));
}

async function runFolder(folder, fsFolder) {
  let shared = null;
  for (const name of readdirSync(join(PYTHON_DIR, folder)).sort()) {
    if (!name.startsWith("test_") || !name.endsWith(".py")) continue;
    const path = `${fsFolder}/${name}`;
    const moduleName = name.slice(0, -3);
    let probe;
    try {
      shared ??= await interpreter();
      probe = JSON.parse(shared.runner.collect(path, moduleName));
    } catch (error) {
      report(`${folder}/${name} (collect)`, { ok: false, error: String(error) });
      shared = null;
      continue;
    }
    const tests = probe.tests.filter((t) => selected(`${folder}/${name}::${t}`));
    if (tests.length === 0) continue;
    let current = probe.fresh ? null : shared;
    for (const test of tests) {
      const label = `${folder}/${name}::${test}`;
      try {
        if (probe.fresh === "test" || current === null) current = await interpreter();
        report(label, JSON.parse(current.runner.run(path, moduleName, test)));
      } catch (error) {
        report(label, { ok: false, error: String(error?.stack ?? error) });
        current = null;
      }
    }
  }
}

await runFolder("tests", "/repo/python/tests");
await runFolder("tests_pyodide", "/repo/python/tests_pyodide");
console.log(`\n${results.passed} passed, ${results.failed} failed`);
if (failures.length) console.log(`failed:\n  ${failures.join("\n  ")}`);
if (jsonOut) writeFileSync(jsonOut, JSON.stringify(results));
process.exit(results.failed === 0 ? 0 : 1);
