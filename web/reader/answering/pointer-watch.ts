// Whether a pointer button is held anywhere on the page, so that a field left by pressing
// elsewhere (the Check button, say) waits for the release before it shows a problem.

/** The page's pointer count and who waits for the next release. */
export interface PointerWatch {
  /** Whether any pointer button is down. */
  isDown(): boolean;
  /** Runs once, one task after the next pointer-up or pointer-cancel anywhere in the document. */
  afterRelease(run: () => void): () => void;
}

const WATCHES = new WeakMap<Document, PointerWatch>();

/** The pointer watch of a document, installed on first use. */
export function pointerWatch(doc: Document): PointerWatch {
  const known = WATCHES.get(doc);
  if (known) return known;
  let down = 0;
  const waiting = new Set<() => void>();
  const release = () => {
    setTimeout(() => {
      down = Math.max(0, down - 1);
      const now = [...waiting];
      waiting.clear();
      for (const run of now) run();
    }, 0);
  };
  doc.addEventListener('pointerdown', () => (down += 1), true);
  doc.addEventListener('pointerup', release, true);
  doc.addEventListener('pointercancel', release, true);
  doc.defaultView?.addEventListener('blur', () => (down = 0));
  const watch: PointerWatch = {
    isDown: () => down > 0,
    afterRelease(run) {
      waiting.add(run);
      return () => waiting.delete(run);
    },
  };
  WATCHES.set(doc, watch);
  return watch;
}
