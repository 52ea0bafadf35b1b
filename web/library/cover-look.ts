// The drawn cover's colour and title size, from the same table as the thumbnailer's covers.
import look from '../../quicklook/cover-look.json';

/** The drawn covers' colours, in the order the book id's hash chooses them. */
export const COVER_PALETTE: readonly string[] = look.palette;
/** The colour of a drawn cover's text. */
export const COVER_INK: string = look.ink;

const encoder = new TextEncoder();

/** The 32-bit FNV-1a hash of a text's UTF-8 bytes. */
export function fnv1a32(text: string): number {
  let hash = 0x811c9dc5;
  for (const byte of encoder.encode(text)) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return hash;
}

/** A drawn cover's colour, chosen by the book id. */
export function coverColour(bookId: string): string {
  return COVER_PALETTE[fnv1a32(bookId) % COVER_PALETTE.length];
}

/** A drawn cover's title size class by the title's length in code points. */
export function titleSizeClass(title: string): string {
  const n = [...title].length;
  const row =
    look.titleSizes.find((r) => r.upTo === null || n <= r.upTo) ?? look.titleSizes[look.titleSizes.length - 1];
  return row.class;
}
