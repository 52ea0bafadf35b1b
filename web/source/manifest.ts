// book.yml to the manifest the compiled book carries: every key checked, each fault a
// finding with its rule, message, fix and line; a book with any fault has no manifest.
import type { SourceFile } from '../history/context';
import { type Diagnostic, diagnostic } from '../history/diagnostic';
import { INPUT_MODES, WORKING_LEVELS, isWorkingLevel } from '../reader/package/content';
import { DESCRIPTION_LIMIT, readCapability } from '../reader/package/model';
import { SEMVER } from '../reader/package/book';
import { compareVersions } from '../reader/package/versions';
import { nearestName } from './split';
import { type KeyPath, type YamlFile, isRecord, readYaml } from './yaml-file';

/** The release of a book: the chapters a learner gets, or the approved chapters. */
export interface Release {
  readonly chapters: readonly string[];
  readonly showComing: boolean;
  readonly approved?: true;
}

/** The manifest compiled from book.yml; keys the compiler does not read pass through. */
export interface SourceManifest {
  readonly id: string;
  readonly title: string;
  readonly version: string;
  readonly language: string;
  readonly spec?: string;
  readonly authors: readonly string[];
  readonly capabilities: { readonly required: readonly string[]; readonly optional: readonly string[] };
  readonly expr?: { readonly log?: 'e' | 10; readonly [key: string]: unknown };
  readonly parts?: readonly { readonly title: string; readonly chapters: readonly string[] }[];
  readonly front?: readonly string[];
  readonly back?: readonly string[];
  readonly reprint?: readonly string[];
  readonly cover?: string;
  readonly backCover?: string;
  readonly subtitle?: string;
  readonly description?: string;
  readonly release?: Release;
  readonly approvers?: readonly string[];
  readonly coming?: readonly string[];
  readonly whatsNew?: readonly { readonly version: string; readonly note: string }[];
  readonly answers?: { readonly input?: string };
  readonly working?: { readonly default?: string; readonly chapters?: Readonly<Record<string, string>> };
  readonly audience?: string;
  readonly edition?: number;
  readonly series?: {
    readonly id: string;
    readonly title: string;
    readonly number: number;
    readonly after?: string;
    readonly firstChapter?: number;
  };
  readonly [key: string]: unknown;
}

/** The line of a value at a key path in book.yml (the key's line for a one-key path). */
export type LineLookup = (path: KeyPath) => number | undefined;

/** A book id: reverse-DNS in lower case. */
export const REVERSE_DNS = /^[a-z][a-z0-9-]*(?:\.[a-z0-9-]+)+$/;

const PARTS_EXAMPLE = 'parts:\n  - title: Calculus from zero\n    chapters: [p1-01-where-you-stand, p1-02-functions]';
const RELEASE_EXAMPLE = 'release:\n  chapters: [01-first, 02-second]';
const WHATS_NEW_EXAMPLE = 'whats-new:\n  "1.3.0": Chapter 5, Matrices as maps, is here.';
const SERIES_EXAMPLE =
  'series:\n  id: org.example.numbers\n  title: Numbers That Make Sense\n  number: 2\n  after: org.example.numbers-1\n  first-chapter: 13';
const ANSWERS_HELP =
  'write answers: { input: value } (number fields take a number or an exact value, never a formula with a function in it) or answers: { input: numeral } (they take only the number itself, never a calculation)';
const LEVEL_LIST =
  'plain (lines and a pen, nothing checked; the default), arithmetic, algebra, calculator (each row shows its value as it is typed, and a row with letters can be plotted, a function or an equation in x and y), calculator-functions (the same, with Plot for functions and not equations), calculator-only (the same with no Plot) or off';
