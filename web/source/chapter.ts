// One chapter's text to its content tree and diagnostics: parse, explain the fences,
// turn the parser's messages into diagnostics, lower, and order the findings by line.
import type { ContentNode } from '../reader/package/content';
import { type Diagnostic, diagnostic } from '../history/diagnostic';
import { splitLines } from '../history/context';
import { scanFences } from './fences';
import { lowerChapter } from './lowering';
import { OWN_NAMES, parseChapterMyst } from './parse';
import { type GuardHit, type GuardKind, MAX_DIRECTIVE_DEPTH, MAX_TABLE_CELLS } from './parse-guards';
import { nearestName } from './split';

/** A compiled chapter: its path and top-level content nodes. */
export interface CompiledChapter {
  readonly file: string;
  readonly children: ContentNode[];
}

interface ParserMessage {
  reason: string;
  fatal?: boolean | null;
  ruleId?: string | null;
  line?: number | null;
}

const UNKNOWN_DIRECTIVE = /^unknown directive: (.*)$/;
const OWN_OPTION_NOTE = /\(in ([^()]+)\)$/;
const DIRECTIVE_NAMES = [...OWN_NAMES, 'important'];

/** The diagnostic of one parser message, or undefined for the option notes the own directives make themselves. */
function fromParser(message: ParserMessage, file: string): Diagnostic | undefined {
  const reason = message.reason;
  const inName = OWN_OPTION_NOTE.exec(reason)?.[1];
  if (inName !== undefined && OWN_NAMES.includes(inName) && reason.includes('option')) return undefined;
  const line = typeof message.line === 'number' ? message.line : undefined;
  const unknown = UNKNOWN_DIRECTIVE.exec(reason);
  if (unknown) {
    const near = nearestName(unknown[1], DIRECTIVE_NAMES);
    return diagnostic({
      severity: 'error',
      rule: `myst:${message.ruleId ?? 'parse'}`,
      file,
      message: reason,
      line,
      fix: near !== undefined ? `did you mean {${near}}?` : 'check the directive name',
    });
  }
  return diagnostic({
    severity: message.fatal ? 'error' : 'warning',
    rule: `myst:${message.ruleId ?? 'parse'}`,
    file,
    message: reason,
    line,
  });
}

const GUARD_TEXTS: Record<GuardKind, { message: string; fix: string }> = {
  'directive-depth': {
    message: `directives are nested more than ${MAX_DIRECTIVE_DEPTH} deep here; the ones deeper in are read as plain code`,
    fix: 'move the inner directives out, so that no directive sits inside more than a few others',
  },
  'table-size': {
    message: `the chapter's tables hold more than ${MAX_TABLE_CELLS.toLocaleString('en')} cells in all; this table and the ones after it are left out`,
    fix: 'split the data over several chapters, or keep it in a file under data/ and read it from a cell',
  },
};

function fromGuard(hit: GuardHit, file: string): Diagnostic {
  return diagnostic({ severity: 'error', rule: hit.kind, file, line: hit.line, ...GUARD_TEXTS[hit.kind] });
}

/** Compiles one chapter; faults in the text become diagnostics, sorted by line. */
export function compileChapter(text: string, file: string): { chapter: CompiledChapter; diagnostics: Diagnostic[] } {
  const { tree, file: parsed, guards } = parseChapterMyst(text, file);
  const fences = scanFences(tree, splitLines(text), file);
  const parser = (parsed.messages as ParserMessage[])
    .map((m) => fromParser(m, file))
    .filter((d): d is Diagnostic => d !== undefined);
  const lowered = lowerChapter(tree, file, text);
  const diagnostics = [...guards.map((hit) => fromGuard(hit, file)), ...fences, ...parser, ...lowered.diagnostics]
    .map((entry, order) => ({ entry, order }))
    .sort((a, b) => (a.entry.line ?? 0) - (b.entry.line ?? 0) || a.order - b.order)
    .map(({ entry }) => entry);
  return { chapter: { file, children: lowered.children }, diagnostics };
}
