// The release rules of a check run: release: approved turned into the approved chapters, no
// released chapter taken back, mentions of chapters still to come, and a partial release that
// teaches every concept it practises and links nowhere outside itself.
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import { chapterKey } from '../reader/package/model';
import type { CompiledChapter } from '../source/chapter';
import type { SourceManifest } from '../source/manifest';
import type { PackagedChapters } from '../source/packaged';
import { nearestName } from '../source/split';
import type { CheckContext } from './context';
import type { EditorialRecord } from './editorial-record';
import { LockError, readLock } from './lock';

/** What release: approved makes of the manifest: whether it applies, and the manifest to package by. */
export interface ApprovedRelease {
  readonly applies: boolean;
  readonly manifest?: SourceManifest;
}

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter((s): s is string => typeof s === 'string') : []);
const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;

/**
 * Applies release: approved: the release takes the approved chapters in reading order, and the
 * planned or absent chapters without a file come first in the coming list, by id.
 */
export function approvedRelease(
  manifest: SourceManifest | undefined,
  chapters: readonly CompiledChapter[],
  editorial: EditorialRecord,
): ApprovedRelease {
  if (!manifest?.release?.approved) return { applies: false, manifest };
  const states = new Map((editorial.status ?? []).map((e) => [e.id.normalize('NFC'), e]));
  const ids = chapters.map((c) => chapterKey(c.file));
  const approved = ids.filter((id) => states.get(id)?.state === 'approved');
  const withFile = new Set(ids);
  const coming = [...states.values()]
    .filter((e) => !withFile.has(e.id.normalize('NFC')) && (e.state === 'planned' || e.state === 'absent'))
    .sort((a, b) => byCodeUnits(a.id, b.id))
    .map((e) => e.title ?? e.id);
  return {
    applies: true,
    manifest: {
      ...manifest,
      release: { ...manifest.release, chapters: approved },
      coming: [...coming, ...(manifest.coming ?? [])],
    },
  };
}

// Node types whose text is not running prose: code, mathematics, comments, roles and references.
const NOT_PROSE = new Set([
  'code',
  'inlineCode',
  'math',
  'inlineMath',
  'comment',
  'mystComment',
  'mystRole',
  'crossReference',
  'fenn:x',
  'fenn:xmath',
  'html',
]);
const MENTIONS = [
  /(?<![\p{L}\p{N}])([Cc]hapters?)\s+(\d+)/gu,
  /(?<![\p{L}\p{N}])([Рр]озділ\p{L}*)\s+(\d+)/gu,
  /(?<![\p{L}\p{N}])([Гг]лав\p{L}*)\s+(\d+)/gu,
];

// Every prose text of a chapter with its line.
function proseTexts(
  nodes: readonly ContentNode[],
  parentLine: number | undefined,
  out: { text: string; line?: number }[],
) {
  for (const node of nodes) {
    if (!isNode(node) || NOT_PROSE.has(node.type)) continue;
    const line = lineOf(node) ?? parentLine;
    if (node.type === 'text' && typeof node.value === 'string') out.push({ text: node.value, line });
    proseTexts(childNodes(node), line, out);
  }
}

