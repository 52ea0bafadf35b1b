import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { EditorialRefusal, SourceConflict } from '../history/editorial-errors';
import { nodeBookFs } from '../source/node-book-fs';
import { type OperationContext, textStamp } from './editor-model';
import { addLabel, checkLabel, commonPrefix, labelWords, planLabel } from './section-labels';
import { cliGitOps } from './testing-git';

const SAMPLE = join(__dirname, '..', '..', 'samples', 'first-steps');
const FILE = 'chapters/01-geometry.md';
// Line 1 is the chapter's label; the unlabelled ## headings stand at lines 9, 13 and 17.
const GEOMETRY = [
  '(geo-lines)=',
  '# Lines and circles',
  '',
  '(geo-angles)=',
  '## Angles',
  '',
  'Two lines meet.',
  '',
  '## The Area of a Circle',
  '',
  'Pi times the radius squared.',
  '',
  '## Площа круга',
  '',
  'The same in Ukrainian.',
  'A line just above the heading.',
  '## Radius',
  '',
  'Half the diameter.',
  '',
].join('\n');

let root: string;
let dir: string;
let siblings: string[];
let context: OperationContext;

/** A sibling edition beside the book: its book.yml names the same id, its chapter its own labels. */
function edition(name: string, chapter: string, lock?: Record<string, string>) {
  const folder = join(root, name);
  mkdirSync(join(folder, 'chapters'), { recursive: true });
  writeFileSync(join(folder, 'book.yml'), 'id: "org.fennwold.first-steps" # the same book\ntitle: X\n');
  writeFileSync(join(folder, FILE), chapter);
  if (lock) writeFileSync(join(folder, 'fenn.lock'), JSON.stringify({ format: 'fenn.lock', ids: lock }));
  siblings.push(folder);
}

beforeEach(() => {
  root = mkdtempSync(join(tmpdir(), 'fenn-labels-'));
  dir = join(root, 'en');
  cpSync(SAMPLE, dir, { recursive: true });
  rmSync(join(dir, 'chapters'), { recursive: true });
  mkdirSync(join(dir, 'chapters'));
  writeFileSync(join(dir, FILE), GEOMETRY);
  siblings = [];
  context = {
    dir,
    git: cliGitOps(),
    fs: nodeBookFs(dir),
    siblings: async () => siblings.map((s) => nodeBookFs(s)),
  };
});
afterEach(() => rmSync(root, { recursive: true, force: true }));

describe('words and prefixes of labels', () => {
  it.each([
    ['The Area of a Circle', 'area-circle'],
    ['Площа круга', 'ploshcha-kruha'],
    ['Café au lait: première tasse', 'cafe-au-lait'],
    ['What is it?', 'what-is-it'],
    ['!!!', ''],
  ])('%j gives %j', (title, words) => {
    expect(labelWords(title, 3)).toBe(words);
  });

  it.each([
    [['geo-a', 'geo-b', 'num-c', 'x'], 'geo'],
    [['geo-a', 'num-b', 'alg-c'], undefined],
    [['num-a', 'geo-b'], 'num'],
    [[], undefined],
  ])('the common prefix of %j is %j', (names, prefix) => {
    expect(commonPrefix(names)).toBe(prefix);
  });
});

describe('planning a label', () => {
  it("makes one from the heading with the book's prefix, numbered when it is taken", async () => {
    expect(await planLabel(context, '01-geometry', 9)).toEqual({
      chapter: '01-geometry',
      file: FILE,
      line: 9,
      title: 'The Area of a Circle',
      editions: [],
      proposal: 'geo-area-circle',
      from: 'heading',
      prefix: 'geo',
    });
    writeFileSync(join(dir, FILE), GEOMETRY.replace('Pi times', '(geo-area-circle)=\n### Formula\n\nPi times'));
    expect((await planLabel(context, '01-geometry', 9)).proposal).toBe('geo-area-circle-2');
    // Three lines further down now.
    expect((await planLabel(context, '01-geometry', 16)).proposal).toBe('geo-ploshcha-kruha');
  });

  it("takes a sibling edition's label of the same section, unless it has a problem here", async () => {
    const uk = GEOMETRY.replace('## The Area of a Circle', '(geo-circle-area)=\n## Площа круга');
    edition('uk', uk);
    const plan = await planLabel(context, 'chapters/01-geometry.md', 9);
    expect(plan).toMatchObject({ editions: ['uk'], proposal: 'geo-circle-area', from: 'edition', edition: 'uk' });
    // The same label already used in this book: the heading's proposal instead.
    writeFileSync(join(dir, FILE), GEOMETRY.replace('Two lines meet.', '(geo-circle-area)=\n### Formula'));
    expect(await planLabel(context, '01-geometry', 10)).toMatchObject({ from: 'heading', proposal: 'geo-area-circle' });
  });

  it('refuses a line that is not an unlabelled ## heading, and a chapter with no file', async () => {
    for (const [chapter, line, message, kind] of [
      ['01-geometry', 5, `line 5 of ${FILE} is not the heading of a ## section without a label`, 'state'],
      ['01-geometry', 10, `line 10 of ${FILE} is not the heading of a ## section without a label`, 'state'],
      ['09-none', 1, 'the book has no chapter file for 09-none', 'request'],
    ] as const) {
      const error = await planLabel(context, chapter, line).catch((e: unknown) => e);
      expect(error).toBeInstanceOf(EditorialRefusal);
      expect([(error as EditorialRefusal).message, (error as EditorialRefusal).kind]).toEqual([message, kind]);
    }
  });
});