const WORKING_HELP = `write working: { default: calculator } for the whole book, or working: { chapters: { 03-third: calculator } } for one chapter; a level is ${LEVEL_LIST}`;
const AUDIENCES = ['young', 'child', 'teen', 'adult'];
const AUDIENCE_WORDS: Record<string, string> = {
  kids: 'child',
  kid: 'child',
  children: 'child',
  teens: 'teen',
  teenager: 'teen',
  teenagers: 'teen',
  adults: 'adult',
  grown: 'adult',
  little: 'young',
  toddler: 'young',
};
const NOT_BUILT: Record<string, { what: string; where: string }> = {
  'translation-of': { what: 'language editions', where: 'SPEC 5, Language editions' },
  labels: { what: "a book's own names for the reader's words", where: 'SPEC 11, Per-book labels' },
  style: {
    what: "an edition's own style caps and banned list",
    where: 'SPEC 18; fenn style takes its caps from audience: and language:',
  },
};
/** Keys that never pass through as written: their manifest fields come only from the kebab keys. */
const NEVER_PASSED = new Set(['back-cover', 'backCover', 'whats-new', 'whatsNew', 'packaged']);

const json = (v: unknown) => JSON.stringify(v) ?? 'nothing';
const isNonBlank = (v: unknown): v is string => typeof v === 'string' && v.trim() !== '';
const oneLine = (v: string) => !/[\r\n]/.test(v);
const collapse = (v: string) => v.replace(/\s+/g, ' ').trim();
const codePoints = (v: string) => [...v].length;
/** A whole number from 1, digits in a string accepted. */
function wholeFromOne(v: unknown): number | undefined {
  const n = typeof v === 'number' ? v : typeof v === 'string' && /^\s*\d+\s*$/.test(v) ? Number(v) : NaN;
  return Number.isSafeInteger(n) && n >= 1 ? n : undefined;
}

/** One run of the manifest checks: the YAML, the findings and whether any fault was found. */
class ManifestReader {
  faulted = false;
  constructor(
    readonly yaml: YamlFile,
    readonly file: SourceFile,
    readonly diagnostics: Diagnostic[],
  ) {}

  line(path: KeyPath): number | undefined {
    return this.yaml.lineOf(path) ?? this.yaml.keyLine(String(path[0]));
  }

  fault(rule: string, path: KeyPath, message: string, fix: string): void {
    this.faulted = true;
    this.diagnostics.push(
      diagnostic({ severity: 'error', rule, file: this.file.path, message, line: this.line(path), fix }),
    );
  }

  note(rule: string, key: string, message: string, fix: string): void {
    this.diagnostics.push(
      diagnostic({ severity: 'note', rule, file: this.file.path, message, line: this.yaml.keyLine(key), fix }),
    );
  }
}

type Doc = Record<string, unknown>;
type Out = Record<string, unknown>;

function baseFields(r: ManifestReader, doc: Doc): void {
  for (const key of ['id', 'title', 'version', 'language']) {
    if (typeof doc[key] !== 'string' || doc[key] === '')
      r.fault('manifest-field', [key], `"${key}" must be a non-empty string`, `add "${key}: ..."`);
  }
  if (typeof doc.id === 'string' && doc.id !== '' && !REVERSE_DNS.test(doc.id))
    r.fault(
      'manifest-id',
      ['id'],
      `book id "${doc.id}" is not reverse-DNS`,
      'use e.g. "org.example.my-book"; it can never change',
    );
  if (typeof doc.version === 'string' && doc.version !== '' && !SEMVER.test(doc.version))
    r.fault(
      'manifest-version',
      ['version'],
      `version "${doc.version}" is not a semantic version`,
      "write it as MAJOR.MINOR.PATCH, such as version: 1.0.0: the reader orders a book's packages by it, so 1.10.0 is newer than 1.9.2",
    );
  if ('spec' in doc && typeof doc.spec !== 'string')
    r.fault(
      'manifest-spec',
      ['spec'],
      `"spec" must be a quoted string, found ${json(doc.spec)}`,
      'quote it: spec: "0.7"',
    );
  if (!Array.isArray(doc.authors) || !doc.authors.every((a) => typeof a === 'string'))
    r.fault('manifest-field', ['authors'], '"authors" must be a list of names', 'write authors: [Your Name]');
  const caps = doc.capabilities;
  for (const list of ['required', 'optional']) {
    if (caps === undefined || (isRecord(caps) && caps[list] === undefined)) continue;
    const value = isRecord(caps) ? caps[list] : undefined;
    if (!Array.isArray(value) || !value.every((v) => typeof v === 'string')) {
      r.fault(
        'manifest-capabilities',
        isRecord(caps) ? ['capabilities', list] : ['capabilities'],
        `capabilities.${list} must be a list`,
        `write ${list}: [math@1]`,
      );
      continue;
    }
    value.forEach((text, i) => {
      if (!readCapability(text))
        r.fault(
          'manifest-capabilities',
          ['capabilities', list, i],
          `cannot read capability "${text}"`,
          'write name@version, e.g. "math@1"',
        );
    });
  }
  if (isRecord(doc.expr) && 'log' in doc.expr && doc.expr.log !== 'e' && doc.expr.log !== 10)
    r.fault(
      'manifest-expr',
      ['expr', 'log'],
      `expr.log must be e or 10, found ${json(doc.expr.log)}`,
      'write log: e or log: 10',
    );
  for (const [key, { what, where }] of Object.entries(NOT_BUILT)) {
    if (key in doc)
      r.note(
        'manifest-not-built',
        key,
        `"${key}" (${what}) is decided but not built yet, so it has no effect: fenn check, fenn build and the reader read nothing from it`,
        `keep it for when it is built (${where}), or remove it`,
      );
  }
}

