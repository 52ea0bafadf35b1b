// The print rules of a check run: every block has a print form, every formula can be set by the
// typesetter of the printed book, and no running text asks a reader of paper to drag or click.
// Prediction prompts are read as paper prints them, their screen instructions taken out.
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import { chapterKey } from '../reader/package/model';
import type { SourceManifest } from '../source/manifest';
import type { CheckContext } from './context';
import type { DiagnosticInput } from './diagnostic';
import { tryTexToTypst } from './tex-to-typst';

/** The content kinds that have a print form. */
const PRINT_FORMS = new Set([
  'fenn:explore',
  'fenn:predict',
  'fenn:exercise',
  'fenn:answer',
  'fenn:gate',
  'fenn:check',
  'fenn:cell',
  'fenn:starter',
  'fenn:solution',
  'fenn:hint',
  'fenn:wrong',
  'fenn:x',
  'fenn:xmath',
]);
const BLOCKS = new Set(['fenn:exercise', 'fenn:check', 'fenn:explore', 'fenn:gate', 'fenn:predict', 'fenn:cell']);
const PRINTABLE_POSITION_VIEWS = new Set(['plane', 'line']);

const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const kindOf = (node: ContentNode) => node.type.replace(/^fenn:/, '');
const directiveOf = (node: ContentNode) =>
  typeof node.id === 'string' && node.id !== '' ? `${kindOf(node)} ${node.id}` : kindOf(node);

/** The nodes that hang off a node besides its children: an explore's or a cell's prediction. */
const attached = (node: ContentNode): ContentNode[] => (isNode(node.predict) ? [node.predict] : []);

const SCREEN_WORDS: Readonly<Record<string, RegExp>> = {
  en: /(?<![\p{L}\p{N}])(drag(?:ging|ged|s)?|click(?:ing|ed|s)?|tap(?:ping|ped|s)?|swipe|swiping|sliders?|buttons?|hover(?:ing)?|scroll(?:ing)?|run (?:the|this|each|every) cells?)(?![\p{L}\p{N}])/iu,
  uk: /(?<![\p{L}\p{N}])((?:перетяг|клацн|клаца|повзун|кнопк|прокрут)\p{L}*|торкнися|торкніться)(?![\p{L}\p{N}])/iu,
  ru: /(?<![\p{L}\p{N}])((?:перета|кликн|клика|ползун|кнопк|прокрут)\p{L}*|коснись|коснитесь)(?![\p{L}\p{N}])/iu,
};

const LEAD_INS: Readonly<Record<string, RegExp>> = {
  en: /^Before (?:you|we) (?:drag|move|touch|click|tap|change|try|use)[^:,]*[:,]\s*/u,
  uk: /^(?:Перш ніж|Перед тим як)\s+(?:\p{L}+\s+)?(?:щось\s+)?(?:перетягн|пересун|рухат|натисн|торкн|клацн|змін|спробу|скориста|використа)\p{L}*[^:,]*[:,]\s*/u,
  ru: /^(?:Прежде чем|Перед тем как)\s+(?:\p{L}+\s+)?(?:что-(?:то|нибудь)\s+)?(?:перетащ|передвин|подвин|двига|нажа|нажм|косн|кликн|измен|попроб|использ|воспольз)\p{L}*[^:,]*[:,]\s*/u,
};
const INSTRUCTIONS: Readonly<Record<string, string>> = {
  en: 'Drag|Click|Tap|Press|Swipe|Slide|Touch',
  uk: 'Перетягніть|Перетягни|Натисніть|Натисни|Торкніться|Торкнися|Клацніть|Клацни|Пересуньте|Пересунь',
  ru: 'Перетащите|Перетащи|Нажмите|Нажми|Коснитесь|Коснись|Кликните|Кликни|Передвиньте|Передвинь|Подвиньте|Подвинь',
};

const languageOf = (language: unknown) =>
  typeof language === 'string' && language.toLowerCase().slice(0, 2) in SCREEN_WORDS
    ? language.toLowerCase().slice(0, 2)
    : 'en';

// A text with its instruction sentences taken out: those that start at its beginning or after a
// sentence's end with an instruction verb, through their own end.
function withoutInstructions(text: string, language: string): string {
  const verbs = INSTRUCTIONS[language];
  const sentence = new RegExp(`(^|[.!?])(\\s*)(?:${verbs})(?![\\p{L}\\p{N}])[^.!?]*[.!?]`, 'gu');
  let out = text;
  for (let previous = ''; previous !== out;) {
    previous = out;
    out = out.replace(sentence, (_m, end: string) => end);
  }
  return out;
}

