// The history of the open chapter: save a version of the book, the chapter's versions with the
// approvals and names that mark them, bring one back, and compare two as pages or as source.
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { failureText } from '../editor/errors';
import type { ChapterRow } from '../history/editorial-state';
import type { ChapterHistory, CompareResult, HistoryEntry, HistoryMarker } from '../history/history-ops';
import type { EditorState } from '../editor/backend';
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';
import { SourceDiffView } from './source-diff-view';

/** Two versions of a chapter to compare as pages ("now" for the file as it is). */
export interface CompareRequest {
  readonly chapter: string;
  readonly file: string;
  readonly from: string;
  readonly to: string;
  /** The chapter's number in the book, so the panes number its formulas and figures as the reader does. */
  readonly number?: number;
}

/** Properties of the history panel. */
export interface HistoryPanelProps {
  readonly backend: EditorialBackend;
  readonly view: EditorState | undefined;
  readonly chapter: ChapterRow | undefined;
  readonly versions: number;
  readonly act: EditorialPartProps['act'];
  readonly openCompare: (request: CompareRequest) => void;
}

/** The line that stands for the panel in a folder without history. */
const NOT_VERSIONED: Readonly<Record<string, string>> = {
  'no-git': 'History needs git, and git is not installed. Install it, then run fenn init in the book folder.',
  off: 'History needs git, and FENN_GIT=off turns it off.',
  'not-versioned': 'History needs git, and the book is not in a git repository. Run fenn init in the book folder.',
};

/** A marker of a version in words. */
export function markerText(marker: HistoryMarker): string {
  if (marker.kind === 'named') return `Named: ${marker.name}`;
  return `Approved${marker.section ? ` (${marker.section})` : ''} by ${marker.by} on ${marker.at}`;
}

