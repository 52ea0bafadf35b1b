import { build } from 'esbuild';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { expect, it } from 'vitest';

// The compiler runs in the editor's web view, so it must bundle for the browser without any
// of Node's built-in modules (the parser's markdown-it asks for punycode by that name).
it('bundles for the browser and compiles a chapter from that bundle', async () => {
  const result = await build({
    entryPoints: [join(import.meta.dirname, 'chapter.ts')],
    bundle: true,
    platform: 'browser',
    format: 'esm',
    write: false,
    logLevel: 'silent',
  });
  expect(result.errors).toEqual([]);
  const code = result.outputFiles[0].text;
  expect(code).not.toMatch(/require\("[^"]+"\)/);
  const dir = mkdtempSync(join(tmpdir(), 'fenn-bundle-'));
  try {
    const file = join(dir, 'chapter.mjs');
    writeFileSync(file, code);
    const { compileChapter } = await import(pathToFileURL(file).href);
    const compiled = compileChapter(':::{exerise} e\n:::\n', 'chapters/a.md');
    expect(compiled.diagnostics.map((d: { fix?: string }) => d.fix)).toEqual(['did you mean {exercise}?']);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}, 60_000);
