// The house-style check of one chapter's Markdown source, read line by line: length caps
// by audience and language, banned and warned phrases, first person, exclamation marks,
// screen words, scolding hints, the prose budget between interactive blocks, an early
// first prediction, short mistake hints, hints for declared mistakes and answer labels.

/** What the check needs to know about the book and the chapter. */
export interface StyleOptions {
  /** The book is for children or teenagers. */
  readonly child?: boolean;
  /** The book's language; "en" when not given. */
  readonly lang?: string;
  /** The chapter is front or back matter. */
  readonly front?: boolean;
  /** The chapter's running text is a reprint. */
  readonly reprint?: boolean;
}

/** One finding of the style check. */
export interface StyleIssue {
  readonly severity: 'error' | 'warning';
  readonly kind: string;
  readonly line?: number;
  readonly message: string;
}

/** The findings (errors first), their counts and the chapter's prose words. */
export interface StyleResult {
  readonly issues: StyleIssue[];
  readonly errors: number;
  readonly warnings: number;
  readonly words: number;
}

/** Whether an audience is one the child caps apply to. */
export function isChildAudience(audience: unknown): boolean {
  return audience === 'young' || audience === 'child' || audience === 'teen';
}

const FIXES: Record<string, string> = {
  'style-sentence-length': 'split the sentence in two, or cut words (STYLE 3)',
  'style-paragraph-length': 'split the paragraph where the argument takes a step (STYLE 3, 7)',
  'style-banned-phrase': 'remove the word, or write out the step it skips (STYLE 3)',
  'style-first-person': 'say "we" for work done together and "you" for the reader\'s act (STYLE 0)',
  'style-exclamation': 'end the sentence with a full stop (STYLE 3)',
  'answer-without-label':
    'give each answer part a :label: saying what it asks for, in the book\'s words, such as ":label: The period" (STYLE 4)',
  'hint-sentences': 'keep a mistake hint to two sentences: what the move computed, then the next action (STYLE 4)',
};

/** The fix text of an issue kind. */
export function styleFix(kind: string): string {
  return FIXES[kind] ?? 'see docs/STYLE.md';
}

const BANNED = [
  'clearly',
  'obviously',
  'evidently',
  'trivially',
  'of course',
  'it is easy to see',
  'легко бачити',
  'очевидно',
  'i.e.',
  'e.g.',
  'cf.',
  'viz.',
  'resp.',
  'w.l.o.g.',
  'fun fact',
  'did you know',
  'magic',
  'magical',
  'great',
  'awesome',
  'well done',
  'clever',
  'genius',
  'молодець',
  'nice try',
  'good try',
  'so close',
  'hopefully',
  'kind of',
  'sort of',
  'basically',
  'in a sense',
  'if you will',
  "don't worry",
  'you must be excited',
  'любі діти',
  'дробик',
  'не хвилюйся',
  'легко видеть',
  'молодец',
  'дорогие дети',
  'не волнуйся',
];

/** Warned phrase groups: each label with its phrases (a RegExp for phrases that need a following word). */
const WARNED: readonly { label: string; phrases: readonly (string | RegExp)[] }[] = [
  { label: 'easy/simple as a label', phrases: ['easy', 'simple', 'straightforward', 'merely'] },
  { label: 'just/simply before a verb', phrases: [/(?<![\p{L}\p{N}_])(?:just|simply)\s+\p{L}[\p{L}\p{N}_]*/gu] },
  {
    label: 'metadiscourse',
    phrases: ['note that', 'recall that', 'observe that', 'it should be mentioned', 'it is worth noting'],
  },
  {
    label: 'third person',
    phrases: ['one obtains', 'one can', 'one sees', 'the student', 'the reader', 'the learner'],
  },
  { label: 'promise words', phrases: ['as you will see', 'it turns out', 'as we shall show'] },
  { label: 'intensifier', phrases: ['very', 'quite', /(?<![\p{L}\p{N}_])rather(?![\p{L}\p{N}_])(?! than)/gu] },
  {
    label: 'deixis',
    phrases: [
      'the figure above',
      'the figure below',
      'shown above',
      'shown below',
      'as shown',
      'on the right',
      'on the left',
      'at the left',
      'at the right',
      'this one',
      'click here',
    ],
  },
  { label: 'difficulty without a cause', phrases: ['everyone finds this confusing', 'most children get this wrong'] },
  { label: 'trick for a method', phrases: ['trick'] },
  { label: 'uk metadiscourse/minimiser', phrases: ['зверніть увагу', 'нагадаємо', 'очевидно, що', 'просто'] },
  { label: 'ru metadiscourse/minimiser', phrases: ['обратите внимание', 'напомним', 'просто'] },
];

