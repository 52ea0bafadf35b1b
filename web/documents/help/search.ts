// Finding in the help: every word of the query must occur in a section (or a part with its
// section's head), after folding accents, case, curly quotes and white space away.
import type { Block, HelpDocument, HelpPart, HelpSection } from './parse';

/** A text folded for matching: NFKD without combining marks, lower case, straight quotes, single spaces. */
export function foldText(text: string): string {
  return text
    .normalize('NFKD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/[\u2018\u2019]/g, "'")
    .replace(/[\u201c\u201d]/g, '"')
    .replace(/\s+/g, ' ')
    .trim();
}

/** The words of a query: folded, split at spaces, quote marks stripped from their ends. */
export function queryWords(query: string): string[] {
  return foldText(query)
    .split(' ')
    .map((w) => w.replace(/^["']+|["']+$/g, ''))
    .filter((w) => w !== '');
}

/** The plain text of blocks: paragraphs and list items joined with spaces. */
export function blocksText(blocks: readonly Block[]): string {
  const texts: string[] = [];
  for (const block of blocks) {
    const runs = block.kind === 'paragraph' ? [block.pieces] : block.items;
    for (const pieces of runs) texts.push(pieces.map((p) => p.text).join(''));
  }
  return texts.join(' ');
}

/** What a search shows: each matching section's id with the ids of the parts it shows. */
export type HelpMatch = ReadonlyMap<string, readonly string[]>;

const head = (s: HelpSection) => [s.title, ...s.keywords].join(' ');
const partText = (p: HelpPart) => [p.title, ...p.keywords, blocksText(p.blocks)].join(' ');

/** The sections and parts a query shows; every one when the query has no words. */
export function searchHelp(doc: HelpDocument, query: string): HelpMatch {
  const words = queryWords(query);
  const shown = new Map<string, readonly string[]>();
  const all = (s: HelpSection) => s.parts.map((p) => p.id);
  const hasAll = (text: string) => {
    const folded = foldText(text);
    return words.every((w) => folded.includes(w));
  };
  for (const section of doc.sections) {
    if (words.length === 0) {
      shown.set(section.id, all(section));
      continue;
    }
    const whole = [head(section), blocksText(section.blocks), ...section.parts.map(partText)].join(' ');
    if (!hasAll(whole)) continue;
    const parts = section.parts.filter((p) => hasAll(head(section) + ' ' + partText(p))).map((p) => p.id);
    shown.set(section.id, parts.length ? parts : all(section));
  }
  return shown;
}
