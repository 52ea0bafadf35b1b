import { describe, expect, it } from 'vitest';
import type { Chapter, Graph } from '../package/book';
import type { ContentNode } from '../package/content';
import { conceptPlaces, exerciseSection } from './concept-places';
import { buildOutlines } from './outlines';
import { sectionGroups } from './section-groups';

const heading = (depth: number, text: string): ContentNode => ({
  type: 'heading',
  depth,
  children: [{ type: 'text', value: text }],
});
const exercise = (id: unknown, ...concepts: unknown[]): ContentNode => ({ type: 'fenn:exercise', id, concepts });
const box = (...children: ContentNode[]): ContentNode => ({ type: 'container', children });
const chapter = (file: string, ...children: ContentNode[]): Chapter => ({ file, children });

// Two numbered chapters and an unnumbered appendix, with sections of every depth and exercises
// before, between and inside them.
const CHAPTERS: Chapter[] = [
  chapter(
    'c/01-speed.md',
    heading(1, 'Speed'),
    exercise('warm', 'distance', 'ghost'),
    heading(2, 'Average speed'),
    box(exercise('avg', 'average', 'rate')),
    heading(3, 'Units'),
    exercise('units', 'units', 'time'),
    heading(4, 'An aside'),
    exercise('aside', 'aside'),
    heading(2, 'Instant speed'),
    exercise('inst', 'instant', 'later'),
  ),
  chapter(
    'c/02-motion.md',
    heading(1, 'Motion'),
    heading(2, 'Later on'),
    heading(2, 'Average speed'),
    exercise('m1', 'rate', 42),
  ),
  chapter('c/appendix.md', heading(1, 'Tables'), exercise(7, 'orphan'), exercise('tab', 'tabled')),
];

const concept = (section?: string) => (section === undefined ? { title: 'T' } : { title: 'T', section });
const GRAPH: Graph = {
  concepts: {
    distance: concept(),
    average: concept(),
    rate: concept(),
    units: concept(),
    time: concept('  UNITS '),
    aside: concept(),
    instant: concept('no-such-heading'),
    // Practised in chapter 1 but taught in chapter 2, where the author points.
    later: concept('Later-On'),
    // The second "Average speed" heading is chapter 2's "average-speed"; the first entry wins.
    shared: concept('average-speed'),
    chapterStart: concept('motion'),
    orphan: concept(),
    tabled: concept(),
    untaught: concept(),
  },
};

const OUTLINES = buildOutlines(CHAPTERS, [], ['appendix'], undefined, 1);
const PLACES = conceptPlaces(OUTLINES, GRAPH);

describe('concept places', () => {
  it.each([
    // concept, chapter file, number, anchor, title, source
    ['distance', 'c/01-speed.md', 1, undefined, 'Speed', 'exercise'],
    ['average', 'c/01-speed.md', 1, 'average-speed', 'Average speed', 'exercise'],
    ['rate', 'c/01-speed.md', 1, 'average-speed', 'Average speed', 'exercise'],
    ['units', 'c/01-speed.md', 1, 'units', 'Units', 'exercise'],
    ['time', 'c/01-speed.md', 1, 'units', 'Units', 'author'],
    ['aside', 'c/01-speed.md', 1, 'an-aside', 'Speed', 'exercise'],
    ['instant', 'c/01-speed.md', 1, 'instant-speed', 'Instant speed', 'exercise'],
    ['later', 'c/02-motion.md', 2, 'later-on', 'Later on', 'author'],
    ['shared', 'c/01-speed.md', 1, 'average-speed', 'Average speed', 'author'],
    ['chapterStart', 'c/02-motion.md', 2, undefined, 'Motion', 'author'],
    ['tabled', 'c/appendix.md', undefined, undefined, 'Tables', 'exercise'],
  ] as const)('%s', (id, file, number, anchor, title, source) => {
    const place = PLACES.get(id);
    expect(place?.outline.chapter.file).toBe(file);
    expect({ number: place?.number, anchor: place?.anchor, title: place?.title, source: place?.source }).toEqual({
      number,
      anchor,
      title,
      source,
    });
  });

  it('places only concepts of the graph, practised by an exercise with an id, or pointed at a heading that exists', () => {
    expect([...PLACES.keys()].sort()).toEqual(
      [
        'aside',
        'average',
        'chapterStart',
        'distance',
        'instant',
        'later',
        'rate',
        'shared',
        'tabled',
        'time',
        'units',
      ].sort(),
    );
    expect(PLACES.has('ghost')).toBe(false);
    expect(PLACES.has('orphan')).toBe(false);
    expect(PLACES.has('untaught')).toBe(false);
  });

  it('anchors at headings whose ids come from the chapter, not from the title text', () => {
    const labelled = chapter(
      'c/x.md',
      heading(1, 'X'),
      { type: 'mystTarget', label: 'Speed-Intro' },
      heading(2, 'Intro'),
      exercise('e', 'a'),
    );
    const outlines = buildOutlines([labelled], [], undefined, undefined, 1);
    const places = conceptPlaces(outlines, { concepts: { a: concept(), b: concept('speed-intro') } });
    expect(places.get('a')).toMatchObject({ anchor: 'Speed-Intro', title: 'Intro', source: 'exercise' });
    expect(places.get('b')).toMatchObject({ anchor: 'Speed-Intro', title: 'Intro', source: 'author' });
  });

  it('is empty for a book without chapters', () => {
    expect(conceptPlaces([], GRAPH).size).toBe(0);
  });
});

describe('the section that holds an exercise', () => {
  it.each([
    // chapter index, exercise id, anchor, title
    [0, 'warm', undefined, 'Speed'],
    [0, 'avg', 'average-speed', 'Average speed'],
    [0, 'units', 'units', 'Units'],
    [0, 'inst', 'instant-speed', 'Instant speed'],
    [1, 'm1', 'average-speed', 'Average speed'],
  ] as const)('%s: %s', (index, id, anchor, title) => {
    expect(exerciseSection(OUTLINES[index], id)).toMatchObject({ outline: OUTLINES[index], anchor, title });
  });

  it('is nothing for an exercise the chapter does not hold', () => {
    expect(exerciseSection(OUTLINES[1], 'warm')).toBeUndefined();
  });
});

describe('section groups', () => {
  const groups = sectionGroups([
    ...CHAPTERS,
    chapter(
      'c/nested.md',
      exercise('outer', { type: 'fenn:exercise', id: 'inner' }),
      box(box(exercise('deep'))),
      exercise('avg'),
    ),
  ]);

  it.each([
    ['warm', ['warm']],
    ['avg', ['avg', 'units', 'aside']],
    ['units', ['avg', 'units', 'aside']],
    ['aside', ['avg', 'units', 'aside']],
    ['inst', ['inst']],
    ['m1', ['m1']],
    ['tab', ['tab']],
    ['outer', ['outer', 'deep']],
    ['deep', ['outer', 'deep']],
  ])('%s', (id, group) => {
    expect(groups.get(id)).toEqual(group);
  });

  it('maps every exercise of a group to the same list, and leaves out exercises inside exercises and without an id', () => {
    expect(groups.get('avg')).toBe(groups.get('aside'));
    expect(Object.isFrozen(groups.get('avg'))).toBe(true);
    expect(groups.has('inner')).toBe(false);
    expect([...groups.keys()]).not.toContain(7);
  });

  it('does not let a group run on into the next chapter', () => {
    const two = sectionGroups([chapter('a.md', exercise('a1')), chapter('b.md', exercise('b1'))]);
    expect(two.get('a1')).toEqual(['a1']);
    expect(two.get('b1')).toEqual(['b1']);
  });
});