const FIRST_PERSON = ['me', 'my', 'the authors', 'the machine'];
const SCREEN_WORDS = ['drag', 'click', 'tap', 'swipe', 'slider', 'button', 'hover', 'scroll'];
const SCREEN_PREFIXES = ['перетягн', 'клацн', 'натисн', 'повзун', 'перетащ', 'кликн', 'нажм', 'ползун'];
const HINT_FILLERS = [
  'nearly',
  'almost',
  'careful',
  'you forgot',
  'майже',
  'обережно',
  'ты забыл',
  'ви забули',
  'почти',
  'осторожно',
];

const WORD_CHAR = /[\p{L}\p{N}_]/u;
const isWordChar = (ch: string | undefined) => ch !== undefined && WORD_CHAR.test(ch);

/** Where `phrase` stands in `text` with no word character right before or after (nor an apostrophe before, when asked). */
function phraseAt(text: string, phrase: string, noApostrophe = false): number {
  for (let at = text.indexOf(phrase); at !== -1; at = text.indexOf(phrase, at + 1)) {
    const before = text[at - 1];
    if (isWordChar(before) || (noApostrophe && before === "'")) continue;
    if (isWordChar(phrase.at(-1)) && isWordChar(text[at + phrase.length])) continue;
    return at;
  }
  return -1;
}

const DISPLAY_MATH = /\$\$[\s\S]*?\$\$/g;
const INLINE_MATH = /\$[^$]*\$/g;
const ROLES = /\{(?:x|ref)\}`[^`]*`/g;
const INLINE_CODE = /`[^`]*`/g;

/** The text with formulas, value and reference roles and inline code each replaced by `by`. */
function replaceSpecial(text: string, by: string): string {
  return text.replace(DISPLAY_MATH, by).replace(INLINE_MATH, by).replace(ROLES, by).replace(INLINE_CODE, by);
}

/** Counts words: formulas, roles and inline code count as one word each. */
export function wordCount(text: string): number {
  return replaceSpecial(text, ' W ')
    .split(/\s+/)
    .filter((w) => w !== '').length;
}

/** Splits a text into sentences after ".", "?" or "!" and white space, unless a lower-case letter follows. */
export function sentences(text: string): string[] {
  const plain = text
    .replace(DISPLAY_MATH, 'W')
    .replace(INLINE_MATH, 'W')
    .replace(/\[\^[^\]]*\]/g, '');
  const out: string[] = [];
  let from = 0;
  for (let i = 0; i < plain.length; i++) {
    if (!'.?!'.includes(plain[i]) || !/\s/.test(plain[i + 1] ?? '')) continue;
    let j = i + 1;
    while (j < plain.length && /\s/.test(plain[j])) j++;
    if (j < plain.length && /\p{Ll}/u.test(plain[j])) continue;
    out.push(plain.slice(from, i + 1).trim());
    from = j;
    i = j - 1;
  }
  const rest = plain.slice(from).trim();
  if (rest !== '') out.push(rest);
  return out.filter((s) => s !== '');
}

interface OpenDirective {
  readonly name: string;
  readonly arg: string;
  readonly colons: number;
  readonly code: boolean;
  readonly line: number;
  reprint: boolean;
  label: boolean;
  body: string[];
}

interface ExerciseState {
  readonly id: string;
  readonly line: number;
  readonly declared: string[];
  readonly hinted: Set<string>;
  readonly parts: boolean[];
}

interface Paragraph {
  readonly line: number;
  readonly context: string;
  readonly lines: string[];
  last: number;
}

const OPENING = /^\s*(:{3,})\{([^}\s]+)\}\s*(.*)$/;
const CLOSING = /^\s*(:{3,})\s*$/;
const OPTION = /^\s*:([A-Za-z0-9_-]+):(.*)$/;
const CODE_ARGS = /^(?:python|py|text|json|csv)(?![\p{L}\p{N}_])/u;
const RESTARTS = new Set(['exercise', 'check', 'predict', 'cell', 'explore']);
const LIST_STARTS = ['- ', '* ', '| ', '1. ', '$$'];

