// Boots Pyodide under Node the way a Python worker does: the library under /fenn/lib
// (read-only), /book as the working folder, the search path starting at /fenn/lib.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, relative, sep } from "node:path";
import { fileURLToPath } from "node:url";

export const PYTHON_DIR = dirname(dirname(fileURLToPath(import.meta.url)));
export const REPO_DIR = dirname(PYTHON_DIR);
const PYODIDE_DIR = join(REPO_DIR, "web", "node_modules", "pyodide");

/** The library files the worker writes, by their path under /fenn/lib. */
export function libraryFiles() {
  const files = { "turtle.py": readFileSync(join(PYTHON_DIR, "turtle.py"), "utf8") };
  for (const folder of ["_fenn_runtime", "fenn"]) {
    for (const path of walk(join(PYTHON_DIR, folder))) {
      if (path.endsWith(".py")) files[relative(PYTHON_DIR, path).split(sep).join("/")] = readFileSync(path, "utf8");
    }
  }
  return files;
}

export function* walk(folder) {
  for (const name of readdirSync(folder).sort()) {
    if (name === "__pycache__") continue;
    const path = join(folder, name);
    if (statSync(path).isDirectory()) yield* walk(path);
    else yield path;
  }
}

function writeTree(FS, root, files, fileMode, folderMode) {
  const folders = new Set();
  for (const [path, text] of Object.entries(files)) {
    const parts = path.split("/");
    let folder = root;
    for (const part of parts.slice(0, -1)) {
      folder = `${folder}/${part}`;
      if (!FS.analyzePath(folder).exists) FS.mkdirTree(folder);
      folders.add(folder);
    }
    FS.writeFile(`${root}/${path}`, text);
    if (fileMode !== undefined) FS.chmod(`${root}/${path}`, fileMode);
  }
  if (folderMode !== undefined) {
    for (const folder of [...folders].sort((a, b) => b.length - a.length)) FS.chmod(folder, folderMode);
    FS.chmod(root, folderMode);
  }
}

/** Loads a fresh interpreter with the library; `extra` maps absolute FS paths to texts. */
export async function bootInterpreter({ extra = {}, printed } = {}) {
  const { loadPyodide } = await import(join(PYODIDE_DIR, "pyodide.mjs"));
  const out = printed ?? { stdout: [], stderr: [] };
  const pyodide = await loadPyodide({
    indexURL: PYODIDE_DIR + "/",
    env: { PYTHONHASHSEED: "0", HOME: "/book" },
    stdout: (line) => out.stdout.push(line),
    stderr: (line) => out.stderr.push(line),
    stdin: () => null,
  });
  const FS = pyodide.FS;
  FS.mkdirTree("/fenn/lib");
  writeTree(FS, "/fenn/lib", libraryFiles(), 0o444, 0o555);
  FS.mkdirTree("/book/data");
  for (const [path, text] of Object.entries(extra)) {
    FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
    FS.writeFile(path, text);
  }
  pyodide.runPython(`
import sys, os
sys.path[:] = ["/fenn/lib"] + [p for p in sys.path if p not in ("", "/fenn/lib")]
os.chdir("/book")
`);
  return { pyodide, printed: out };
}
