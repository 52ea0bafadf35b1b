#!/usr/bin/env node
// Compiles a book source folder (book.yml, graph.yml, chapters/*.md, graders/, data/,
// assets/) into the package layout, for tools/pack-fenn.mjs to pack:
//
//   node tools/compile-book.mjs <book source folder> <output folder> [--no-python]
//
// The explores' Python models are run once at their starting values, in Python in worker
// threads, and the values kept in the book; --no-python leaves them for the reader to work out.
// Every finding goes to stderr, one per line. With an error nothing is written and the
// exit code is 1. Runs with plain node: esbuild bundles the compiler's TypeScript, whose
// packages Node then loads from web/node_modules.
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { runBundled } from "./run-bundled.mjs";

// The bundle cannot find the Python worker's folder from its own place, so it is told.
process.env.FENN_RUNTIME_DIR ??= join(dirname(fileURLToPath(import.meta.url)), "..", "web", "runtime");

await runBundled("source/build-book.ts", "compile-book", process.argv.slice(2));
