import { describe, expect, it } from 'vitest';

import { memoryBookFs } from '../source/testing';
import { ensureMergeAttributes, shortText, syncStateText, type SyncState } from './editorial-sync';

const remote = { name: 'origin', url: '/r.git', branch: 'main', upstream: 'origin/main' };

describe('syncStateText', () => {
  it.each<[SyncState, string]>([
    [{ kind: 'off', ahead: 0, behind: 0 }, 'Sync is off: versions stay on this computer.'],
    [{ kind: 'ahead', ahead: 2, behind: 0, remote }, '2 versions saved here are not on origin (origin/main) yet.'],
    [{ kind: 'behind', ahead: 0, behind: 1 }, '1 version on the remote is not here yet.'],
    [{ kind: 'unreachable', ahead: 0, behind: 0, remote }, 'origin (origin/main) could not be reached.'],
  ])('%j', (state, text) => {
    expect(syncStateText(state)).toBe(text);
  });
});

describe('ensureMergeAttributes', () => {
  it.each([
    [
      'a missing file gets the two lines',
      undefined,
      true,
      '# The editorial record merges by its own rules, the same act once (fenn merge-editorial, SPEC 19.14).\n*.yml merge=fenn-editorial\n',
    ],
    [
      'the rule with spaces around it is left alone',
      '  *.yml   merge=fenn-editorial  \n',
      false,
      '  *.yml   merge=fenn-editorial  \n',
    ],
    ['other rules get it on a new line', '*.md text\n\n\n', true, '*.md text\n*.yml merge=fenn-editorial\n'],
  ])('%s', async (_what, before, wrote, after) => {
    const fs = memoryBookFs(before === undefined ? {} : { 'editorial/.gitattributes': before });
    expect(await ensureMergeAttributes({ dir: '/book', fs })).toBe(wrote);
    expect(fs.files['editorial/.gitattributes']).toBe(after);
  });
});

describe('shortText', () => {
  it('keeps a short text whole and cuts a long one after a whole word', () => {
    expect(shortText('  a   b\nc ')).toBe('a b c');
    const long = 'The tide comes in twice a day, pulled by the moon, and sailors read the tables first.';
    const cut = shortText(long.repeat(1));
    expect(long.length).toBeGreaterThan(72);
    expect(cut.length).toBeLessThanOrEqual(72);
    expect(cut).toBe('The tide comes in twice a day, pulled by the moon, and sailors read the…');
  });
});
