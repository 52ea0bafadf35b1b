// "How this is checked": a code exercise's grader shown read-only, with a scratch copy to try
// things in on a runtime of its own.
import { useContext, useEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { CellRunner } from './cell-runner';
import { CodeField } from './code-field';
import { LANGUAGE_NAME } from './run-texts';
import { RuntimesContext } from './runtime-context';

/** What the viewer shows. */
export interface GraderViewerProps {
  domId: string;
  grader: { readonly file: string; readonly function: string; readonly source: string };
  language: string;
}

/** The grader viewer of a code exercise. */
export function GraderViewer({ domId, grader, language }: GraderViewerProps) {
  const words = useWords();
  const [copy, setCopy] = useState(0);
  const copyButton = useRef<HTMLButtonElement>(null);
  const file = grader.file.replace(/^.*\//, '');
  return (
    <details class="fenn-grader" data-grader-viewer="" id={`${domId}-grader`}>
      <summary>{words.t('grader.how')}</summary>
      <p>
        Your code is checked by this {LANGUAGE_NAME} function, <code>{grader.function}</code> in <code>{file}</code>. It
        runs your code in a fresh {LANGUAGE_NAME}, then looks at what it did. It is read-only; copy it to a scratch cell
        to experiment with it.
      </p>
      <CodeField
        initial={grader.source}
        label={words.t('grader.source', { file })}
        id={`${domId}-grader-code`}
        readOnly
      />
      <div class="fenn-code-actions">
        <button
          ref={copyButton}
          type="button"
          class="fenn-btn"
          data-action="copy-to-scratch"
          onClick={() => setCopy((n) => n + 1)}
        >
          {words.t('grader.copy')}
        </button>
      </div>
      {copy > 0 ? (
        <ScratchCopy
          key={copy}
          domId={`${domId}-scratch`}
          source={grader.source}
          file={file}
          language={language}
          onClose={() => {
            setCopy(0);
            setTimeout(() => copyButton.current?.focus(), 0);
          }}
        />
      ) : null}
    </details>
  );
}

function ScratchCopy(props: { domId: string; source: string; file: string; language: string; onClose: () => void }) {
  const words = useWords();
  const runtimes = useContext(RuntimesContext);
  const [runtime] = useState(() => runtimes.scratch?.(props.language));
  useEffect(() => runtimes.holdScratch?.(props.language), []);
  const titleId = `${props.domId}-title`;
  return (
    <section class="fenn-scratch" data-scratch="" aria-labelledby={titleId}>
      <p class="fenn-scratch-title" id={titleId}>
        {words.t('grader.scratch')}
      </p>
      <p>
        A copy of {props.file} to try things in. It runs on its own: nothing here changes how your work is checked or
        your progress.
      </p>
      <CellRunner
        runtime={runtime}
        code={props.source}
        domId={props.domId}
        editorLabel={words.t('grader.scratchEditor', { language: LANGUAGE_NAME, file: props.file })}
        autoFocus
        actions={
          <button type="button" class="fenn-btn fenn-btn--quiet" data-action="close-scratch" onClick={props.onClose}>
            {words.t('grader.close')}
          </button>
        }
      />
    </section>
  );
}
