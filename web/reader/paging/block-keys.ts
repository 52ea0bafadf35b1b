// Names for a chapter's blocks that survive small edits: a block's own id, or the nearest
// earlier id with the distance from it ("s1~2"), or the distance from the chapter's start ("~3").

/** An anchor made of a base id, "~" and one to six digits. */
const RELATIVE = /^(.*)~(\d{1,6})$/;

/** Whether an id is a relative anchor (ends in "~" and one to six digits). */
export function isRelativeAnchor(id: string): boolean {
  return RELATIVE.test(id);
}

/** The key of block `index`: its id, else the nearest earlier id and the distance, else "~" and the index. */
export function blockKey(ids: readonly (string | undefined)[], index: number): string {
  const own = ids[index];
  if (own) return own;
  for (let j = index - 1; j >= 0; j--) {
    const base = ids[j];
    if (base) return `${base}~${index - j}`;
  }
  return `~${index}`;
}

/** The anchor of the page starting at block `first`; the first page has none. */
export function pageAnchor(ids: readonly (string | undefined)[], page: number, first: number): string | undefined {
  return page === 0 ? undefined : blockKey(ids, first);
}

/** The block an anchor names: an exact id, or a relative anchor whose block exists; else undefined. */
export function resolveKey(ids: readonly (string | undefined)[], anchor: string): number | undefined {
  const exact = ids.indexOf(anchor);
  if (exact >= 0) return exact;
  const m = RELATIVE.exec(anchor);
  if (!m) return undefined;
  const base = m[1] === '' ? 0 : ids.indexOf(m[1]);
  if (base < 0) return undefined;
  const at = base + Number(m[2]);
  return at < ids.length ? at : undefined;
}
