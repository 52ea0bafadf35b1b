// Saves the page still owes: learner work waiting on a debounce timer. The desktop program asks
// the page to make them before it closes the window (a closing window may never see
// `pagehide`), and the page makes them itself when it is hidden for good.

/** One owed save: makes it now and settles when it is written (or failed). */
export type PendingSave = () => Promise<unknown> | void;

/** The saves of one page. */
export class PendingSaves {
  private readonly saves = new Set<PendingSave>();

  /** Registers a save to make on close; the returned function takes it off again. */
  add(save: PendingSave): () => void {
    this.saves.add(save);
    return () => this.saves.delete(save);
  }

  /** Makes every owed save at once and settles when all have settled; a failure does not stop the others. */
  async flush(): Promise<number> {
    const running = [...this.saves].map((save) => {
      try {
        return Promise.resolve(save());
      } catch (e) {
        return Promise.reject(e);
      }
    });
    const settled = await Promise.allSettled(running);
    return settled.length;
  }
}

/** The page's one list of owed saves. */
export const PAGE_SAVES = new PendingSaves();

/** The name under which the program finds the page's flush. */
export const FLUSH_HOOK = '__fennwoldFlushSaves';

/** Lets the program ask the page to make its owed saves before the window closes. */
export function installFlushHook(win: Window, saves: PendingSaves = PAGE_SAVES): void {
  (win as unknown as Record<string, unknown>)[FLUSH_HOOK] = () => saves.flush();
}
