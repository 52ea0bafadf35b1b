import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';

const chapter = SOUND_BOOK['chapters/01-speed.md'];
const CONCEPT_FIX = 'add "${name}: { title: ... }" under concepts: in graph.yml, or correct the name';

describe('graph and gate rules', () => {
  const cases: {
    name: string;
    changes: Record<string, string>;
    expected: [string, string, number | undefined, string][];
  }[] = [
    {
      name: 'a cycle of two concepts, once',
      changes: {
        'graph.yml':
          'concepts:\n  speed: { title: Speed }\n  a: { title: A, requires: [b] }\n  b: { title: B, requires: [a] }\n',
      },
      expected: [
        [
          'concept-uncertified',
          'graph.yml',
          3,
          expect.stringContaining('concept "a" is not certified by any gate') as unknown as string,
        ],
        ['graph-cycle', 'graph.yml', 4, 'the concept graph has a cycle: a requires b requires a'],
        [
          'concept-uncertified',
          'graph.yml',
          4,
          expect.stringContaining('concept "b" is not certified by any gate') as unknown as string,
        ],
      ],
    },
    {
      name: 'an unknown prerequisite and an unknown concept of an exercise',
      changes: {
        'graph.yml': 'concepts:\n  speed: { title: Speed, requires: [time] }\n',
        'chapters/01-speed.md': chapter.replace(':concepts: speed\n\nA runner', ':concepts: speed, pace\n\nA runner'),
      },
      expected: [
        [
          'graph-unknown-prerequisite',
          'graph.yml',
          2,
          'concept "speed" requires "time", which is not a concept in graph.yml',
        ],
        ['concept-unknown', 'chapters/01-speed.md', 4, 'concept "pace" is not in graph.yml'],
      ],
    },
    {
      name: 'a gate listing a check and too few exercises',
      changes: {
        'chapters/01-speed.md': chapter
          .replace(':requires: all of [walker]', ':requires: 2 of [walker, quick]')
          .concat('\n:::{check} number\n:id: quick\n:expect: 2\n\nOne plus one?\n:::\n'),
      },
      expected: [
        [
          'gate-unknown-exercise',
          'chapters/01-speed.md',
          21,
          'requires lists "quick", which is a check, not an exercise; only exercises count toward gates',
        ],
        ['gate-too-few', 'chapters/01-speed.md', 21, 'the gate needs 2 exercises, but its list has only 1'],
      ],
    },
    {
      name: 'two gates that wait for each other never pass',
      changes: {
        'graph.yml':
          'concepts:\n  speed: { title: Speed, requires: [time] }\n  time: { title: Time }\n  pace: { title: Pace, requires: [speed] }\n',
        'chapters/01-speed.md': chapter
          .replace('::::{exercise} cyclist\n:concepts: speed', '::::{exercise} cyclist\n:concepts: time, pace')
          .concat('\n:::{gate} time-check\n:certifies: time, pace\n:requires: all of [cyclist]\n\nTimes.\n:::\n'),
      },
      expected: [
        [
          'gate-never-passes',
          'chapters/01-speed.md',
          19,
          'the gate can never pass under the locking rule (SPEC 6.3): "walker" stays locked until "time" is learned (certified only by gate "time-check", which can never pass first). Blocking concepts: "time"',
        ],
        [
          'gate-never-passes',
          'chapters/01-speed.md',
          60,
          'the gate can never pass under the locking rule (SPEC 6.3): "cyclist" stays locked until "speed" is learned (certified only by gate "speed-check", which can never pass first). Blocking concepts: "speed"',
        ],
      ],
    },
  ];
  it.each(cases)('$name', async ({ changes, expected }) => {
    const result = await checkFolder(changes);
    const found = result.diagnostics
      .filter((d) => d.rule !== 'concept-few-exercises' && d.rule !== 'gate-single-variant')
      .map((d) => [d.rule, d.file, d.line, d.message]);
    expect(found).toEqual(expected);
  });

  it('fixes an unknown concept by naming it', async () => {
    const result = await checkFolder({
      'chapters/01-speed.md': chapter.replace(':certifies: speed', ':certifies: speed, pace'),
    });
    const unknown = result.diagnostics.find((d) => d.rule === 'concept-unknown');
    expect(unknown?.fix).toBe(CONCEPT_FIX.replace('${name}', 'pace'));
    expect(unknown?.message).toBe('gate certifies "pace", which is not a concept in graph.yml');
  });
});
