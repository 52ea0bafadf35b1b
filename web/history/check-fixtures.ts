// Test support: a small sound book source folder that the checks pass, for tests to break
// one file of at a time.
import { type CheckResult, runChecks } from './check-runner';
import { memoryBookFs } from '../source/testing';

/** A sound book: one chapter with three exercises on one concept and the gate that certifies it. */
export const SOUND_BOOK: Readonly<Record<string, string>> = {
  'book.yml':
    'id: org.example.sound\ntitle: Sound\nversion: 1.0.0\nspec: "1.0"\nlanguage: en\nauthors: [A. Author]\n' +
    'capabilities:\n  required: [math@1]\n  optional: []\n',
  'graph.yml': 'concepts:\n  speed: { title: Speed }\n',
  'chapters/01-speed.md': [
    '# Speed',
    '',
    '::::{exercise} runner',
    ':concepts: speed',
    '',
    'A runner covers 100 m in 20 s. What is her speed?',
    '',
    ':::{answer} number',
    ':id: v',
    ':expect: 5 m/s',
    ':units: m/s',
    ':::',
    '',
    ':::{solution}',
    'Divide: $100 / 20 = 5$.',
    ':::',
    '::::',
    '',
    ':::{gate} speed-check',
    ':certifies: speed',
    ':requires: all of [walker]',
    '',
    'Solve the exercise.',
    ':::',
    '',
    '::::{exercise} walker',
    ':concepts: speed',
    ':vars: d = randint(2, 9)',
    ':variants: 4',
    '',
    'A walker covers {x}`d` m in 2 s. What is her speed?',
    '',
    ':::{answer} number',
    ':id: v',
    ':expect: d/2 * (1 m/s)',
    ':units: m/s',
    ':::',
    '',
    ':::{solution}',
    'Divide the distance by the time.',
    ':::',
    '::::',
    '',
    '::::{exercise} cyclist',
    ':concepts: speed',
    '',
    'A cyclist covers 30 m in 3 s. What is her speed?',
    '',
    ':::{answer} number',
    ':id: v',
    ':expect: 10 m/s',
    ':units: m/s',
    ':::',
    '',
    ':::{solution}',
    'Divide: $30 / 3 = 10$.',
    ':::',
    '::::',
    '',
  ].join('\n'),
};

/** Runs the checks without Python on the sound book changed by `changes` (undefined removes a file). */
export function checkFolder(
  changes: Readonly<Record<string, string | Uint8Array | undefined>> = {},
  options: { all?: boolean; packagedOnly?: boolean; only?: string[] } = {},
): Promise<CheckResult> {
  const files: Record<string, string | Uint8Array> = { ...SOUND_BOOK };
  for (const [path, text] of Object.entries(changes)) {
    if (text === undefined) delete files[path];
    else files[path] = text;
  }
  return runChecks('/book', { fs: memoryBookFs(files), python: false, git: false, ...options });
}
