// The compiler's own findings as the checks pass them on: a YAML file that cannot be read is
// reported once with the line at fault and, where it can tell, the quotes a value needs;
// findings about a configuration file the folder does not have are left to the runner.
import type { Diagnostic } from './diagnostic';
import { diagnostic } from './diagnostic';

/** Which configuration files the folder really has. */
export interface PresentFiles {
  readonly manifest: boolean;
  readonly graph: boolean;
}

const POSITION_TAIL = / at line (\d+), column (\d+):?$/;
/** A mapping line "key: value" whose unquoted value holds ": " itself. */
const UNQUOTED_COLON = /^(\s*(?:-\s+)?)([^\s#'"][^:]*?):\s+([^'"[{|>&*!#\s].*)$/;

/** The first line of a YAML text whose unquoted value contains ": ", with its key and value. */
function colonInValue(text: string): { line: number; key: string; value: string } | undefined {
  const lines = text.split(/\r?\n/);
  for (let i = 0; i < lines.length; i++) {
    const match = UNQUOTED_COLON.exec(lines[i]);
    if (!match) continue;
    const value = match[3].trimEnd();
    if (value.includes(': ')) return { line: i + 1, key: match[2].trim(), value };
  }
  return undefined;
}

/** A YAML syntax finding rewritten: the position out of the message, and a fix for the likely fault. */
export function rewriteYamlSyntax(found: Diagnostic, text: string): Diagnostic {
  let message = found.message;
  let line = found.line;
  let column = found.column;
  const tail = POSITION_TAIL.exec(message);
  if (tail) {
    message = message.slice(0, tail.index);
    line ??= Number(tail[1]);
    column = Number(tail[2]);
  }
  message = `the YAML cannot be read: ${message.replace(/\.+$/, '')}`;
  const colon = colonInValue(text);
  let fix: string;
  if (colon) {
    const quoted = colon.value.replace(/"/g, '\\"');
    fix = `line ${colon.line}: a value that contains ": " needs quotes, as in ${colon.key}: "${quoted}"`;
  } else {
    const position =
      line === undefined ? '' : column === undefined ? ` at line ${line}` : ` at line ${line}, column ${column}`;
    fix = `check the indentation, quotes and brackets${position}: every list [ and map { needs its closing ] or }, and nested keys line up under each other`;
  }
  return diagnostic({ ...found, message, line, column, fix });
}

/**
 * The compiler's findings the checks report: none about a missing book.yml or graph.yml
 * (the runner reports the file missing), one YAML syntax finding per file, and no empty
 * "use one of:" list for an unknown print state.
 */
export function takeOverCompilerFindings(
  found: readonly Diagnostic[],
  present: PresentFiles,
  texts: ReadonlyMap<string, string>,
): Diagnostic[] {
  const out: Diagnostic[] = [];
  const yamlSeen = new Set<string>();
  for (const d of found) {
    if (d.file === 'book.yml' && !present.manifest) continue;
    if (d.file === 'graph.yml' && !present.graph) continue;
    if (d.rule === 'yaml-syntax') {
      if (yamlSeen.has(d.file)) continue;
      yamlSeen.add(d.file);
      out.push(rewriteYamlSyntax(d, texts.get(d.file) ?? ''));
      continue;
    }
    if (d.rule === 'print-unknown' && d.fix !== undefined && /^use one of:\s*$/.test(d.fix)) continue;
    out.push(d);
  }
  return out;
}
