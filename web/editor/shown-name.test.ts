import { describe, expect, it } from 'vitest';
import { diagnostic } from '../history/diagnostic';
import { compileBook } from '../source/book';
import { shownName } from './open-source-editor';

const host = (name: string) => ({ name, root: '/home/ann/books/first-steps' });
const diagnosticsOf = (manifest: string, graph = 'concepts: {}\n') =>
  compileBook({
    manifest: { path: 'book.yml', content: manifest },
    graph: { path: 'graph.yml', content: graph },
    chapters: [],
  }).diagnostics;

describe("the book's name in the window", () => {
  it.each([
    ['a book.yml that reads keeps its title', 'Walking', [], 'Walking'],
    ['a book.yml whose YAML breaks shows the folder', '[unclosed', diagnosticsOf('title: [unclosed\n'), 'first-steps'],
    [
      'a broken graph.yml alone keeps the title',
      'Walking',
      [diagnostic({ severity: 'error', rule: 'yaml', file: 'graph.yml', message: 'bad' })],
      'Walking',
    ],
    ['no title at all shows the folder', '', [], 'first-steps'],
    [
      'a book.yml that parses but lacks its id keeps the title',
      'Linear algebra',
      diagnosticsOf('title: Linear algebra\n'),
      'Linear algebra',
    ],
  ])('%s', (_case, name, diagnostics, shown) => {
    expect(shownName(host(name), diagnostics)).toBe(shown);
  });

  it('reads a book.yml that does not parse as a fault of book.yml', () => {
    expect(diagnosticsOf('title: [unclosed\n').some((d) => d.file === 'book.yml' && d.severity === 'error')).toBe(true);
  });
});
