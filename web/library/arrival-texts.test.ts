import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../i18n';
import type { OpenedBook } from '../reader/package/open';
import { arrivalRefusal, asksLearner, unreadNote, updateQuestion } from './arrival-texts';

describe('update question', () => {
  it.each([
    [
      'older',
      'open',
      'An older version of Tides',
      'Keep version 2.0.0',
      'Open version 1.0.0',
      'If you open it, it takes',
    ],
    ['older', 'add', 'An older version of Tides', 'Keep version 2.0.0', 'Add version 1.0.0', 'If you add it, it takes'],
    [
      'unordered',
      'open',
      'Which version of Tides?',
      'Keep version 2.0.0',
      'Open version 1.0.0',
      'If you open the file',
    ],
    [
      'differs',
      'add',
      'This file is not the copy in your library',
      "Keep the library's copy",
      'Add this file',
      'Add it only if',
    ],
  ] as const)('%s when %sing', (kind, mode, heading, keep, take, part) => {
    const q = updateQuestion({ kind, shelfVersion: '2.0.0' }, 'Tides', 't.fenn', '1.0.0', mode, DEFAULT_WORDS);
    expect(q).toMatchObject({ kind, heading, keep, take });
    expect(q.text).toContain(part);
    expect(q.text).toContain('“t.fenn”');
    expect(q.text.endsWith('Your progress stays either way.')).toBe(true);
  });

  it('asks only for older, unordered and differing copies', () => {
    expect(
      ['new', 'same', 'newer', 'older', 'unordered', 'differs'].filter((kind) =>
        asksLearner({ kind, shelfVersion: '1' } as never),
      ),
    ).toEqual(['older', 'unordered', 'differs']);
  });
});

describe('arrival refusal', () => {
  const opened = (verification: object) =>
    ({
      book: { manifest: { id: 'tides', title: 'Tides' } },
      origin: { kind: 'package', verification },
    }) as unknown as OpenedBook;
  const keyId = (key: string) => `id(${key})`;

  it('refuses another key and says the copy is kept', () => {
    const r = arrivalRefusal(
      't.fenn',
      opened({ status: 'signed', publicKey: 'NEW' }),
      { decision: { kind: 'refuse', reason: 'other-key', rememberedKey: 'OLD' }, copy: {} as never, keyId },
      DEFAULT_WORDS,
    );
    expect(r.code).toBe('other-key');
    expect(r.detail).toBe('tides was first signed with key id(OLD); this file is signed with key id(NEW).');
    expect(DEFAULT_WORDS.t(r.say.key, r.say.params as never)).toBe(
      'It is a copy of Tides, but it was not signed by the key that signed this book before, so it may not come from the same author. The copy in your library is kept.',
    );
  });

  it.each([
    ['modified', 'was changed after it was signed', 'this file is modified.'],
    ['bad-signature', 'has a signature that does not check out', 'this file is bad-signature.'],
    ['unsigned', 'is not signed', 'this file is unsigned.'],
  ])('refuses a book signed before that is now %s', (status, what, detail) => {
    const r = arrivalRefusal(
      't.fenn',
      opened({ status }),
      { decision: { kind: 'refuse', reason: 'not-signed', rememberedKey: 'OLD' }, keyId },
      DEFAULT_WORDS,
    );
    expect(r.code).toBe('not-signed');
    expect(r.detail.endsWith(detail)).toBe(true);
    expect(DEFAULT_WORDS.t(r.say.key, r.say.params as never)).toBe(
      `It is a copy of Tides, which was signed before, but this file ${what}, so anyone could have changed it.`,
    );
  });
});

describe('unread note', () => {
  it.each([
    ['browser', new Error('x'), 'Your library could not be read here (private windows'],
    [
      'host',
      new Error('permission denied. '),
      'Your library could not be read in this app: permission denied. Check that you may read and write the file or folder it names, then quit and reopen Fennwold.',
    ],
    ['host', new Error(''), 'Your library could not be read in this app. Quit and reopen Fennwold to try again.'],
  ] as const)('%s backend', (id, error, text) => {
    const note = unreadNote({ id }, error, 'in this app', 'Quit and reopen Fennwold', DEFAULT_WORDS);
    expect(DEFAULT_WORDS.t(note.key, note.params)).toContain(text);
  });
});
