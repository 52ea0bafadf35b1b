// The anchor of the editor window's opening benchmark: the window's folder compiled whole and cold
// in the page, as `compileBook` does it, on an address that asks for it ("compile-anchor"). The
// benchmark compares the opening with it in the same run.
import { compileBook, compileInputOf } from '../source/book';
import { readBookFolder } from '../source/book-folder';
import type { SourceHost } from './source-host';

/** The measure of the anchor compile. */
export const COMPILE_ANCHOR = 'fennwold:compile-anchor';

/** Reads the folder, then compiles it in the page and measures the compile alone. */
export async function measureCompileAnchor(host: Pick<SourceHost, 'root' | 'fs'>): Promise<void> {
  const input = compileInputOf(await readBookFolder(host.root, host.fs));
  const started = performance.now();
  compileBook(input);
  performance.measure(COMPILE_ANCHOR, { start: started, end: performance.now() });
}