/** Checks one chapter's source against the house style. */
export function styleCheck(text: string, options: StyleOptions = {}): StyleResult {
  const english = (options.lang ?? 'en') === 'en';
  const child = options.child === true;
  const caps = {
    sentence: english ? (child ? 20 : 30) : child ? 16 : 24,
    paragraph: child ? 60 : 100,
    aim: child ? 200 : 400,
    predict: child ? 250 : 500,
  };
  const runLimit = caps.aim + caps.aim / 10;
  const quiet = options.front === true || options.reprint === true;
  const errors: StyleIssue[] = [];
  const warnings: StyleIssue[] = [];
  const error = (kind: string, line: number | undefined, message: string) =>
    errors.push({ severity: 'error', kind, ...(line !== undefined ? { line } : {}), message });
  const warn = (kind: string, line: number | undefined, message: string) =>
    warnings.push({ severity: 'warning', kind, ...(line !== undefined ? { line } : {}), message });

  const stack: OpenDirective[] = [];
  const exercises: ExerciseState[] = [];
  const hints: { line: number; arg: string; body: string }[] = [];
  const paragraphs: Paragraph[] = [];
  let exercise: ExerciseState | undefined;
  let fence: { char: string; length: number } | undefined;
  let run = { start: 1, words: 0 };
  let hasPredict = false;
  let wordsBeforePredict = 0;
  let proseWords = 0;

  const lines = text.split(/\r?\n/);
  lines.forEach((raw, index) => {
    const n = index + 1;
    if (fence) {
      const close = new RegExp(`^ {0,3}${fence.char === '`' ? '`' : '~'}{${fence.length},}\\s*$`);
      if (close.test(raw)) fence = undefined;
      return;
    }
    const opensFence = /^ {0,3}(`{3,}|~{3,})(.*)$/.exec(raw);
    if (opensFence && !(opensFence[1][0] === '`' && opensFence[2].includes('`'))) {
      fence = { char: opensFence[1][0], length: opensFence[1].length };
      return;
    }
    const top = stack[stack.length - 1];
    const closing = CLOSING.exec(raw);
    if (top?.code) {
      if (closing && closing[1].length >= top.colons) closeDirective();
      return;
    }
    const opening = OPENING.exec(raw);
    if (opening) {
      const [, colons, name, argText] = opening;
      const arg = argText.trim();
      if (name === 'predict') hasPredict = true;
      if (RESTARTS.has(name)) run = { start: n, words: 0 };
      if (name === 'exercise') {
        exercise = { id: arg, line: n, declared: [], hinted: new Set(), parts: [] };
        exercises.push(exercise);
      }
      const code =
        name === 'cell' || name === 'starter' || name === 'wrong' || (name !== 'important' && CODE_ARGS.test(arg));
      stack.push({ name, arg, colons: colons.length, code, line: n, reprint: false, label: false, body: [] });
      return;
    }
    if (closing) {
      if (stack.length > 0) closeDirective();
      return;
    }
    const option = OPTION.exec(raw);
    if (option) {
      const [, name, value] = option;
      if (name === 'mistakes' && exercise) {
        for (const item of value.split(';')) {
          const at = item.indexOf('=');
          if (at !== -1) exercise.declared.push(item.slice(0, at).trim());
        }
      } else if (name === 'label' && value.trim() !== '' && top) top.label = true;
      else if (name === 'reprint' && value.trim() === 'true' && top) top.reprint = true;
      return;
    }
    const trimmed = raw.trim();
    if (trimmed.startsWith('%') || trimmed.startsWith('#') || /^\(.*\)=$/.test(trimmed)) return;
    const hint = [...stack].reverse().find((d) => d.name === 'hint');
    if (hint) hint.body.push(trimmed);
    const context = [...stack].reverse().find((d) => d.name !== 'important')?.name ?? 'prose';
    if (trimmed === '') return;
    const inImportant = stack.some((d) => d.name === 'important');
    const reprintedBlock = stack.some((d) => (d.name === 'exercise' || d.name === 'check') && d.reprint);
    if ((context === 'prose' && options.reprint === true && !inImportant) || reprintedBlock) return;
    const last = paragraphs[paragraphs.length - 1];
    if (last && last.context === context && last.last === n - 1) {
      last.lines.push(trimmed);
      last.last = n;
    } else paragraphs.push({ line: n, context, lines: [trimmed], last: n });
    if (context !== 'prose' || trimmed.startsWith('|')) return;
    const words = wordCount(trimmed);
    proseWords += words;
    if (!hasPredict) wordsBeforePredict += words;
    run.words += words;
    if (run.words > runLimit && !quiet) {
      warn(
        'prose-run-length',
        run.start,
        `lines ${run.start}-${n}: ${run.words} words of prose with no check, predict, exercise, cell or explore (aim for ${caps.aim}; warned past ${runLimit})`,
      );
      run = { start: n, words: 0 };
    }
  });

  function closeDirective(): void {
    const closed = stack.pop()!;
    if (closed.name === 'hint') {
      hints.push({ line: closed.line, arg: closed.arg, body: closed.body.join(' ') });
      if (closed.arg !== '' && exercise) exercise.hinted.add(closed.arg);
    } else if (closed.name === 'answer' && exercise) exercise.parts.push(closed.label);
    else if (closed.name === 'exercise') exercise = undefined;
  }

  for (const paragraph of paragraphs) checkParagraph(paragraph);

  function checkParagraph(paragraph: Paragraph): void {
    const joined = paragraph.lines.join(' ');
    if (LIST_STARTS.some((start) => joined.startsWith(start))) return;
    const line = paragraph.line;
    const prose = paragraph.context === 'prose';
    const lower = joined.toLowerCase().replace(/[\u2018\u2019]/g, "'");
    const words = wordCount(joined);
    if (prose && words > caps.paragraph)
      warn('style-paragraph-length', line, `paragraph of ${words} words (cap ${caps.paragraph})`);
    for (const sentence of sentences(joined)) {
      const count = wordCount(sentence);
      if (count > caps.sentence)
        error(
          'style-sentence-length',
          line,
          `sentence of ${count} words (cap ${caps.sentence}): ${sentence.slice(0, 70)}`,
        );
    }
    const bannedText = lower.replaceAll('no magic here', ' ');
    for (const phrase of BANNED) {
      if (phraseAt(bannedText, phrase, true) !== -1) error('style-banned-phrase', line, `banned '${phrase}'`);
    }
    const plain = replaceSpecial(joined, ' ');
    if (english && prose) {
      const unquoted = plain.replace(/"[^"]*"|\u201c[^\u201d]*\u201d/g, ' ');
      const unquotedLower = unquoted.toLowerCase();
      if (
        /(?<![\p{L}\p{N}_])I(?![\p{L}\p{N}_])/u.test(unquoted) ||
        FIRST_PERSON.some((p) => phraseAt(unquotedLower, p) !== -1)
      ) {
        error('style-first-person', line, "first person or 'the authors'/'the machine' in prose");
      }
    }
    if (plain.replaceAll('![', '').includes('!'))
      error('style-exclamation', line, 'exclamation mark outside code and math');
    for (const group of WARNED) {
      const match = firstMatch(lower, group.phrases);
      if (match !== undefined) warn('style-warned-phrase', line, `${group.label}: '${match}'`);
    }
    if (paragraph.context !== 'predict') {
      const word = screenWord(lower);
      if (word !== undefined) warn('style-screen-word', line, `screen word outside a prediction prompt: '${word}'`);
    }
    if (paragraph.context === 'hint') {
      for (const filler of HINT_FILLERS) {
        if (phraseAt(lower, filler) !== -1)
          warn('style-warned-phrase', line, `filler or scolding in a hint: '${filler}'`);
      }
    }
  }

  for (const hint of hints) {
    if (hint.arg === '') continue;
    const count = sentences(hint.body).length;
    if (count > 2)
      error('hint-sentences', hint.line, `mistake hint '${hint.arg}' has ${count} sentences (two allowed)`);
  }
  for (const state of exercises) {
    for (const code of state.declared) {
      if (!state.hinted.has(code))
        warn('mistake-without-hint', state.line, `exercise ${state.id}: declared mistake '${code}' has no hint`);
    }
    const unlabelled = state.parts.filter((labelled) => !labelled).length;
    if (state.parts.length >= 2 && unlabelled > 0) {
      warn(
        'answer-without-label',
        state.line,
        `exercise ${state.id}: ${unlabelled} of its ${state.parts.length} answer parts ${unlabelled === 1 ? 'has' : 'have'} no :label:, so ${unlabelled === 1 ? 'its field reads' : 'their fields read'} "Answer 1", "Answer 2"`,
      );
    }
  }
  if (!quiet) {
    if (hasPredict && wordsBeforePredict > caps.predict)
      warn('predict-late', undefined, `first predict after ${wordsBeforePredict} words of prose (cap ${caps.predict})`);
    if (!hasPredict) warn('chapter-without-predict', undefined, 'no predict in the chapter');
  }
  return { issues: [...errors, ...warnings], errors: errors.length, warnings: warnings.length, words: proseWords };
}

/** The earliest match among a group's phrases, as it stands in the text. */
function firstMatch(text: string, phrases: readonly (string | RegExp)[]): string | undefined {
  let best: { at: number; match: string } | undefined;
  for (const phrase of phrases) {
    let at: number;
    let match: string;
    if (typeof phrase === 'string') {
      at = phraseAt(text, phrase);
      match = phrase;
    } else {
      phrase.lastIndex = 0;
      const found = phrase.exec(text);
      at = found ? found.index : -1;
      match = found ? found[0] : '';
    }
    if (at !== -1 && (best === undefined || at < best.at)) best = { at, match };
  }
  return best?.match;
}

function screenWord(text: string): string | undefined {
  let best: { at: number; word: string } | undefined;
  const consider = (at: number, word: string) => {
    if (at !== -1 && (best === undefined || at < best.at)) best = { at, word };
  };
  for (const word of SCREEN_WORDS) consider(phraseAt(text, word), word);
  for (const prefix of SCREEN_PREFIXES) {
    const found = new RegExp(`(?<![\\p{L}\\p{N}_])${prefix}[\\p{L}\\p{N}_]*`, 'u').exec(text);
    if (found) consider(found.index, found[0]);
  }
  return best?.word;
}
