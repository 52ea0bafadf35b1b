import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';

const CHAPTER = SOUND_BOOK['chapters/01-speed.md'];
const BOOK = SOUND_BOOK['book.yml'].replace('required: [math@1]', 'required: [math@1, views@1]');
const RUNS = 'pupil,time\nAda,14.2\nBen,15.1\n';

/** An exercise after the sound chapter (its header on line 60) whose answer reads a data column. */
const exercise = (vars: string, expect: string) =>
  `${CHAPTER}\n::::{exercise} sprint\n:concepts: speed\n${vars}\nWhat is the mean time?\n\n:::{answer} number\n:id: t\n:expect: ${expect}\n:::\n\n:::{solution}\nAdd the times and divide.\n:::\n::::\n`;

/** An explore after the sound chapter (its header on line 60). */
const explore = (options: string) => `${CHAPTER}\n::::{explore} runs\n${options}\n\nWatch the figure.\n::::\n`;

async function findings(chapter: string, data: Record<string, string> = {}) {
  const files = Object.fromEntries(Object.entries(data).map(([name, text]) => [`data/${name}`, text]));
  const result = await checkFolder({ 'book.yml': BOOK, 'chapters/01-speed.md': chapter, ...files });
  return result.diagnostics
    .filter((d) => d.rule.startsWith('data-'))
    .map((d) => [d.rule, d.severity, d.line, d.message, d.fix]);
}

describe('the data-file rule', () => {
  it.each([
    [
      'a file the book does not have',
      exercise('', 'mean(data("runs.csv", "time"))'),
      {},
      [
        [
          'data-file',
          'error',
          67,
          ':expect: of answer "t": data: the book has no file data/runs.csv',
          "put the CSV file in the book's data/ folder (the book has no data/ files yet)",
        ],
      ],
    ],
    [
      'a file without a header line',
      exercise('', 'mean(data("runs.csv", "time"))'),
      { 'runs.csv': '\n' },
      [
        [
          'data-file',
          'error',
          67,
          ':expect: of answer "t": data: data/runs.csv has no header line',
          'start the file with a line naming the columns, e.g. x,y',
        ],
      ],
    ],
    [
      'a column the file does not have',
      exercise('', 'mean(data("runs.csv", "seconds"))'),
      { 'runs.csv': RUNS },
      [
        [
          'data-column',
          'error',
          67,
          ':expect: of answer "t": data: data/runs.csv has no column "seconds"',
          'use one of its columns: pupil, time',
        ],
      ],
    ],
    [
      'a column named through a var, missing in some variants',
      exercise(':vars: col = choose("time", "place")\n:variants: 4', 'mean(data("runs.csv", col))'),
      { 'runs.csv': RUNS },
      [
        [
          'data-column',
          'error',
          68,
          // Variants 0, 2 and 3 draw "place": one finding names them all, with the first one's values.
          ':expect: of answer "t": in variants 0, 2, 3 (col = place): data: data/runs.csv has no column "place"',
          'use one of its columns: pupil, time',
        ],
      ],
    ],
    [
      'a file an explore names through a parameter: read at the defaults, with a note that it is computed',
      explore(
        ':params: v = 4 in 1..8\n:model: f = if(v > 3, "fast.csv", "runs.csv")\n:view: plane(0..10, 0..10)\n:readout: mean(data(f, "time"))',
      ),
      { 'runs.csv': RUNS },
      [
        [
          'data-file',
          'error',
          64,
          ':readout: mean(data(f, "time")): at the parameters\' defaults: data: the book has no file data/fast.csv',
          "put the CSV file in the book's data/ folder, or use one of: runs.csv",
        ],
        [
          'data-computed',
          'note',
          64,
          ':readout: mean(data(f, "time")): data(f, "time") names its file or column through v, which the learner changes, so fenn check read it at the parameters\' defaults only; another value is read when the learner reaches it, and a file or column data/ does not have then gives no value',
          'if every value should name a file and column the book has, write them as quoted text and choose between the columns with if(...), so each is read here',
        ],
      ],
    ],
  ])('%s', async (_, chapter, data, expected) => {
    expect(await findings(chapter, data)).toEqual(expected);
  });

  it('passes calls that read, written out or computed, and leaves a data file alone that nothing reads', async () => {
    expect(await findings(exercise('', 'mean(data("runs.csv", "time"))'), { 'runs.csv': RUNS })).toEqual([]);
    expect(
      await findings(exercise(':vars: col = choose("time", "time")\n:variants: 2', 'mean(data("runs.csv", col))'), {
        'runs.csv': RUNS,
      }),
    ).toEqual([]);
    expect(
      await findings(
        explore(':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n:readout: v * mean(data("runs.csv", "time"))'),
        {
          'runs.csv': RUNS,
          'other.csv': 'a\n1\n',
        },
      ),
    ).toEqual([]);
  });
});