/** A prediction's prompt as paper prints it: screen lead-ins and instruction sentences taken out. */
export function adaptPrompt(
  nodes: readonly ContentNode[],
  language: string,
): { nodes: ContentNode[]; changed: boolean } {
  const lang = languageOf(language);
  let changed = false;
  let first = true;
  const adaptParagraph = (paragraph: ContentNode, isFirst: boolean): ContentNode => {
    const children = childNodes(paragraph).map((child, index) => {
      if (child.type !== 'text' || typeof child.value !== 'string') return child;
      let value = child.value;
      if (isFirst && index === 0) {
        const lead = LEAD_INS[lang].exec(value);
        if (lead) value = value.slice(lead[0].length).replace(/^\p{Ll}/u, (c) => c.toUpperCase());
      }
      value = withoutInstructions(value, lang);
      if (index === childNodes(paragraph).length - 1) value = value.replace(/\s+$/u, '');
      if (index === 0) value = value.replace(/^\s+/u, '');
      if (value === child.value) return child;
      changed = true;
      return { ...child, value };
    });
    return { ...paragraph, children };
  };
  const out = nodes.map((node) => {
    if (node.type !== 'paragraph') return node;
    const adapted = adaptParagraph(node, first);
    first = false;
    return adapted;
  });
  return { nodes: out, changed };
}

// The text of a paragraph without its code.
function proseOf(node: ContentNode): string {
  if (node.type === 'inlineCode' || node.type === 'code') return ' ';
  if (node.type === 'text' && typeof node.value === 'string') return node.value;
  return childNodes(node).map(proseOf).join('');
}

/** The formula of a node as the typesetter gets it, and as the author wrote it. */
function formulaOf(node: ContentNode): { tex: string; shown: string } | undefined {
  if ((node.type === 'math' || node.type === 'inlineMath') && typeof node.value === 'string') {
    return { tex: node.value, shown: node.value };
  }
  if (node.type === 'fenn:xmath') {
    const pieces = Array.isArray(node.tex) ? (node.tex as string[]) : [];
    const values = childNodes(node);
    const between = (i: number, text: (v: ContentNode) => string) => (i < values.length ? text(values[i]) : '');
    return {
      tex: pieces.map((p, i) => p + between(i, () => '{1}')).join(''),
      shown: pieces.map((p, i) => p + between(i, (v) => `{x}\`${String(v.expr ?? '')}\``)).join(''),
    };
  }
  return undefined;
}

/** Every node reachable from a node's members: children, predictions, choices' content, given cells. */
function memberNodes(node: ContentNode): ContentNode[] {
  const out: ContentNode[] = [];
  const collect = (value: unknown, depth: number) => {
    if (depth > 6 || value === null || typeof value !== 'object') return;
    if (Array.isArray(value)) {
      for (const item of value) collect(item, depth + 1);
      return;
    }
    if (isNode(value as ContentNode)) {
      out.push(value as ContentNode);
      return;
    }
    for (const member of Object.values(value)) collect(member, depth + 1);
  };
  for (const [key, value] of Object.entries(node)) if (key !== 'position' && key !== 'type') collect(value, 0);
  return out;
}

/** Where the print rules report: the check context, or a list kept for the next run. */
type Sink = Pick<CheckContext, 'error' | 'warn'>;

/**
 * The print findings of each top-level node by the node, with the chapter's file, language and
 * reprint setting they were found under. Compiled nodes are never changed, and an edit leaves
 * most of them the very objects of the last compile, so they are not walked again.
 */
const foundBefore = new WeakMap<
  ContentNode,
  { readonly setting: string; readonly found: readonly DiagnosticInput[] }
>();