describe('checking a label', () => {
  it.each([
    ['Geo-Area', 'a label is lowercase letters, digits and hyphens, starting with a letter, such as num-facts'],
    ['geo--area', 'a label is lowercase letters, digits and hyphens, starting with a letter, such as num-facts'],
    ['2-area', 'a label is lowercase letters, digits and hyphens, starting with a letter, such as num-facts'],
    ['geo-angles', 'geo-angles is already a label in 01-geometry'],
    ['num-facts', "num-facts is the id of an answer in this book's fenn.lock, and ids are never reused"],
    ['old-gate', "old-gate is a retired gate id in this book's fenn.lock, and ids are never reused"],
    ['uk-only', "uk-only is the id of a check in the uk edition's fenn.lock, and ids are never reused"],
    ['geo-moved', `the uk edition has geo-moved on another section of ${FILE}`],
    ['geo-elsewhere', 'the uk edition has geo-elsewhere in chapters/02-more.md'],
  ])('%j: %s', async (label, problem) => {
    writeFileSync(
      join(dir, 'fenn.lock'),
      JSON.stringify({
        format: 'fenn.lock',
        ids: { 'num-facts': 'answer', 'old-gate': 'retired:gate', 'a-concept': 'concept' },
      }),
    );
    edition('uk', GEOMETRY.replace('## Radius', '(geo-moved)=\n## Radius'), { 'uk-only': 'check' });
    writeFileSync(join(siblings[0], 'chapters', '02-more.md'), '# More\n\n(geo-elsewhere)=\n## Else\n');
    expect(await checkLabel(context, '01-geometry', 9, label)).toEqual({ problem });
  });

  it('accepts a new label, naming the concept it is the section of, and a concept id from the lock', async () => {
    writeFileSync(join(dir, 'fenn.lock'), JSON.stringify({ format: 'fenn.lock', ids: { 'average-speed': 'concept' } }));
    expect(await checkLabel(context, '01-geometry', 9, ' geo-area-circle ')).toEqual({});
    expect(await checkLabel(context, '01-geometry', 9, 'average-speed')).toEqual({ concept: 'average-speed' });
  });

  it('reads a broken lock and editions that cannot be listed as none', async () => {
    writeFileSync(join(dir, 'fenn.lock'), '{ not json');
    context = { ...context, siblings: () => Promise.reject(new Error('no folder')) };
    expect(await checkLabel(context, '01-geometry', 9, 'num-facts')).toEqual({});
  });
});

describe('adding a label', () => {
  it.each([
    ['at line 1', '## First\n\nBody.\n', 1, '(first-words)=\n## First\n\nBody.\n', 1],
    [
      'after a line of text',
      GEOMETRY,
      17,
      GEOMETRY.replace('heading.\n## Radius', 'heading.\n\n(first-words)=\n## Radius'),
      18,
    ],
    ['after a blank line', GEOMETRY, 9, GEOMETRY.replace('\n## The Area', '\n(first-words)=\n## The Area'), 9],
  ])('%s', async (_, text, line, expected, labelLine) => {
    writeFileSync(join(dir, FILE), text);
    const added = await addLabel(context, '01-geometry', line, 'first-words', await textStamp(text));
    const written = readFileSync(join(dir, FILE), 'utf8');
    expect(written).toBe(expected);
    expect(written.split('\n')[labelLine - 1]).toBe('(first-words)=');
    expect(added).toMatchObject({ chapter: '01-geometry', file: FILE, label: 'first-words', line: labelLine });
    expect(added.stamp).toBe(await textStamp(written));
  });

  it("says which concept's section it labelled", async () => {
    const added = await addLabel(context, '01-geometry', 9, 'average-speed');
    expect(added.message).toBe(
      'Section "The Area of a Circle" of 01-geometry is labelled average-speed, the section of concept average-speed.',
    );
    expect((await addLabel(context, '01-geometry', 18, 'geo-radius')).message).toBe(
      'Section "Radius" of 01-geometry is labelled geo-radius.',
    );
  });

  it('refuses a label with a problem and a chapter changed since its stamp, writing nothing', async () => {
    const refused = await addLabel(context, '01-geometry', 9, 'geo-angles').catch((e: unknown) => e);
    expect((refused as EditorialRefusal).message).toBe(
      'geo-angles cannot label this section: geo-angles is already a label in 01-geometry',
    );
    expect((refused as EditorialRefusal).fix).toBe('choose another label');
    const stale = await textStamp('an older text');
    const conflict = await addLabel(context, '01-geometry', 9, 'geo-area', stale).catch((e: unknown) => e);
    expect(conflict).toBeInstanceOf(SourceConflict);
    expect((conflict as SourceConflict).current?.text).toBe(GEOMETRY);
    expect(readFileSync(join(dir, FILE), 'utf8')).toBe(GEOMETRY);
  });
});
