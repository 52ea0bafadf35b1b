// The learner's marks on the reader screen: one marks state per book and store, the bar's buttons,
// the margin around the chapter page, the list in the contents, the dialog and the status note.
import { createContext, type ComponentChildren } from 'preact';
import { useContext, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../i18n/context';
import { chapterKey } from '../reader/package/model';
import type { ChapterOutline } from '../reader/pages/outlines';
import { markIdOf, type MarkEntry } from '../reader/marks/find';
import { MarksMargin } from '../reader/marks/margin';
import { MarkDialog, restoreFocus, type DialogSubject } from '../reader/marks/mark-dialog';
import { type MarksStore, MarksState } from '../reader/marks/marks-state';
import { MarksButtons, MarksList } from '../reader/marks/marks-views';
import { passages, type Passage } from '../reader/marks/passages';
import { blockElements } from '../reader/paging/block-map';
import { bringIntoView } from '../reader/paging/page-engine';
import { chapterRoute } from '../reader/routes';

/** The passage at the top of the page: the first whose block is not scrolled above `top`, else the first. */
export function topPassage(article: Element, outline: ChapterOutline, top: number): Passage | undefined {
  const list = passages(outline);
  const shown = blockElements(list, article);
  for (const passage of list) {
    const element = shown.get(passage.index);
    if (element && element.getBoundingClientRect().bottom > top) return passage;
  }
  return list[0];
}

/** Where the text starts below the sticky bar. */
function pageTop(doc: Document): number {
  return doc.querySelector('.app-bar')?.getBoundingClientRect().bottom ?? 0;
}

/** What the marks parts of the screen share. */
interface MarksHost {
  readonly marks: MarksState;
  readonly current?: ChapterOutline;
  readonly subject: DialogSubject | null;
  readonly highlight?: number;
  readonly reveal?: number;
  openNew(outline: ChapterOutline, passage: Passage, opener: HTMLElement): void;
  openMark(id: number, opener: HTMLElement): void;
  follow(id: number): void;
  revealDone(elsewhere?: MarkEntry): void;
}

const MarksContext = createContext<MarksHost | null>(null);

/** What the marks of the screen are given. */
export interface ReaderMarksProps {
  /** The store the session writes to; marks are unavailable without one. */
  readonly store: MarksStore | null;
  readonly bookId: string;
  readonly outlines: readonly ChapterOutline[];
  /** The chapter on screen, if any. */
  readonly current?: ChapterOutline;
  /** The section part of the address. */
  readonly section?: string;
  readonly now: () => number;
  /** Replaces the address's fragment without a new history entry. */
  readonly replaceRoute: (fragment: string) => void;
  readonly children: ComponentChildren;
}

/** Keeps the book's marks for everything below it, and shows the dialog and the status note. */
export function ReaderMarks(props: ReaderMarksProps) {
  const words = useWords();
  const { store, bookId, outlines, current, section } = props;
  const marks = useMemo(
    () => new MarksState({ store, bookId, outlines, now: props.now, words }),
    [store, bookId, outlines, words],
  );
  useEffect(() => void marks.load(), [marks]);
  const [subject, setSubject] = useState<DialogSubject | null>(null);
  const [highlight, setHighlight] = useState<number | undefined>(undefined);
  const [reveal, setReveal] = useState<number | undefined>(undefined);
  const opener = useRef<HTMLElement | null>(null);

  // An address naming a mark asks for it to be shown, on every arrival at that address.
  useEffect(() => {
    setReveal(section === undefined ? undefined : markIdOf(section));
  }, [current, section]);

  const article = () => document.querySelector('#main article.fenn-chapter');
  const elementOf = (outline: ChapterOutline, index: number) => {
    const a = article();
    return a ? blockElements(passages(outline), a).get(index) : undefined;
  };

  const host: MarksHost = {
    marks,
    current,
    subject,
    highlight,
    reveal,
    openNew(outline, passage, from) {
      opener.current = from;
      setHighlight(passage.index);
      setSubject({ mode: 'new', outline, passage });
    },
    openMark(id, from) {
      opener.current = from;
      const entry = marks.entries.value.find((e) => e.mark.id === id);
      setHighlight(entry?.outline === current ? entry?.passage?.index : undefined);
      setSubject({ mode: 'view', id });
    },
    follow(id) {
      // Following the link of the address already shown reveals the mark again.
      setReveal(undefined);
      setTimeout(() => {
        if (markIdOf(section ?? '') === id) setReveal(id);
      }, 0);
    },
    revealDone(elsewhere) {
      setReveal(undefined);
      if (elsewhere?.outline && elsewhere.mark.id !== undefined)
        props.replaceRoute(marks.href(elsewhere, (o, s) => chapterRoute(o.slug, s)));
    },
  };

  const close = (saved?: number) => {
    const was = subject;
    setSubject(null);
    setHighlight(undefined);
    const id = saved ?? (was?.mode === 'view' ? was.id : undefined);
    const passage = was?.mode === 'new' ? elementOf(was.outline, was.passage.index) : undefined;
    restoreFocus(document, [
      saved === undefined ? opener.current : undefined,
      id === undefined ? undefined : document.querySelector<HTMLElement>(`[data-mark-id="${id}"]`),
      passage,
    ]);
  };

  const message = marks.message.value;
  return (
    <MarksContext.Provider value={host}>
      {props.children}
      {subject ? (
        <MarkDialog
          marks={marks}
          subject={subject}
          outlines={outlines}
          onChoose={(p) => {
            if (subject.mode !== 'new') return;
            setHighlight(p.index);
            const element = elementOf(subject.outline, p.index);
            if (element) bringIntoView(element, 'nearest');
          }}
          onClose={close}
        />
      ) : null}
      <p class="fenn-marks-status" role="status" aria-live="polite" key={message?.serial}>
        {message?.text ?? ''}
      </p>
    </MarksContext.Provider>
  );
}

/** The bar's "Bookmark" and "I don't get this" buttons, while a chapter is shown. */
export function BarMarks() {
  const host = useContext(MarksContext);
  const current = host?.current;
  if (!host || !current) return null;
  const here = () => {
    const a = document.querySelector('#main article.fenn-chapter');
    return a ? topPassage(a, current, pageTop(document)) : passages(current)[0];
  };
  return (
    <MarksButtons
      marks={host.marks}
      onBookmark={() => {
        const passage = here();
        if (passage) void host.marks.bookmarkHere(current, passage);
      }}
      onAsk={(from) => {
        const passage = here();
        if (passage) host.openNew(current, passage, from);
      }}
    />
  );
}

/** The margin with the question markers around the chapter page. */
export function ChapterMarks({ outline, children }: { outline: ChapterOutline; children: ComponentChildren }) {
  const host = useContext(MarksContext);
  if (!host) return <>{children}</>;
  const viewing =
    host.subject?.mode === 'new' && chapterKey(host.subject.outline.chapter.file) === chapterKey(outline.chapter.file)
      ? host.highlight
      : host.subject?.mode === 'view'
        ? host.highlight
        : undefined;
  return (
    <MarksMargin
      marks={host.marks}
      outline={outline}
      highlight={viewing}
      revealId={host.reveal}
      onRevealDone={host.revealDone}
      onOpen={host.openMark}
      onAsk={(index, from) => {
        const passage = passages(outline)[index];
        if (passage) host.openNew(outline, passage, from);
      }}
    >
      {children}
    </MarksMargin>
  );
}

/** The learner's marks listed in the contents. */
export function ContentsMarks() {
  const host = useContext(MarksContext);
  if (!host) return null;
  return <MarksList marks={host.marks} chapterHref={(o, s) => chapterRoute(o.slug, s)} onFollow={host.follow} />;
}