function chapterList(v: unknown): string[] | undefined {
  if (!Array.isArray(v) || v.length === 0 || !v.every(isNonBlank)) return undefined;
  return v.map((s: string) => s.trim());
}

function readParts(r: ManifestReader, v: unknown, out: Out): void {
  const before = r.faulted;
  r.faulted = false;
  if (!Array.isArray(v) || v.length === 0) {
    r.fault(
      'manifest-parts',
      ['parts'],
      '"parts" must be a list of Parts, each with a title and its chapters',
      `write ${PARTS_EXAMPLE}; or remove "parts" for a book without Parts`,
    );
  } else {
    v.forEach((part, i) => {
      const n = i + 1;
      const at = ['parts', i];
      if (!isRecord(part))
        return r.fault(
          'manifest-parts',
          at,
          `Part ${n} must be a map with "title" and "chapters"`,
          `write ${PARTS_EXAMPLE}`,
        );
      for (const key of Object.keys(part)) {
        if (key !== 'title' && key !== 'chapters')
          r.fault(
            'manifest-parts',
            [...at, key],
            `Part ${n} has "${key}", which a Part does not take`,
            'a Part has only "title" and "chapters"',
          );
      }
      if (!isNonBlank(part.title))
        r.fault('manifest-parts', [...at, 'title'], `Part ${n} needs a title`, `add "title: ..." to Part ${n}`);
      if (!chapterList(part.chapters))
        r.fault(
          'manifest-parts',
          [...at, 'chapters'],
          `Part ${n} must list its chapters`,
          'write chapters: [01-first, 02-second], by chapter file name without .md',
        );
    });
  }
  if (!r.faulted)
    out.parts = (v as Doc[]).map((p) => ({ title: (p.title as string).trim(), chapters: chapterList(p.chapters)! }));
  else delete out.parts;
  r.faulted ||= before;
}

function readChapterIds(r: ManifestReader, key: 'front' | 'back' | 'reprint', v: unknown, out: Out): void {
  const list = chapterList(v);
  if (list) {
    out[key] = list;
    return;
  }
  const firstText = Array.isArray(v) ? v.find(isNonBlank) : typeof v === 'string' && v.trim() !== '' ? v : undefined;
  const words = {
    front: [
      '"front" must be a list of the chapters before Chapter 1, by chapter id',
      '00-prologue',
      '; or remove "front" for a book that starts at Chapter 1',
    ],
    back: [
      '"back" must be a list of the chapters after the last numbered chapter, by chapter id',
      '99-tables',
      '; or remove "back" for a book that ends with its last numbered chapter',
    ],
    reprint: [
      '"reprint" must be a list of the chapters whose running text is another author\'s, by chapter id',
      '01-first-chapter',
      '; or remove "reprint"',
    ],
  }[key];
  r.fault(
    `manifest-${key}`,
    [key],
    words[0],
    `write ${key}: [${firstText?.trim() ?? words[1]}], by chapter file name without .md${words[2]}`,
  );
}

