import { mystParse } from 'myst-parser';
import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { compileChapter } from './chapter';
import { MAX_DIRECTIVE_DEPTH, withParseGuards } from './parse-guards';

const FILE = 'chapters/01-a.md';

/** Milliseconds one compile of `text` takes, with its diagnostics. */
function timed(text: string) {
  const start = performance.now();
  const { chapter, diagnostics } = compileChapter(text, FILE);
  return { ms: performance.now() - start, chapter, diagnostics };
}

/** `depth` notes, each inside the one before, in colon or backtick fences (outer fences longer). */
function nestedNotes(depth: number, marker: ':' | '`'): string {
  const lines: string[] = [];
  for (let i = 0; i < depth; i++) lines.push(`${marker.repeat(depth + 3 - i)}{note}`, `level ${i + 1}`);
  for (let i = depth - 1; i >= 0; i--) lines.push(marker.repeat(depth + 3 - i));
  return lines.join('\n');
}

function tableOf(rows: number, columns: number): string {
  const row = `|${' a |'.repeat(columns)}`;
  return [row, `|${'---|'.repeat(columns)}`, ...Array.from({ length: rows }, () => row)].join('\n');
}

function countNodes(node: ContentNode, type: string): number {
  return (node.type === type ? 1 : 0) + (node.children ?? []).reduce((n, child) => n + countNodes(child, type), 0);
}

// The deadlines are for hangs: each hostile chapter is measured beside a plain one of about
// the same size in the same run, and may take a few times as long, never minutes.
const HANG_MS = 600_000;
const bounded = (hostileMs: number, anchorMs: number) => expect(hostileMs).toBeLessThan(6 * anchorMs + 3000);

describe('chapter parse bounds', () => {
  it.each([
    ['colon', ':'],
    ['backtick', '`'],
  ] as const)(
    'stops directives nested 700 deep in %s fences with a diagnostic, never a stack overflow',
    (_, marker) => {
      const text = nestedNotes(700, marker);
      const anchor = timed('Plain words in a paragraph.\n\n'.repeat(text.length / 29));
      const hostile = timed(text);
      expect(hostile.diagnostics.filter((d) => d.rule === 'directive-depth')).toEqual([
        {
          severity: 'error',
          rule: 'directive-depth',
          file: FILE,
          message: `directives are nested more than ${MAX_DIRECTIVE_DEPTH} deep here; the ones deeper in are read as plain code`,
          line: 2 * MAX_DIRECTIVE_DEPTH + 1,
          fix: 'move the inner directives out, so that no directive sits inside more than a few others',
        },
      ]);
      bounded(hostile.ms, anchor.ms);
    },
    HANG_MS,
  );

  it('reads directives exactly as deep as the bound, and reports the first one past it', () => {
    expect(timed(nestedNotes(MAX_DIRECTIVE_DEPTH, ':')).diagnostics).toEqual([]);
    const deeper = timed(nestedNotes(MAX_DIRECTIVE_DEPTH + 1, ':'));
    expect(deeper.diagnostics.map((d) => [d.rule, d.line])).toEqual([['directive-depth', 2 * MAX_DIRECTIVE_DEPTH + 1]]);
    // The one past the bound stays in the chapter as code, its text kept.
    const code = JSON.stringify(deeper.chapter.children);
    expect(code).toContain(`level ${MAX_DIRECTIVE_DEPTH}`);
    expect(code).toContain(`level ${MAX_DIRECTIVE_DEPTH + 1}`);
  });

  it(
    'leaves out a 10,000 × 50 table with a diagnostic, in time like a plain chapter of its size',
    () => {
      const table = tableOf(10_000, 50);
      const anchor = timed('Plain words in a paragraph.\n\n'.repeat(table.length / 29));
      const hostile = timed(`# Data\n\n${tableOf(3, 2)}\n\n${table}\n\n${tableOf(3, 2)}\n`);
      expect(hostile.diagnostics).toEqual([
        {
          severity: 'error',
          rule: 'table-size',
          file: FILE,
          message:
            "the chapter's tables hold more than 20,000 cells in all; this table and the ones after it are left out",
          line: 9,
          fix: 'split the data over several chapters, or keep it in a file under data/ and read it from a cell',
        },
      ]);
      // The small table before it is whole; the large one and the one after it are empty.
      const root = { type: 'root', children: hostile.chapter.children } as ContentNode;
      expect(countNodes(root, 'table')).toBe(3);
      expect(countNodes(root, 'tableCell')).toBe(8);
      bounded(hostile.ms, anchor.ms);
    },
    HANG_MS,
  );

  it(
    'splits the text into lines once, not once per directive',
    () => {
      // Many directives beside many lines: the parser's spacing check used to split every line
      // of the chapter again for each directive.
      const notes = ':::{note}\nx\n:::\n\n'.repeat(1000);
      const code = '```\n' + 'a\n'.repeat(100_000) + '```\n';
      const apart = timed(notes).ms + timed(code).ms;
      const together = timed(notes + code);
      expect(together.diagnostics).toEqual([]);
      expect(together.ms).toBeLessThan(3 * apart + 2000);
    },
    HANG_MS,
  );

  it.each([
    ['brackets', '['.repeat(150_000)],
    ['brackets after a web address', 'https://example.org/' + 'a['.repeat(75_000)],
    ['at signs in brackets', '[@'.repeat(75_000)],
    ['a long host name', 'a.'.repeat(37_500) + '['.repeat(75_000)],
  ])(
    'reads 150,000 characters of %s in time like brackets between spaces',
    (_, text) => {
      // Brackets each after a space skip the web-address check, so they were never slow.
      const anchor = timed('[ '.repeat(text.length / 2));
      const hostile = timed(text);
      expect(hostile.diagnostics).toEqual([]);
      bounded(hostile.ms, anchor.ms);
    },
    HANG_MS,
  );
});

describe('the citation rule', () => {
  // The parser's own rule is the reference: the same text must give the same tree.
  it.each([
    '[@knuth]',
    'As shown [see @knuth, p. 3; -@lamport] before.',
    '@knuth says so.',
    '(@knuth[p. 3]) and @{braced.key} too.',
    'Mail me@example.org or a@b today.',
    'Profiles: https://example.org/@user and www.example.org/@user.',
    'Short: hackmd.io/@user, foo.co.uk/@path, a.b/@c and x.y@z.',
    'An autolink <https://example.org>@after.',
    'A link [text](https://example.org) and [@a](b) and [@a][b] and [see @a]: after.',
    '[not a citation] and [@bad;] and [x @y; @z w].',
    '*[@emph]* `[@code]` and [[@nested]].',
  ])('reads %j as the parser does', (text) => {
    const reference = mystParse(text);
    const ours = withParseGuards(() => mystParse(text));
    expect(ours.hits).toEqual([]);
    expect(ours.result).toEqual(reference);
  });
});
