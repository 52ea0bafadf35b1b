// The shell's entry to the package reader, which is loaded only when a book arrives.
import type { OpenResult, Refusal } from './open';

function mark(name: string): void {
  try {
    performance.mark(name);
  } catch {
    // Marks are diagnostics only.
  }
}

function readerMissing(name: string, err: unknown): Refusal {
  const detail = err instanceof Error ? err.message : String(err);
  return { name, code: 'load', say: { key: 'refusal.readerMissing' }, detail };
}

/** Opens a package's bytes, loading the reader on demand; never throws. */
export async function openPackage(
  bytes: Uint8Array,
  name: string,
  load: () => Promise<{ readBookPackage: (bytes: Uint8Array, name: string) => Promise<OpenResult> }> = () =>
    import('./open'),
): Promise<OpenResult> {
  mark('fennwold:open-package');
  try {
    let reader;
    try {
      reader = await load();
    } catch (err) {
      return { ok: false, refusal: readerMissing(name, err) };
    }
    return await reader.readBookPackage(bytes, name);
  } finally {
    mark('fennwold:package-opened');
  }
}