function readCover(r: ManifestReader, key: 'cover' | 'back-cover', v: unknown, out: Out): void {
  const words = key === 'cover' ? 'cover' : 'back cover';
  const example = key === 'cover' ? 'assets/cover.png' : 'assets/back.png';
  const rule = `manifest-${key}`;
  if (!isNonBlank(v)) {
    const fix =
      key === 'cover'
        ? 'write cover: assets/cover.png (a PNG, JPEG or SVG in the book\'s assets/ folder), or remove "cover" to have the reader draw a cover from the title and authors'
        : 'write back-cover: assets/back.png (a PNG, JPEG or SVG in the book\'s assets/ folder), or remove "back-cover" for a print edition that ends with its last chapter';
    return r.fault(rule, [key], `"${key}" must be the path of the ${words} image, such as ${example}`, fix);
  }
  const path = v.trim();
  const segments = path.split('/');
  const name = segments[segments.length - 1] || (key === 'cover' ? 'cover.png' : 'back.png');
  if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(path))
    return r.fault(
      rule,
      [key],
      `${words} "${path}" is not in the book: a book carries its own ${words}, and the reader never fetches from the network`,
      `save the image in the book's assets/ folder and write ${key}: assets/${name}`,
    );
  if (
    path.includes('\\') ||
    segments[0] !== 'assets' ||
    segments.length < 2 ||
    segments.some((s) => s === '' || s === '.' || s === '..')
  )
    return r.fault(
      rule,
      [key],
      `${words} "${path}" is not a path inside the book's assets/ folder`,
      `put the image in assets/ and write its path from the book folder: ${key}: assets/${name}`,
    );
  if (!/\.(png|jpe?g|svg)$/i.test(path))
    return r.fault(
      rule,
      [key],
      `${words} "${path}" is not a PNG, JPEG or SVG image, the kinds both the reader and the print edition show`,
      `save the ${words} as PNG, JPEG or SVG and point ${key}: at it, such as ${key}: ${example}`,
    );
  out[key === 'cover' ? 'cover' : 'backCover'] = path;
}

function readSubtitle(r: ManifestReader, v: unknown, out: Out): void {
  if (isNonBlank(v) && oneLine(v)) {
    out.subtitle = collapse(v);
  } else if (isNonBlank(v)) {
    r.fault(
      'manifest-subtitle',
      ['subtitle'],
      '"subtitle" must be one line: it is set under the title, and after it in the window\'s title',
      'write the subtitle on one line, in quotes if it holds ": "',
    );
  } else {
    r.fault(
      'manifest-subtitle',
      ['subtitle'],
      '"subtitle" must be a line of text, such as subtitle: Machine Learning, Brick by Brick',
      'write subtitle: and one line of text, or remove "subtitle"',
    );
  }
}

function readDescription(r: ManifestReader, v: unknown, out: Out): void {
  if (!isNonBlank(v))
    return r.fault(
      'manifest-description',
      ['description'],
      '"description" must be text: a few short paragraphs on what the book is about',
      'write description: | and the paragraphs indented under it, a blank line between them; or remove "description"',
    );
  const text = v
    .split(/\r?\n[ \t]*\r?\n/)
    .map((p) => p.trim().replace(/[ \t]+/g, ' '))
    .filter((p) => p !== '')
    .join('\n\n');
  const count = codePoints(text);
  if (count > DESCRIPTION_LIMIT)
    return r.fault(
      'manifest-description',
      ['description'],
      `"description" has ${count} characters, over the 1500 the library's panel and a store listing take`,
      `shorten it by ${count - DESCRIPTION_LIMIT} characters: a few short paragraphs on what the book teaches and for whom`,
    );
  out.description = text;
}

