// The runtimes holder: one book's runtimes at a time, started before a chapter with code.
import { expect, test } from 'vitest';
import { DEFAULT_WORDS } from '../i18n/catalogues';
import type { BookRuntimes } from '../runtime/book-runtimes';
import { createRuntimesHolder } from './runtimes-holder';

function fakeBook(log: string[], name: string): BookRuntimes {
  return {
    runtimes: {
      python: { boot: async () => void log.push(`${name} boot`) } as unknown as BookRuntimes['runtimes']['python'],
    },
    scratch: () => undefined,
    holdScratch: () => () => {},
    dispose: () => void log.push(`${name} disposed`),
  };
}

test('opening a second book disposes the first; chapters with code boot their runtimes before they show', () => {
  const log: string[] = [];
  let made = 0;
  const holder = createRuntimesHolder(() => fakeBook(log, `book${++made}`));
  holder.prepareChapter({ children: [{ type: 'fenn:cell', runtime: 'python' }] });
  expect(log).toEqual([]);
  const first = holder.open({}, () => DEFAULT_WORDS);
  expect(holder.current()).toBe(first);
  holder.prepareChapter({ children: [{ type: 'paragraph' }] });
  holder.prepareChapter({ children: [{ type: 'section', children: [{ type: 'fenn:exercise', grader: 'g.py::g' }] }] });
  holder.open({}, () => DEFAULT_WORDS);
  holder.close();
  expect(log).toEqual(['book1 boot', 'book1 disposed', 'book2 disposed']);
  expect(holder.current()).toBeNull();
});