/** The print rules: print forms, print mathematics and screen words. */
export function printRules(context: CheckContext): void {
  const manifest = context.book.manifest as SourceManifest | undefined;
  const language = languageOf(manifest?.language);
  const reprinted = new Set((manifest?.reprint ?? []).map(chapterKey));
  for (const chapter of context.book.chapters) {
    const reprint = reprinted.has(chapterKey(chapter.file));
    const setting = `${chapter.file}\n${language}\n${reprint}`;
    for (const node of chapter.children) {
      if (!isNode(node)) continue;
      let known = foundBefore.get(node);
      if (known?.setting !== setting) {
        const found: DiagnosticInput[] = [];
        const record =
          (severity: 'error' | 'warning') =>
          (rule: string, file: string, line: number | undefined, message: string, fix?: string, directive?: string) =>
            found.push({ severity, rule, file, message, line, fix, directive });
        nodePrintRules({ error: record('error'), warn: record('warning') }, chapter.file, [node], language, reprint);
        known = { setting, found };
        foundBefore.set(node, known);
      }
      for (const finding of known.found) context.report(finding);
    }
  }
}

/** The print rules over some top-level nodes of one chapter. */
function nodePrintRules(
  context: Sink,
  file: string,
  nodes: readonly ContentNode[],
  language: string,
  reprint: boolean,
): void {
  const chapter = { file, children: nodes };
  // Print forms.
  {
    const visit = (nodes: readonly ContentNode[]) => {
      for (const node of nodes) {
        if (!isNode(node)) continue;
        if (node.type.startsWith('fenn:') && !PRINT_FORMS.has(node.type)) {
          context.error(
            'print-form-missing',
            chapter.file,
            lineOf(node),
            `{${kindOf(node)}} has no print form, so the book cannot be typeset`,
            'replace it with a block that has one (SPEC 11)',
            directiveOf(node),
          );
        }
        const view = node.view as { kind?: unknown } | undefined;
        if (
          node.type === 'fenn:answer' &&
          node.answerType === 'position' &&
          !PRINTABLE_POSITION_VIEWS.has(String(view?.kind))
        ) {
          context.error(
            'print-form-missing',
            chapter.file,
            lineOf(node),
            `answer "${String(node.id ?? '')}" of type position needs a plane view to print`,
            'give the answer :view: plane(xmin..xmax, ymin..ymax)',
            'answer position',
          );
        }
        visit([...childNodes(node), ...attached(node)]);
      }
    };
    visit(chapter.children);
  }

  // Print mathematics.
  {
    const seen = new Set<ContentNode>();
    const visit = (node: ContentNode, parentLine: number | undefined, block: ContentNode | undefined) => {
      if (seen.has(node)) return;
      seen.add(node);
      const line = lineOf(node) ?? parentLine;
      const inside = BLOCKS.has(node.type) ? node : block;
      const formula = formulaOf(node);
      if (formula) {
        const result = tryTexToTypst(formula.tex);
        if (!result.ok) {
          context.error(
            'print-math',
            chapter.file,
            line,
            `the formula $${formula.shown}$ cannot be set: ${result.error.message}`,
            result.error.fix || 'use TeX from the supported subset (SPEC 11)',
            inside ? directiveOf(inside) : 'math',
          );
        }
        if (node.type === 'fenn:xmath') return;
      }
      for (const child of memberNodes(node)) visit(child, line, inside);
    };
    for (const node of chapter.children) visit(node, undefined, undefined);
  }

  // Screen words.
  {
    const check = (nodes: readonly ContentNode[], prose: boolean) => {
      for (const node of nodes) {
        if (!isNode(node) || node.type === 'fenn:wrong' || node.type === 'fenn:hint') continue;
        if (node.type === 'paragraph') {
          if (!prose) continue;
          const found = SCREEN_WORDS[language].exec(proseOf(node));
          if (found) {
            context.warn(
              'print-screen-words',
              chapter.file,
              lineOf(node),
              `the text says "${found[1]}", which a reader of the printed book cannot do`,
              'word it so it reads well on paper too, e.g. "work through" instead of "drag" or "run"',
            );
          }
          continue;
        }
        if (reprint && (node.type === 'fenn:exercise' || node.type === 'fenn:check')) {
          if (node.reprint === true)
            check(
              childNodes(node).filter((c) => c.type === 'fenn:solution'),
              true,
            );
          else check(childNodes(node), true);
          continue;
        }
        if (node.type === 'fenn:predict') {
          check(adaptPrompt(childNodes(node), language).nodes, true);
          continue;
        }
        check(childNodes(node), prose);
        for (const prediction of attached(node)) check(adaptPrompt(childNodes(prediction), language).nodes, true);
      }
    };
    check(chapter.children, !reprint);
  }
}