function readRelease(r: ManifestReader, v: unknown, out: Out): void {
  if (typeof v === 'string') {
    if (v.trim().toLowerCase() === 'approved') {
      out.release = { chapters: [], showComing: true, approved: true };
      return;
    }
    const near = nearestName(v.trim().toLowerCase(), ['approved']) ? 'did you mean "approved"? ' : '';
    return r.fault(
      'manifest-release',
      ['release'],
      `release is "${v}", which it cannot be`,
      `${near}write release: approved to ship the approved chapters, or ${RELEASE_EXAMPLE}; or remove "release" to ship every chapter`,
    );
  }
  if (!isRecord(v))
    return r.fault(
      'manifest-release',
      ['release'],
      '"release" must be a map with the released chapters, by chapter id, or "approved"',
      `write ${RELEASE_EXAMPLE}, or release: approved to ship the approved chapters; or remove "release" to ship every chapter`,
    );
  let ok = true;
  for (const key of Object.keys(v)) {
    if (key !== 'chapters' && key !== 'show-coming') {
      ok = false;
      r.fault(
        'manifest-release',
        ['release', key],
        `release has "${key}", which it does not take`,
        'release takes "chapters" and "show-coming"',
      );
    }
  }
  const chapters = chapterList(v.chapters);
  if (!chapters) {
    ok = false;
    r.fault(
      'manifest-release',
      v.chapters === undefined ? ['release'] : ['release', 'chapters'],
      'release must list the chapters a learner gets',
      'write chapters: [01-first, 02-second] under release:, by chapter file name without .md',
    );
  }
  if ('show-coming' in v && typeof v['show-coming'] !== 'boolean') {
    ok = false;
    r.fault(
      'manifest-release',
      ['release', 'show-coming'],
      `show-coming must be true or false, found ${json(v['show-coming'])}`,
      'write show-coming: true (the contents show the chapters still to come) or show-coming: false',
    );
  }
  if (ok) out.release = { chapters: chapters!, showComing: v['show-coming'] !== false };
}

function readNames(r: ManifestReader, key: 'approvers' | 'coming', v: unknown, out: Out): void {
  const ok = Array.isArray(v) && v.length > 0 && v.every((x) => isNonBlank(x) && oneLine(x));
  if (!ok) {
    return key === 'approvers'
      ? r.fault(
          'manifest-approvers',
          [key],
          '"approvers" must be a list of names',
          'write approvers: [Your Name], with each name as git config user.name gives it; or remove "approvers"',
        )
      : r.fault(
          'manifest-coming',
          [key],
          '"coming" must be a list of the titles of chapters that have no file yet',
          'write coming: [Matrices as maps, Eigenvectors], one title per chapter still to write; or remove "coming"',
        );
  }
  const names = (v as string[]).map((s) => s.trim());
  if (key === 'approvers') {
    const seen = new Set<string>();
    let twice = false;
    names.forEach((name, i) => {
      if (seen.has(name)) {
        twice = true;
        r.fault('manifest-approvers', [key, i], `approvers lists ${name} twice`, 'list each approver once');
      }
      seen.add(name);
    });
    if (twice) return;
  }
  out[key] = names;
}

function readWhatsNew(r: ManifestReader, v: unknown, version: unknown, out: Out): void {
  if (!isRecord(v) || Object.keys(v).length === 0)
    return r.fault(
      'manifest-whats-new',
      ['whats-new'],
      '"whats-new" must be a map from a version to a short note for learners',
      `write ${WHATS_NEW_EXAMPLE}; or remove "whats-new"`,
    );
  const entries: { version: string; note: string }[] = [];
  const seen: string[] = [];
  let ok = true;
  const fault = (key: string, message: string, fix: string) => {
    ok = false;
    r.fault('manifest-whats-new', ['whats-new', key], message, fix);
  };
  for (const [key, raw] of Object.entries(v)) {
    if (!SEMVER.test(key)) {
      fault(
        key,
        `whats-new names "${key}", which is not a version like 1.3.0`,
        'write each version as MAJOR.MINOR.PATCH, in quotes: "1.3.0": and the note',
      );
      continue;
    }
    if (typeof version === 'string' && compareVersions(key, version) === 1)
      fault(
        key,
        `whats-new has a note for ${key}, newer than the book's version ${version}`,
        `raise version: to ${key} when that release is ready, or keep the note out until then`,
      );
    const earlier = seen.find((s) => compareVersions(s, key) === 0);
    if (earlier !== undefined)
      fault(key, `whats-new names version ${key} twice (as "${earlier}" and "${key}")`, 'keep one note per version');
    seen.push(key);
    const noteFix = `write "${key}": and one short sentence, such as Chapter 5 is here.`;
    const note = typeof raw === 'string' ? raw.trim().replace(/[ \t]+/g, ' ') : '';
    if (note === '') fault(key, `the note for ${key} must be a line of text`, noteFix);
    else if (!oneLine(note))
      fault(key, `the note for ${key} must be one line: the reader shows each version's note as one item`, noteFix);
    else if (codePoints(note) > 280)
      fault(
        key,
        `the note for ${key} has ${codePoints(note)} characters, over the 280 a note may have`,
        `shorten it by ${codePoints(note) - 280} characters: one sentence on what arrived or changed`,
      );
    entries.push({ version: key, note });
  }
  if (ok) out.whatsNew = entries.sort((a, b) => compareVersions(b.version, a.version) ?? 0);
}

