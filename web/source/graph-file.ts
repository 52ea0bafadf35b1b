// graph.yml to the concept graph the compiled book carries, every concept checked.
import type { SourceFile } from '../history/context';
import { type Diagnostic, diagnostic } from '../history/diagnostic';
import { ID_RULE } from '../reader/package/content';
import { type KeyPath, isRecord, readYaml } from './yaml-file';

/** One concept of the graph, as written. */
export interface SourceConcept {
  readonly title: string;
  readonly requires?: readonly string[];
  readonly section?: string;
  readonly [key: string]: unknown;
}

/** The concept graph compiled from graph.yml. */
export interface SourceGraph {
  readonly concepts: Readonly<Record<string, SourceConcept>>;
  readonly [key: string]: unknown;
}

/** Reads graph.yml: the graph, or undefined when it has any fault; its findings are appended. */
export function readGraph(
  file: SourceFile,
  diagnostics: Diagnostic[],
): { graph?: SourceGraph; lines?: (path: KeyPath) => number | undefined } {
  const yaml = readYaml(file, diagnostics);
  if (!yaml) return {};
  const lines = (path: KeyPath) => yaml.lineOf(path);
  let faulted = false;
  const fault = (rule: string, path: KeyPath, message: string, fix: string) => {
    faulted = true;
    diagnostics.push(
      diagnostic({
        severity: 'error',
        rule,
        file: file.path,
        message,
        line: yaml.lookup(path) ?? yaml.lookup(path.slice(0, 2)),
        fix,
      }),
    );
  };
  const doc = yaml.value;
  const concepts = isRecord(doc) ? doc.concepts : undefined;
  if (!isRecord(concepts)) {
    fault(
      'graph-concepts',
      ['concepts'],
      '"concepts" must be a map of concept ids',
      'write concepts: followed by a line "    my-concept: { title: My concept }"',
    );
    return { lines };
  }
  for (const [id, concept] of Object.entries(concepts)) {
    const at = ['concepts', id];
    if (!ID_RULE.test(id))
      fault(
        'id-format',
        at,
        `concept id "${id}" is not kebab-case`,
        'use lowercase letters, digits and single hyphens',
      );
    if (!isRecord(concept) || typeof concept.title !== 'string') {
      fault('graph-title', at, `concept "${id}" needs a title`, `write ${id}: { title: ... }`);
      continue;
    }
    if (
      'requires' in concept &&
      (!Array.isArray(concept.requires) || !concept.requires.every((x) => typeof x === 'string'))
    )
      fault(
        'graph-requires',
        [...at, 'requires'],
        `requires of "${id}" must be a list of concept ids`,
        'write requires: [other-concept]',
      );
    if ('section' in concept && (typeof concept.section !== 'string' || concept.section.trim() === ''))
      fault(
        'graph-section',
        [...at, 'section'],
        `section of "${id}" must be the label of a section heading`,
        'put (label)= on its own line before the heading that teaches it, then write section: label',
      );
  }
  return faulted
    ? { lines }
    : { graph: { ...(doc as Record<string, unknown>), concepts: concepts as Record<string, SourceConcept> }, lines };
}
