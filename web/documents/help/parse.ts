// The help document's text format: one "# " title, "## " sections with "### " parts, keyword
// lines "% keywords: …", paragraphs and "- " lists, with `key` and **strong** inline.

/** A piece of inline text: plain, a keyboard key, or strong. */
export interface Inline {
  readonly kind: 'text' | 'key' | 'strong';
  readonly text: string;
}

/** A paragraph (its pieces) or a list (its items' pieces). */
export type Block =
  | { readonly kind: 'paragraph'; readonly pieces: readonly Inline[] }
  | { readonly kind: 'list'; readonly items: readonly (readonly Inline[])[] };

/** A part of a section. */
export interface HelpPart {
  readonly id: string;
  readonly title: string;
  readonly keywords: readonly string[];
  readonly blocks: readonly Block[];
}

/** A section with its parts. */
export interface HelpSection extends HelpPart {
  readonly parts: readonly HelpPart[];
}

/** The parsed help document. */
export interface HelpDocument {
  readonly title: string;
  readonly intro: readonly Block[];
  readonly sections: readonly HelpSection[];
}

/** The name the text goes by in messages. */
export const HELP_FILE = 'help.md';

/** The slug of a title: NFKD, lower case, runs of anything but a–z and 0–9 as "-", "section" when empty. */
export function helpSlug(title: string): string {
  const slug = title
    .normalize('NFKD')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return slug || 'section';
}

/** The inline pieces of a paragraph's or item's text. */
export function parseInline(text: string): Inline[] {
  const pieces: Inline[] = [];
  const pattern = /`([^`]+)`|\*\*(.+?)\*\*/g;
  let at = 0;
  for (const m of text.matchAll(pattern)) {
    if (m.index! > at) pieces.push({ kind: 'text', text: text.slice(at, m.index) });
    pieces.push(m[1] !== undefined ? { kind: 'key', text: m[1] } : { kind: 'strong', text: m[2] });
    at = m.index! + m[0].length;
  }
  if (at < text.length) pieces.push({ kind: 'text', text: text.slice(at) });
  return pieces;
}

interface Draft {
  title: string;
  keywords: string[];
  blocks: Block[];
  parts: Draft[];
}

/** Parses the help text; throws with the line of the first defect. */
export function parseHelp(text: string): HelpDocument {
  let title: string | undefined;
  const intro: Block[] = [];
  const sections: Draft[] = [];
  let paragraph: string[] = [];
  let list: string[] | undefined;

  const target = (): Block[] => {
    const section = sections.at(-1);
    if (!section) return intro;
    return (section.parts.at(-1) ?? section).blocks;
  };
  const endParagraph = () => {
    if (paragraph.length) target().push({ kind: 'paragraph', pieces: parseInline(paragraph.join(' ')) });
    paragraph = [];
  };
  const endList = () => {
    if (list) target().push({ kind: 'list', items: list.map(parseInline) });
    list = undefined;
  };
  // A paragraph pending when a list ends goes before the list.
  const endBlocks = () => {
    endParagraph();
    endList();
  };

  const lines = text.split(/\r?\n/);
  lines.forEach((raw, index) => {
    const n = index + 1;
    const line = raw.replace(/\s+$/u, '');
    if (line.startsWith('# ')) {
      if (title !== undefined) throw new Error(`${HELP_FILE}, line ${n}: a second title; the page has one "# " title`);
      endBlocks();
      title = line.slice(2).trim();
    } else if (line.startsWith('## ')) {
      endBlocks();
      sections.push({ title: line.slice(3).trim(), keywords: [], blocks: [], parts: [] });
    } else if (line.startsWith('### ')) {
      const section = sections.at(-1);
      if (!section) throw new Error(`${HELP_FILE}, line ${n}: a "### " part before any "## " section`);
      endBlocks();
      section.parts.push({ title: line.slice(4).trim(), keywords: [], blocks: [], parts: [] });
    } else if (line.startsWith('%')) {
      const keywords = /^% keywords:(.*)$/.exec(line);
      if (!keywords) return;
      const section = sections.at(-1);
      if (!section) throw new Error(`${HELP_FILE}, line ${n}: keywords before any section`);
      (section.parts.at(-1) ?? section).keywords.push(...keywords[1].split(/\s+/).filter(Boolean));
    } else if (line.trim() === '') {
      endBlocks();
    } else if (line.startsWith('- ')) {
      endParagraph();
      (list ??= []).push(line.slice(2).trim());
    } else if (list) {
      list[list.length - 1] += ' ' + line.trim();
    } else {
      paragraph.push(line.trim());
    }
  });
  endBlocks();
  if (title === undefined) throw new Error(`${HELP_FILE}: no "# " title`);

  // Ids in document order, a section's before its parts'; a repeated one gets "-2", "-3", ….
  const used = new Map<string, number>();
  const idFor = (t: string) => {
    const base = 'help-' + helpSlug(t);
    const count = (used.get(base) ?? 0) + 1;
    used.set(base, count);
    return count === 1 ? base : `${base}-${count}`;
  };
  return {
    title,
    intro,
    sections: sections.map((s) => {
      const id = idFor(s.title);
      return {
        id,
        title: s.title,
        keywords: s.keywords,
        blocks: s.blocks,
        parts: s.parts.map((p) => ({ id: idFor(p.title), title: p.title, keywords: p.keywords, blocks: p.blocks })),
      };
    }),
  };
}