function readAnswers(r: ManifestReader, v: unknown, out: Out): void {
  if (!isRecord(v) || Object.keys(v).length === 0)
    return r.fault(
      'manifest-answers',
      ['answers'],
      '"answers" must be a map of defaults for the book\'s answers',
      `${ANSWERS_HELP}; or remove "answers"`,
    );
  let ok = true;
  for (const key of Object.keys(v)) {
    if (key === 'input') continue;
    ok = false;
    const near = nearestName(key, ['input']);
    r.fault(
      'manifest-answers',
      ['answers', key],
      `answers has "${key}", which it does not take`,
      near ? `did you mean "${near}"? answers takes only input` : `answers takes only input: ${ANSWERS_HELP}`,
    );
  }
  if ('input' in v && !(INPUT_MODES as readonly unknown[]).includes(v.input)) {
    ok = false;
    const near = typeof v.input === 'string' ? nearestName(v.input, INPUT_MODES) : undefined;
    r.fault(
      'manifest-answers',
      ['answers', 'input'],
      `answers.input must be numeral, value or expression, found ${json(v.input)}`,
      near
        ? `did you mean "input: ${near}"?`
        : 'write input: numeral (number fields take only the number itself), input: value (a number or an exact value, never a formula with a function in it) or input: expression (they read a calculation, the default)',
    );
  }
  if (ok) out.answers = 'input' in v ? { input: v.input } : {};
}

function levelSuggestion(v: unknown): string | undefined {
  if (typeof v !== 'string') return undefined;
  return isWorkingLevel(v.toLowerCase()) ? v.toLowerCase() : nearestName(v, WORKING_LEVELS);
}

function readWorking(r: ManifestReader, v: unknown, out: Out): void {
  if (!isRecord(v) || Object.keys(v).length === 0) {
    const did = isWorkingLevel(v) ? `did you mean working: { default: ${v} }? ` : '';
    return r.fault(
      'manifest-working',
      ['working'],
      '"working" must be a map holding default and/or chapters',
      `${did}${WORKING_HELP}; or remove "working"`,
    );
  }
  let ok = true;
  const fault = (path: KeyPath, message: string, fix: string) => {
    ok = false;
    r.fault('manifest-working', path, message, fix);
  };
  for (const key of Object.keys(v)) {
    if (key === 'default' || key === 'chapters') continue;
    const near = nearestName(key, ['default', 'chapters']);
    fault(
      ['working', key],
      `working has "${key}", which it does not take`,
      near
        ? `did you mean "${near}"? working takes default and chapters`
        : `working takes default and chapters: ${WORKING_HELP}`,
    );
  }
  if ('default' in v && !isWorkingLevel(v.default)) {
    const near = levelSuggestion(v.default);
    fault(
      ['working', 'default'],
      `working.default must be a working level, found ${json(v.default)}`,
      near ? `did you mean "${near}"? a level is ${LEVEL_LIST}` : `a level is ${LEVEL_LIST}`,
    );
  }
  if ('chapters' in v) {
    if (!isRecord(v.chapters) || Object.keys(v.chapters).length === 0) {
      fault(
        ['working', 'chapters'],
        '"working.chapters" must be a map from a chapter id to a working level',
        'write chapters: { 03-third: calculator }, by chapter file name without .md',
      );
    } else {
      for (const [id, level] of Object.entries(v.chapters)) {
        if (!isWorkingLevel(level)) {
          const near = levelSuggestion(level);
          fault(
            ['working', 'chapters', id],
            `working.chapters.${id} must be a working level, found ${json(level)}`,
            near ? `did you mean "${near}"? a level is ${LEVEL_LIST}` : `a level is ${LEVEL_LIST}`,
          );
        }
      }
    }
  }
  if (ok)
    out.working = {
      ...('default' in v ? { default: v.default } : {}),
      ...('chapters' in v ? { chapters: v.chapters } : {}),
    };
}