/** The release rules; the runner calls them only with a manifest and without `all`. */
export function releaseRules(context: CheckContext, view: PackagedChapters, manifest: SourceManifest): void {
  const chapters = context.book.chapters as readonly CompiledChapter[];
  const ids = chapters.map((c) => chapterKey(c.file));
  const releaseLine = context.yamlKeyLine('book.yml', 'release');
  const shipped = new Set(view.released);

  // 1. Released chapters are never taken back.
  let lockReleased: Readonly<Record<string, string>> | undefined;
  if (context.files.lock) {
    try {
      lockReleased = readLock(context.files.lock.content).released;
    } catch (e) {
      if (!(e instanceof LockError)) throw e;
    }
  }
  for (const [id, title] of Object.entries(lockReleased ?? {})) {
    if (shipped.has(id)) continue;
    if (ids.includes(id)) {
      context.error(
        'release-withdrawn',
        'book.yml',
        releaseLine,
        `${id} (${title}) was released before, and this release leaves it out; a learner may have progress in it, so a released chapter is fixed in place, never taken back`,
        `add ${id} to release.chapters`,
        'release',
      );
      continue;
    }
    const sameTitle = ids.filter((other) => view.titles[other] === title);
    if (sameTitle.length === 1) {
      const renamed = sameTitle[0];
      if (!shipped.has(renamed)) {
        context.error(
          'release-withdrawn',
          'book.yml',
          releaseLine,
          `${id} (${title}) was released before; it is ${renamed} now, and this release leaves it out`,
          `add ${renamed} to release.chapters: a released chapter is fixed in place, never taken back`,
          'release',
        );
      }
      continue;
    }
    const near = nearestName(id, ids);
    context.error(
      'release-withdrawn',
      'fenn.lock',
      context.findLine('fenn.lock', JSON.stringify(id)),
      `fenn.lock records ${id} (${title}) as released, but the book has no chapter ${id} any more; a learner may have progress in it`,
      `restore chapters/${id}.md` +
        (near
          ? `; if you renamed it to ${near}, release ${near} and write "${near}" in place of "${id}" in "released" in fenn.lock`
          : '') +
        `; if you took it out on purpose, retire its ids and remove its line from "released" in fenn.lock`,
      'release',
    );
  }

  // 2. Mentions of chapters still to come.
  const packaged = new Set(view.packaged.map((c) => c.file));
  if (view.allComing.length > 0) {
    const coming = new Map(view.allComing.map((entry) => [entry.number, entry]));
    for (const chapter of chapters) {
      if (!packaged.has(chapter.file)) continue;
      const texts: { text: string; line?: number }[] = [];
      proseTexts(chapter.children, undefined, texts);
      const said = new Set<string>();
      for (const { text, line } of texts) {
        for (const pattern of MENTIONS) {
          for (const match of text.matchAll(pattern)) {
            const entry = coming.get(Number(match[2]));
            const key = `${line}:${match[2]}`;
            if (!entry || said.has(key)) continue;
            said.add(key);
            context.report({
              severity: 'note',
              rule: 'release-mention',
              file: chapter.file,
              line,
              message: `"${match[0]}" names ${entry.title}, which is still to come in this release (the contents show it coming)`,
              fix: `keep it if the chapter is on its way; release ${entry.id ?? 'it'} or reword the sentence if the promise no longer holds`,
            });
          }
        }
      }
    }
  }
  if (!view.partial) return;

  // 3. Every concept a released chapter practises is taught by a released checkpoint.
  const graph = context.book.graph as { concepts?: Record<string, { title?: string; requires?: unknown }> } | undefined;
  const concepts = graph?.concepts ?? {};
  const certifiers = new Map<string, { chapter: string; gate: string; number: number }>();
  const taught = new Set<string>();
  for (const { node, file } of context.gates) {
    const id = chapterKey(file);
    for (const c of strings(node.certifies)) {
      if (packaged.has(file)) taught.add(c);
      const number = view.numbers[id] ?? Infinity;
      const known = certifiers.get(c);
      if (!known || number < known.number) certifiers.set(c, { chapter: id, gate: String(node.id ?? ''), number });
    }
  }
  const releasedLines = manifest.release && !manifest.release.approved;
  for (const id of view.released) {
    const file = chapters.find((c) => chapterKey(c.file) === id)?.file;
    const own: string[] = [];
    for (const { node, file: f } of context.exercises) if (f === file) own.push(...strings(node.concepts));
    for (const { node, file: f } of context.gates) if (f === file) own.push(...strings(node.certifies));
    const needed = [...new Set(own)];
    for (let i = 0; i < needed.length; i++) {
      for (const r of strings(concepts[needed[i]]?.requires)) if (!needed.includes(r)) needed.push(r);
    }
    const line =
      (releasedLines
        ? context.findLine(
            'book.yml',
            new RegExp(`(^|[\\s\\[,"'])${id.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}($|[\\s\\],"'])`),
            releaseLine ?? 1,
          )
        : undefined) ?? releaseLine;
    for (const c of needed) {
      if (!Object.hasOwn(concepts, c) || taught.has(c)) continue;
      const certifier = certifiers.get(c);
      if (!certifier) continue;
      const title = concepts[c]?.title ?? c;
      context.error(
        'release-prerequisite',
        'book.yml',
        line,
        own.includes(c)
          ? `release ships ${id}, which practises the concept "${c}" (${title}), but no released chapter teaches it with a checkpoint, so a learner could never show it until a later release`
          : `release ships ${id}, which needs, through graph.yml requires, the concept "${c}" (${title}), but no released chapter teaches it with a checkpoint, so its exercises would stay locked until a later release`,
        `add ${certifier.chapter} to release.chapters: its checkpoint ${certifier.gate} certifies "${c}"`,
        'release',
      );
    }
  }

  // 4. No link out of the release.
  for (const chapter of chapters) {
    if (!packaged.has(chapter.file)) continue;
    const visit = (nodes: readonly ContentNode[], parentLine: number | undefined) => {
      for (const node of nodes) {
        if (!isNode(node)) continue;
        const line = lineOf(node) ?? parentLine;
        const target = node.target as { file?: string } | undefined;
        if (node.type === 'crossReference' && typeof target?.file === 'string' && !packaged.has(target.file)) {
          const kind = typeof node.kind === 'string' && node.kind !== '' ? node.kind : 'ref';
          const label = String(node.label ?? node.identifier ?? '');
          const other = chapterKey(target.file);
          const number = view.numbers[other];
          context.error(
            'release-link',
            chapter.file,
            line,
            `the {${kind}} to "${label}" points into ${other}, which this release leaves out, so the link would lead nowhere`,
            `add ${other} to release.chapters, or name it in words${number !== undefined ? ` ("Chapter ${number}")` : ''}, which the contents show coming`,
            kind,
          );
        }
        visit(childNodes(node), line);
      }
    };
    visit(chapter.children, undefined);
  }
}
