import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';
import { quotedPlaceholders } from './code-var-rules';

const CHAPTER = SOUND_BOOK['chapters/01-speed.md'];
const PYTHON_BOOK = SOUND_BOOK['book.yml'].replace('optional: []', 'optional: [python@2026.1, canvas@1]');
const GRADER = 'from fenn.grade import Verdict\n\ndef grade(sub, seed):\n    return Verdict.ok()\n';

/** A turtle exercise after the sound chapter, with its vars and code blocks. */
const turtle = (vars: string, blocks: string) =>
  `${CHAPTER}\n::::{exercise} pen\n:concepts: speed\n:runtime: python\n:grader: graders/g.py::grade\n:vars: ${vars}\n\nDraw with the pen.\n\n${blocks}\n::::\n`;
const block = (opening: string, code: string) => `:::{${opening}\n${code}\n:::\n`;
const STARTER = block('starter} python', 'import turtle\nt = turtle.Turtle()');
const SOLUTION = block('solution} python', 'import turtle\nt = turtle.Turtle()\nt.forward(10)');

/** The code-var-quoted findings of a book with the chapter, as line, message and fix. */
async function quoted(chapter: string) {
  const result = await checkFolder({
    'book.yml': PYTHON_BOOK,
    'chapters/01-speed.md': chapter,
    'graders/g.py': GRADER,
  });
  expect(result.diagnostics.filter((d) => d.severity === 'error')).toEqual([]);
  return result.diagnostics.filter((d) => d.rule === 'code-var-quoted').map((d) => [d.severity, d.line, d.message]);
}

const lineOf = (text: string, marker: string) => text.split('\n').findIndex((l) => l.includes(marker)) + 1;
const message = (name: string, where: string, value: string) =>
  `{{${name}}} is inside quotes in the ${where}, but ${name} is a text var, which goes into the code already quoted, as Python source (${value} in variant 0), so the quotes around it are doubled and Python does not read the text`;

describe('code-variable rule', () => {
  it.each([
    ['the starter, double quotes', 'c = "red"', block('starter} python', 't.pencolor("{{c}}")') + SOLUTION, 'starter'],
    [
      'a triple-quoted text of the solution, on its second line',
      'c = "red"',
      STARTER + block('solution} python', 'note = """pen\n{{ c }} now"""\nprint(note)'),
      'solution',
    ],
    [
      'a wrong block, single quotes',
      'c = "red"',
      STARTER + SOLUTION + block('wrong} oops', "t.pencolor('{{c}}')"),
      'wrong block',
    ],
  ])('warns at the placeholder in %s', async (_, vars, blocks, where) => {
    const chapter = turtle(vars, blocks);
    const marker = chapter.split('\n').find((l) => /\{\{ ?c ?\}\}/.test(l))!;
    expect(await quoted(chapter)).toEqual([['warning', lineOf(chapter, marker), message('c', where, '"red"')]]);
  });

  it('gives the fix that writes the placeholder bare', async () => {
    const result = await checkFolder({
      'book.yml': PYTHON_BOOK,
      'chapters/01-speed.md': turtle('c = "red"', block('starter} python', 't.pencolor("{{c}}")') + SOLUTION),
      'graders/g.py': GRADER,
    });
    expect(result.diagnostics.find((d) => d.rule === 'code-var-quoted')?.fix).toBe(
      'write {{c}} without quotes, as in t.pencolor({{c}}); for a longer text, set a variable first (c = {{c}}) and join it: "pen " + c',
    );
  });

  it.each([
    ['the placeholder written bare', 'c = "red"', 't.pencolor({{c}})'],
    ['a number var in quotes', 'n = randint(2, 9)', 'print("{{n}} steps")'],
    ['quotes in a comment', 'c = "red"', '# not "{{c}}" but\nt.pencolor({{c}})'],
    ['an escaped placeholder', 'c = "red"', 'print("\\{{c}}")'],
    ['a quote that ends before the placeholder', 'c = "red"', 'print("a", {{c}}, "b")'],
  ])('nothing for %s', async (_, vars, code) => {
    expect(await quoted(turtle(vars, block('starter} python', code) + SOLUTION))).toEqual([]);
  });

  it('reads Python quoting as Python does: escapes, prefixes and open quotes', () => {
    expect(quotedPlaceholders('s = "a \\" {{x}}"')).toEqual([{ name: 'x', offset: 10 }]);
    expect(quotedPlaceholders("s = f'{{x}}'")).toEqual([{ name: 'x', offset: 6 }]);
    // A quote left open ends at its line: the next line's placeholder stands outside it.
    expect(quotedPlaceholders('s = "open\nt = {{x}}')).toEqual([]);
    expect(quotedPlaceholders("s = '''it's {{x}}'''")).toEqual([{ name: 'x', offset: 12 }]);
  });
});