function readAudience(r: ManifestReader, v: unknown, out: Out): void {
  const text = typeof v === 'string' ? v.trim().toLowerCase() : undefined;
  if (text !== undefined && AUDIENCES.includes(text)) {
    out.audience = text;
    return;
  }
  const level = text === undefined ? undefined : (AUDIENCE_WORDS[text] ?? nearestName(text, AUDIENCES));
  r.fault(
    'manifest-audience',
    ['audience'],
    `audience must be young, child, teen or adult, found ${json(v)}`,
    level
      ? `did you mean "audience: ${level}"? young is about 6 to 8, child 8 to 11, teen 11 to 14, adult the rest`
      : 'write audience: child (about 8 to 11), or young (6 to 8), teen (11 to 14) or adult (the default; you may leave it out)',
  );
}

function readEdition(r: ManifestReader, v: unknown, out: Out): void {
  const n = wholeFromOne(v);
  if (n === undefined)
    return r.fault(
      'manifest-edition',
      ['edition'],
      `edition must be a whole number from 1, found ${json(v)}`,
      'write edition: 2 for a second edition; a first edition may leave it out. A new edition is a new book: give it an id of its own',
    );
  if (n > 1) out.edition = n;
  else delete out.edition;
}

function readSeries(r: ManifestReader, v: unknown, bookId: unknown, out: Out): void {
  if (!isRecord(v))
    return r.fault(
      'manifest-series',
      ['series'],
      '"series" must be a map: the series\' id and title, and this book\'s number in it',
      `write ${SERIES_EXAMPLE}, or remove "series" for a book on its own`,
    );
  const before = r.faulted;
  r.faulted = false;
  const allowed = ['id', 'title', 'number', 'after', 'first-chapter'];
  for (const key of Object.keys(v)) {
    if (allowed.includes(key)) continue;
    const near = nearestName(key, allowed);
    r.fault(
      'manifest-series',
      ['series', key],
      `series has "${key}", which it does not take`,
      `${near ? `did you mean "${near}"? ` : ''}series takes "id", "title", "number", "after", "first-chapter"`,
    );
  }
  const id = typeof v.id === 'string' ? v.id.trim() : undefined;
  if (id === undefined || !REVERSE_DNS.test(id))
    r.fault(
      'manifest-series',
      ['series', 'id'],
      `the series' id must be reverse-DNS, found ${json(v.id)}`,
      'write id: org.example.numbers under series:, the same in every book of the series; it can never change',
    );
  else if (id === bookId)
    r.fault(
      'manifest-series',
      ['series', 'id'],
      `the series' id is the book's own id, "${id}"`,
      "give the series an id of its own, such as the book's id without the book's number; every book of the series writes the same",
    );
  if (!isNonBlank(v.title) || !oneLine(v.title))
    r.fault(
      'manifest-series',
      ['series', 'title'],
      'the series needs a title, on one line',
      "write title: Numbers That Make Sense under series:, the series' name as the library shows it",
    );
  const number = wholeFromOne(v.number);
  if (number === undefined)
    r.fault(
      'manifest-series',
      ['series', 'number'],
      `the book's number in the series must be a whole number from 1, found ${json(v.number)}`,
      "write number: 1 for the series' first book, number: 2 for the next",
    );
  const after = typeof v.after === 'string' ? v.after.trim() : undefined;
  if ('after' in v && (after === undefined || !REVERSE_DNS.test(after)))
    r.fault(
      'manifest-series',
      ['series', 'after'],
      `after must be the book id of the book before this one, found ${json(v.after)}`,
      "write after: and that book's id as its book.yml gives it, such as org.example.numbers-1",
    );
  else if (after !== undefined && after === bookId)
    r.fault(
      'manifest-series',
      ['series', 'after'],
      'after names this book itself',
      'write the id of the book that comes before this one in the series',
    );
  else if (number !== undefined && number > 1 && after === undefined)
    r.fault(
      'manifest-series',
      ['series', 'number'],
      `book ${number} of a series names the book before it, so the reader can tell the learner how far they got there`,
      "write after: and the book id of the series' previous book under series:",
    );
  else if (number === 1 && after !== undefined)
    r.fault(
      'manifest-series',
      ['series', 'after'],
      "the series' first book has no book before it",
      'remove after:, or give this book its number in the series',
    );
  const first = 'first-chapter' in v ? wholeFromOne(v['first-chapter']) : 1;
  if (first === undefined)
    r.fault(
      'manifest-series',
      ['series', 'first-chapter'],
      `first-chapter must be a whole number from 1, found ${json(v['first-chapter'])}`,
      "write first-chapter: and the number this book's first chapter takes: one more than the last chapter's of the book before it",
    );
  if (!r.faulted)
    out.series = {
      id,
      title: collapse(v.title as string),
      number,
      ...(after !== undefined ? { after } : {}),
      ...(first !== 1 ? { firstChapter: first } : {}),
    };
  r.faulted ||= before;
}

