// Runs the `main` of a web/ TypeScript module under plain node: esbuild bundles the module
// (its packages stay external, so Node loads them from web/node_modules), the bundle is
// imported and removed, and main's answer becomes the exit code.
import { build } from "../web/node_modules/esbuild/lib/main.js";
import { mkdirSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const web = join(dirname(fileURLToPath(import.meta.url)), "..", "web");

/** Bundles web/<entry> and runs its main(argv, write), setting the process's exit code. */
export async function runBundled(entry, name, argv) {
  const outDir = join(web, "node_modules", ".cache", `fenn-${name}`);
  mkdirSync(outDir, { recursive: true });
  const outfile = join(outDir, `${name}-${process.pid}.mjs`);
  await build({
    entryPoints: [join(web, entry)],
    bundle: true,
    platform: "node",
    format: "esm",
    target: "node20",
    packages: "external",
    outfile,
    logLevel: "warning",
  });
  const { main } = await import(pathToFileURL(outfile).href);
  rmSync(outfile, { force: true });
  process.exitCode = await main(argv, {
    out: (text) => process.stdout.write(text),
    err: (text) => process.stderr.write(text),
  });
}
