#!/usr/bin/env node
// Compiles a book source folder (book.yml, graph.yml, chapters/*.md, graders/, data/,
// assets/) into the package layout, for tools/pack-fenn.mjs to pack:
//
//   node tools/compile-book.mjs <book source folder> <output folder>
//
// Every finding goes to stderr, one per line. With an error nothing is written and the
// exit code is 1. Runs with plain node: esbuild bundles the compiler's TypeScript, whose
// packages Node then loads from web/node_modules.
import { runBundled } from "./run-bundled.mjs";

await runBundled("source/build-book.ts", "compile-book", process.argv.slice(2));