/** Reads book.yml: the manifest, or undefined when the file has any fault; its findings are appended. */
export function readManifest(
  file: SourceFile,
  diagnostics: Diagnostic[],
): { manifest?: SourceManifest; lines?: LineLookup } {
  const yaml = readYaml(file, diagnostics);
  if (!yaml) return {};
  const lines: LineLookup = (path) => yaml.lookup(path);
  const doc = yaml.value;
  if (!isRecord(doc)) {
    diagnostics.push(
      diagnostic({
        severity: 'error',
        rule: 'manifest-empty',
        file: file.path,
        message: 'book.yml is empty',
        fix: 'add id, title, version, spec, language, authors and capabilities',
      }),
    );
    return { lines };
  }
  const r = new ManifestReader(yaml, file, diagnostics);
  baseFields(r, doc);
  const out: Out = {};
  for (const [key, value] of Object.entries(doc)) if (!NEVER_PASSED.has(key)) out[key] = value;
  const caps = isRecord(doc.capabilities) ? doc.capabilities : {};
  out.capabilities = { ...caps, required: caps.required ?? [], optional: caps.optional ?? [] };
  const readers: [string, (v: unknown) => void][] = [
    ['parts', (v) => readParts(r, v, out)],
    ['front', (v) => readChapterIds(r, 'front', v, out)],
    ['back', (v) => readChapterIds(r, 'back', v, out)],
    ['cover', (v) => readCover(r, 'cover', v, out)],
    ['back-cover', (v) => readCover(r, 'back-cover', v, out)],
    ['subtitle', (v) => readSubtitle(r, v, out)],
    ['description', (v) => readDescription(r, v, out)],
    ['release', (v) => readRelease(r, v, out)],
    ['approvers', (v) => readNames(r, 'approvers', v, out)],
    ['coming', (v) => readNames(r, 'coming', v, out)],
    ['whats-new', (v) => readWhatsNew(r, v, doc.version, out)],
    ['answers', (v) => readAnswers(r, v, out)],
    ['working', (v) => readWorking(r, v, out)],
    ['reprint', (v) => readChapterIds(r, 'reprint', v, out)],
    ['audience', (v) => readAudience(r, v, out)],
    ['edition', (v) => readEdition(r, v, out)],
    ['series', (v) => readSeries(r, v, doc.id, out)],
  ];
  for (const [key, read] of readers) if (key in doc) read(doc[key]);
  return r.faulted ? { lines } : { manifest: out as SourceManifest, lines };
}
