import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { ContentNode } from '../package/content';
import { conceptPlaces } from './concept-places';
import { gateFacts, type GateFactsSource } from './gate-facts';
import { buildOutlines } from './outlines';

const heading = (depth: number, value: string): ContentNode => ({
  type: 'heading',
  depth,
  children: [{ type: 'text', value }],
});
const chapters = [
  {
    file: 'c/one.md',
    children: [heading(1, 'Speed'), heading(2, 'Units'), { type: 'fenn:exercise', id: 'e1', enumerator: '1.1' }],
  },
  { file: 'c/two.md', children: [heading(1, 'Motion'), { type: 'fenn:exercise', id: 'e2', concepts: ['motion'] }] },
];
const outlines = buildOutlines(chapters, ['review', 'progress'], undefined, undefined, 1);
const concepts = {
  units: { title: 'Units', section: 'units' },
  motion: { title: 'Motion' },
  loose: { title: 'Loose' },
  opened: { title: 'Opened', requires: ['units'] },
  shut: { title: 'Shut', requires: ['units'] },
};
const href = (o: { slug: string }, anchor?: string) => `#/${o.slug}${anchor ? `/${anchor}` : ''}`;

const source = (gate: Partial<GateFactsSource['gate']>): GateFactsSource => ({
  gate: { chapter: 'c/one.md', passed: false, certifies: [{ id: 'units' }], missed: [], ...gate },
  blocks: {
    exercises: new Map(
      chapters.flatMap((c) => c.children.filter((n) => n.type === 'fenn:exercise').map((n) => [String(n.id), n])),
    ),
    chapterOf: new Map([
      ['e1', 'c/one.md'],
      ['e2', 'c/two.md'],
    ]),
  },
  concepts,
  stateOf: (id) => (id === 'shut' ? 'locked' : 'open'),
  places: { sections: conceptPlaces(outlines, { concepts }), href, outlines },
  now: 5,
  words: DEFAULT_WORDS,
});

describe('gate facts', () => {
  it('numbers and links exercises by their chapter', () => {
    const facts = gateFacts(source({}));
    expect(facts.exercise('e1')).toEqual({ chapter: 'c/one.md', number: '1.1' });
    expect(facts.exercise('e2')).toEqual({ chapter: 'c/two.md' });
    expect(facts.exercise('nope')).toBeUndefined();
    expect(facts.exerciseHref('e2')).toBe('#/two/exercise-e2');
  });

  it('names the concepts a pass opened, leaving out those still locked, and none before the pass', () => {
    expect(gateFacts(source({ passed: true })).nowOpen).toEqual(['Opened']);
    expect(gateFacts(source({})).nowOpen).toEqual([]);
  });

  it('points each missed concept at the section that teaches it, naming another chapter', () => {
    const missed = [
      { id: 'units', title: 'Units' },
      { id: 'motion', title: 'Motion' },
      { id: 'loose', title: 'Loose' },
    ];
    expect(gateFacts(source({ missed })).reread).toEqual([
      { concept: 'Units', title: 'Units', href: '#/one/units' },
      { concept: 'Motion', title: 'Chapter 2', href: '#/two', otherChapter: 'Chapter 2' },
    ]);
  });
});
