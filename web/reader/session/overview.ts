// The knowledge overview: every concept's state grouped by the chapter that
// teaches it, with the gates of each chapter and the counts over all concepts.
import type { Progress } from '../../records/progress';
import type { ConceptState } from '../../records/types';
import { deepFreeze } from './snapshot';
import type { NamedConcept } from './types';

/** A gate as the overview lists it. */
export interface OverviewGateData {
  readonly id: string;
  readonly chapter: string;
  readonly passed: boolean;
  readonly passedAt?: number;
  readonly certifies: readonly NamedConcept[];
}

/** A concept as the overview lists it. */
export interface OverviewConceptData {
  readonly id: string;
  readonly title: string;
  readonly state: ConceptState;
  readonly gates: readonly string[];
  readonly missing: readonly NamedConcept[];
  readonly dueAt?: number;
  readonly learnedState?: 'learned' | 'shaky';
  readonly certifiedBy?: { readonly gateId: string; readonly chapter: string; readonly passedAt: number };
  readonly opensAfter?: { readonly gateId: string; readonly chapter: string };
}

/** The whole overview at one time. */
export interface KnowledgeOverviewData {
  readonly now: number;
  readonly chapters: readonly {
    readonly chapter: string;
    readonly concepts: readonly OverviewConceptData[];
    readonly gates: readonly OverviewGateData[];
  }[];
  readonly counts: Readonly<Record<ConceptState, number>>;
  readonly total: number;
  readonly dueItems: number;
  readonly nextDueAt?: number;
}

/** Builds the overview from the progress model, with the chapters in book order. */
export function knowledgeOverview(
  progress: Progress,
  chapterFiles: readonly string[],
  now: number,
): KnowledgeOverviewData {
  const { index } = progress;
  const title = (id: string) => index.concepts.get(id)?.title ?? id;
  const counts: Record<ConceptState, number> = { locked: 0, open: 0, learned: 0, due: 0, shaky: 0 };
  const gateStatus = new Map([...index.gates.keys()].map((id) => [id, progress.gateStatus(id)]));
  const byChapter = new Map<string, { concepts: OverviewConceptData[]; gates: OverviewGateData[] }>();
  const chapterEntry = (chapter: string) => {
    let entry = byChapter.get(chapter);
    if (!entry) {
      entry = { concepts: [], gates: [] };
      byChapter.set(chapter, entry);
    }
    return entry;
  };
  let nextDueAt: number | undefined;

  for (const concept of index.concepts.values()) {
    const status = progress.conceptStatus(concept.id, now);
    counts[status.state]++;
    const entry: { -readonly [K in keyof OverviewConceptData]: OverviewConceptData[K] } = {
      id: concept.id,
      title: concept.title,
      state: status.state,
      gates: [...concept.certifiedBy],
      missing: status.missing.map((id) => ({ id, title: title(id) })),
    };
    if (status.dueAt !== undefined) {
      entry.dueAt = status.dueAt;
      if (status.dueAt > now && (nextDueAt === undefined || status.dueAt < nextDueAt)) nextDueAt = status.dueAt;
    }
    if (status.learnedState !== undefined) {
      entry.learnedState = status.learnedState;
      let first: { gateId: string; chapter: string; passedAt: number } | undefined;
      for (const gateId of concept.certifiedBy) {
        const passedAt = gateStatus.get(gateId)?.passedAt;
        if (passedAt !== undefined && (first === undefined || passedAt < first.passedAt)) {
          first = { gateId, chapter: index.gates.get(gateId)?.chapter ?? '', passedAt };
        }
      }
      if (first) entry.certifiedBy = first;
    }
    if (status.state === 'locked') {
      const opener = [...index.gates.values()].find((g) => g.certifies.some((c) => status.missing.includes(c)));
      if (opener) entry.opensAfter = { gateId: opener.id, chapter: opener.chapter };
    }
    const home =
      index.gates.get(concept.certifiedBy[0] ?? '')?.chapter ??
      index.exercises.get(concept.exercises[0] ?? '')?.chapter ??
      '';
    chapterEntry(home).concepts.push(entry);
  }

  for (const gate of index.gates.values()) {
    const status = gateStatus.get(gate.id);
    chapterEntry(gate.chapter).gates.push({
      id: gate.id,
      chapter: gate.chapter,
      passed: status?.passed ?? false,
      ...(status?.passedAt !== undefined ? { passedAt: status.passedAt } : {}),
      certifies: gate.certifies.map((id) => ({ id, title: title(id) })),
    });
  }

  const order = [...chapterFiles, ...[...byChapter.keys()].filter((c) => !chapterFiles.includes(c))];
  const chapters = order.flatMap((chapter) => {
    const entry = byChapter.get(chapter);
    return entry && entry.concepts.length + entry.gates.length > 0 ? [{ chapter, ...entry }] : [];
  });
  return deepFreeze({
    now,
    chapters,
    counts,
    total: index.concepts.size,
    dueItems: progress.reviewSession(now).items.length,
    ...(nextDueAt !== undefined ? { nextDueAt } : {}),
  });
}
