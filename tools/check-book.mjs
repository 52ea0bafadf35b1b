#!/usr/bin/env node
// Runs the source checks on a book source folder and prints every finding with its file,
// line, rule, message and fix, then a summary line:
//
//   node tools/check-book.mjs <book source folder> [--no-python] [--no-self-tests] [--all] [--packaged-only] [--json]
//
// The exit code is 1 when any finding is an error, 2 for a bad command line or a folder
// that cannot be read, else 0.
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { runBundled } from "./run-bundled.mjs";

// The bundled checks run Python in worker threads built from web/runtime; a bundle cannot find
// that folder from its own place, so it is told.
process.env.FENN_RUNTIME_DIR ??= join(dirname(fileURLToPath(import.meta.url)), "..", "web", "runtime");

await runBundled("history/check-book.ts", "check-book", process.argv.slice(2));
