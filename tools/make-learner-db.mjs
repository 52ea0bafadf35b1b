#!/usr/bin/env node
// Makes an empty learner profile database the way the program does: the learner store's own
// migrations over a SQLite file with a profile database's connection settings (WAL mode).
// Native tests use it so that what they read matches the schema the page writes.
//
//   node tools/make-learner-db.mjs <database file>
//
// Runs with plain node: esbuild bundles the store's TypeScript, better-sqlite3 comes from
// web/node_modules.
import { build } from '../web/node_modules/esbuild/lib/main.js';
import { mkdirSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [target] = process.argv.slice(2);
if (!target) {
  process.stderr.write('usage: node tools/make-learner-db.mjs <database file>\n');
  process.exit(2);
}
const web = join(dirname(fileURLToPath(import.meta.url)), '..', 'web');
const outDir = join(web, 'node_modules', '.cache', 'fenn-make-learner-db');
mkdirSync(outDir, { recursive: true });
const outfile = join(outDir, `make-learner-db-${process.pid}.mjs`);
await build({
  stdin: {
    contents: "export { openNodeSqlite } from './node-sqlite'; export { migrate } from './schema';",
    resolveDir: join(web, 'records'),
    loader: 'ts',
  },
  bundle: true,
  platform: 'node',
  format: 'esm',
  target: 'node20',
  packages: 'external',
  // The bundle lives under web/node_modules, so its bare imports resolve from there.
  outfile,
  logLevel: 'warning',
});
try {
  const { openNodeSqlite, migrate } = await import(pathToFileURL(outfile).href);
  const driver = openNodeSqlite(target);
  await migrate(driver);
  await driver.close();
} finally {
  rmSync(outfile, { force: true });
}