/** The history panel of the open chapter. */
export function HistoryPanel({ backend, view, chapter, versions, act, openCompare }: HistoryPanelProps) {
  const [read, setRead] = useState<ChapterHistory | undefined>(undefined);
  const [error, setError] = useState<string | undefined>(undefined);
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('now');
  const [patch, setPatch] = useState<CompareResult | undefined>(undefined);
  const [patchError, setPatchError] = useState<string | undefined>(undefined);
  const [message, setMessage] = useState('');
  const [name, setName] = useState('');
  const asked = useRef<string | undefined>(undefined);
  const id = useId();
  const chapterId = chapter?.file ? chapter.id : undefined;
  const versioning = view?.versioning;

  useEffect(() => {
    setPatch(undefined);
    setPatchError(undefined);
    asked.current = chapterId;
    if (chapterId === undefined || versioning !== 'versioned') {
      setRead(undefined);
      return;
    }
    if (read?.chapter !== chapterId) setRead(undefined);
    setError(undefined);
    backend.history(chapterId).then(
      (got) => {
        if (asked.current !== chapterId) return;
        setRead(got);
        setFrom((was) => (got.versions.some((v) => v.short === was) ? was : (got.versions[0]?.short ?? '')));
        setTo((was) => (was === 'now' || got.versions.some((v) => v.short === was) ? was : 'now'));
      },
      (e) => {
        if (asked.current === chapterId) setError(failureText(e));
      },
    );
  }, [backend, chapterId, versions, versioning]);

  if (!view) return <p class="fenn-ed-quiet">Reading the history…</p>;
  if (view.versioning !== 'versioned')
    return <p class="fenn-ed-history-off">{NOT_VERSIONED[view.versioning] ?? NOT_VERSIONED['not-versioned']}</p>;

  const saveVersion = (e: Event) => {
    e.preventDefault();
    if (message.trim() === '') return;
    const named = name.trim();
    void act(async () => {
      const saved = await backend.save(message, named === '' ? undefined : named);
      setMessage('');
      setName('');
      return `Saved version ${saved.short}: ${saved.message}.`;
    });
  };

  const list = read && read.chapter === chapterId ? read : undefined;
  const fullOf = (short: string) => list?.versions.find((v) => v.short === short)?.hash ?? short;

  return (
    <div class="fenn-ed-history">
      <form class="fenn-ed-form" aria-labelledby={`${id}-save`} onSubmit={saveVersion}>
        <h3 id={`${id}-save`}>Save a version</h3>
        <label for={`${id}-message`}>Message: what changed</label>
        <input id={`${id}-message`} value={message} onInput={(e) => setMessage(e.currentTarget.value)} />
        <label for={`${id}-name`}>Name (optional), such as draft 1</label>
        <input id={`${id}-name`} value={name} onInput={(e) => setName(e.currentTarget.value)} />
        <div class="fenn-ed-buttons">
          <button type="submit" class="fenn-ed-primary" disabled={message.trim() === ''}>
            Save a version
          </button>
        </div>
      </form>
      {chapterId === undefined || !chapter?.file ? (
        <p class="fenn-ed-quiet">Open a chapter that has a file to see its versions.</p>
      ) : error !== undefined ? (
        <p class="fenn-ed-error-line" role="alert">
          {error}
        </p>
      ) : !list ? (
        <p class="fenn-ed-quiet">Reading the versions…</p>
      ) : (
        <>
          <section aria-labelledby={`${id}-versions`}>
            <h3 id={`${id}-versions`}>Versions of {list.file}</h3>
            {list.unsaved && <p class="fenn-ed-note">This chapter has changes that are not saved as a version.</p>}
            {list.versions.length === 0 ? (
              <p class="fenn-ed-quiet">No version of this chapter is saved yet.</p>
            ) : (
              <ol class="fenn-ed-versions">
                {list.versions.map((v, i) => (
                  <VersionRow
                    key={v.hash}
                    version={v}
                    canBringBack={i > 0 || list.unsaved}
                    bringBack={() =>
                      void act(async () => {
                        const done = await backend.bringBack(list.chapter, v.hash);
                        return `${done.message}: saved as ${done.short}.`;
                      })
                    }
                  />
                ))}
              </ol>
            )}
          </section>
          {list.versions.length > 0 && (
            <form class="fenn-ed-form" aria-labelledby={`${id}-compare`} onSubmit={(e) => e.preventDefault()}>
              <h3 id={`${id}-compare`}>Compare two versions</h3>
              <label for={`${id}-from`}>From</label>
              <select id={`${id}-from`} value={from} onChange={(e) => setFrom(e.currentTarget.value)}>
                {list.versions.map((v) => (
                  <option key={v.hash} value={v.short}>
                    {v.short} · {v.subject.slice(0, 40)}
                  </option>
                ))}
              </select>
              <label for={`${id}-to`}>To</label>
              <select id={`${id}-to`} value={to} onChange={(e) => setTo(e.currentTarget.value)}>
                <option value="now">Now, as the file is</option>
                {list.versions.map((v) => (
                  <option key={v.hash} value={v.short}>
                    {v.short} · {v.subject.slice(0, 40)}
                  </option>
                ))}
              </select>
              <div class="fenn-ed-buttons">
                <button
                  type="button"
                  class="fenn-ed-primary"
                  onClick={() =>
                    openCompare({
                      chapter: list.chapter,
                      file: list.file,
                      from: fullOf(from),
                      to: to === 'now' ? 'now' : fullOf(to),
                      ...(chapter?.number !== undefined ? { number: chapter.number } : {}),
                    })
                  }
                >
                  Compare as pages
                </button>
                <button
                  type="button"
                  onClick={() => {
                    setPatchError(undefined);
                    backend.compare(list.chapter, from, to === 'now' ? undefined : to).then(
                      (got) => asked.current === list.chapter && setPatch(got),
                      (e) => setPatchError(failureText(e)),
                    );
                  }}
                >
                  Compare the source
                </button>
              </div>
            </form>
          )}
          {patchError !== undefined && (
            <p class="fenn-ed-error-line" role="alert">
              {patchError}
            </p>
          )}
          {patch && <SourceDiffView diff={patch.diff} file={patch.file} from={patch.from} to={patch.to} />}
        </>
      )}
    </div>
  );
}

/** One version in the list, with its markers and Bring back. */
function VersionRow({
  version,
  canBringBack,
  bringBack,
}: {
  version: HistoryEntry;
  canBringBack: boolean;
  bringBack: () => void;
}) {
  return (
    <li class="fenn-ed-version" data-version={version.short}>
      <p class="fenn-ed-version-head">
        <code>{version.short}</code> {version.date.slice(0, 10)} · {version.author}
      </p>
      <p class="fenn-ed-version-subject">{version.subject}</p>
      {version.markers.length > 0 && (
        <ul class="fenn-ed-markers">
          {version.markers.map((m, i) => (
            <li key={i} class={`fenn-ed-marker fenn-ed-marker--${m.kind}`}>
              {markerText(m)}
            </li>
          ))}
        </ul>
      )}
      {canBringBack && (
        <button
          type="button"
          class="fenn-ed-link"
          aria-label={`Bring back version ${version.short}`}
          onClick={bringBack}
        >
          Bring back
        </button>
      )}
    </li>
  );
}
