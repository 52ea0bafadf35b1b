// The review copy the opening benchmarks share (happy-dom and the real window): a generated book
// of three chapters of ten sections of nine paragraphs, and a review record of 500 threads on it.
import type { ContentNode } from '../../reader/package/content';
import type { OpenedBook } from '../../reader/package/open';
import { recordJson } from '../test-fixtures';

/** How many threads the benchmark's record holds. */
export const BENCH_THREADS = 500;
/** The benchmark book's chapter ids. */
export const BENCH_CHAPTERS = ['01-motion', '02-forces', '03-energy'];
const SECTIONS = 10;
const PARAGRAPHS = 9;

const text = (value: string): ContentNode => ({ type: 'text', value });
const paragraphText = (c: number, s: number, p: number) =>
  `Paragraph ${c}.${s}.${p} reads a little about motion: a body at rest stays at rest, and its speed is what the table shows.`;

/** A chapter of ten sections of nine paragraphs each. */
const chapter = (c: number): { file: string; children: ContentNode[] } => {
  const children: ContentNode[] = [{ type: 'heading', depth: 1, children: [text(`Chapter ${c + 1}`)] }];
  for (let s = 0; s < SECTIONS; s++) {
    children.push({ type: 'heading', depth: 2, children: [text(`Part ${c + 1}.${s + 1}`)] });
    for (let p = 0; p < PARAGRAPHS; p++) children.push({ type: 'paragraph', children: [text(paragraphText(c, s, p))] });
  }
  return { file: `chapters/${BENCH_CHAPTERS[c]}.md`, children };
};

/** The benchmark book as the reader opens it (a fresh copy each call). */
export const benchBook = (): OpenedBook =>
  ({
    book: {
      manifest: {
        id: 'first-steps',
        title: 'First Steps',
        version: '1.3',
        language: 'en',
        authors: [],
        chapters: BENCH_CHAPTERS.map((id) => ({ id, content: `content/${id}.json` })),
      },
      graph: { concepts: {} },
      chapters: BENCH_CHAPTERS.map((_, c) => chapter(c)),
      assets: {},
      graders: {},
    },
    data: {},
    missing: [],
    origin: { kind: 'dev' },
  }) as unknown as OpenedBook;

/** The text of the benchmark's record: 500 threads over the three chapters (words in a section, a section, the chapter itself; every third with a reply). */
export function benchRecordText(): string {
  const comments = Array.from({ length: BENCH_THREADS }, (_, i) => {
    const c = i % BENCH_CHAPTERS.length;
    const s = Math.floor(i / BENCH_CHAPTERS.length) % SECTIONS;
    const p = i % PARAGRAPHS;
    const section = `part-${c + 1}${s + 1}`;
    const anchor =
      i % 5 === 4 ? undefined : i % 5 === 3 ? { section } : { section, quote: paragraphText(c, s, p).slice(0, 30) };
    return {
      id: `c-${String(i + 1).padStart(4, '0')}`,
      chapter: BENCH_CHAPTERS[c],
      by: ['Ben', 'Anna', 'Olena'][i % 3],
      at: `2026-11-${String((i % 28) + 1).padStart(2, '0')}T10:00`,
      status: i % 7 === 0 ? 'addressed' : 'open',
      body: `Comment ${i + 1}: is this sentence clear enough for a first reading, or should it say more?`,
      replies:
        i % 3 === 0
          ? [{ by: 'Ben', at: '2026-12-01T09:00', body: 'Reworded.', status: 'addressed', commit: 'abc1234' }]
          : [],
      place: 'found',
      ...(anchor ? { anchor } : {}),
    };
  });
  return JSON.stringify(
    recordJson({
      chapters: BENCH_CHAPTERS.map((id, c) => ({
        id,
        title: `Chapter ${c + 1}`,
        state: 'drafted',
        sections: Array.from({ length: SECTIONS }, (_, s) => ({
          label: `part-${c + 1}${s + 1}`,
          title: `Part ${c + 1}.${s + 1}`,
          state: 'drafted',
        })),
      })),
      comments,
    }),
  );
}
