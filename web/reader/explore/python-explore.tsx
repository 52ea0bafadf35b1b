// An explore whose model is a Python function of the book: until the model has given its values for
// the starting parameters, the block shows its prose and a status line; then the explore proper
// takes over, with a line that says while the model works out new values or could not.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { BlockFrame, exploreLabel } from '../controls/block-frame';
import { useRuntime } from '../code/runtime-context';
import type { Value } from '../expr/values';
import { isNode } from '../package/content';
import type { NodeProps } from '../render/context';
import { NodeList } from '../render/nodes';
import { addExploreStyles } from '../../styles/reader-sheets';
import { compileExplore } from './compile';
import { ExploreBlock } from './explore-block';
import type { ExploreState } from './explore-state';
import {
  keepModelInStep,
  pythonModelLink,
  pythonSpecOf,
  type ModelSyncStatus,
  type PythonModelLink,
} from './python-link';

/** Where a Python model's start stands. */
type Start =
  | { readonly phase: 'starting' }
  | { readonly phase: 'no-runtime' }
  | { readonly phase: 'problem'; readonly error: string }
  | { readonly phase: 'failed' }
  | { readonly phase: 'ready'; readonly link: PythonModelLink; readonly defaults: ReadonlyMap<string, Value> };

/** The book's grader files as the reader session holds them. */
const graderFilesOf = (session: unknown): Readonly<Record<string, string>> | undefined => {
  const files = (session as { graderFiles?: unknown } | null)?.graderFiles;
  return typeof files === 'object' && files !== null ? (files as Record<string, string>) : undefined;
};

/** An explore node: drawn at once, or after its Python model's first values. */
export function ExploreEntry(props: NodeProps) {
  return pythonSpecOf(props.node) ? <PythonExploreBlock {...props} /> : <ExploreBlock {...props} />;
}

/** The line under a running explore that says the model is working, or could not. */
function ModelSyncLine(props: { link: PythonModelLink; state: ExploreState; exploreId: string }) {
  const words = useWords();
  const [status, setStatus] = useState<ModelSyncStatus>('idle');
  const { state, link } = props;
  useEffect(() => {
    const sync = keepModelInStep({
      link,
      params: state.compiled.params,
      exploreId: props.exploreId,
      values: state.values,
      start: state.compiled.defaults(),
      replace: (values) => state.replace(values),
      onStatus: setStatus,
    });
    return () => sync.dispose();
  }, [link, state]);
  if (status === 'idle') return null;
  return status === 'updating' ? (
    <p class="fenn-explore-python" data-python-model="updating" aria-hidden="true">
      {words.t('python.updating')}
    </p>
  ) : (
    <p class="fenn-explore-python" data-python-model="failed" role="status">
      {words.t('python.updateFailed')}
    </p>
  );
}

/** An explore with a Python model: a status line until the model's first values, then the explore. */
export function PythonExploreBlock(props: NodeProps) {
  const { node } = props;
  const words = useWords();
  const runtime = useRuntime('python');
  const spec = useMemo(() => pythonSpecOf(node), [node]);
  const id = typeof node.id === 'string' ? node.id : '';
  const files = graderFilesOf(props.session.session);
  const [start, setStart] = useState<Start>({ phase: 'starting' });
  useEffect(() => void addExploreStyles(document), []);

  useEffect(() => {
    if (!spec) return;
    if (!runtime) {
      setStart({ phase: 'no-runtime' });
      return;
    }
    // The book's files come with the reader session; the status says "starting" until it is there.
    if (!files) return;
    if (!Object.hasOwn(files, spec.file)) {
      setStart({
        phase: 'problem',
        error: `explore "${id}": the book has no file ${spec.file}; add it under graders/ or fix the python: item in :model:`,
      });
      return;
    }
    const compiled = compileExplore(node, words);
    const declared = Array.isArray(node.params) ? node.params.length : 0;
    if (compiled.params.length < declared) {
      setStart({ phase: 'problem', error: `explore "${id}": a parameter has no default` });
      return;
    }
    setStart({ phase: 'starting' });
    const link = pythonModelLink(runtime, compiled.params, spec, files[spec.file]);
    let gone = false;
    link.compute(compiled.defaults()).then(
      (outcome) => {
        if (gone) return;
        if (outcome.ok) {
          setStart({ phase: 'ready', link, defaults: outcome.values });
        } else {
          console.warn(`Fennwold: explore "${id}": ${outcome.message}`);
          setStart({ phase: 'problem', error: outcome.message });
        }
      },
      (error: unknown) => {
        if (gone) return;
        console.warn(`Fennwold: explore "${id}": ${error instanceof Error ? error.message : String(error)}`);
        setStart({ phase: 'failed' });
      },
    );
    return () => {
      gone = true;
    };
  }, [spec, runtime, files, node, words]);

  if (start.phase === 'ready') {
    const { link } = start;
    return (
      <ExploreBlock
        {...props}
        pythonDefaults={start.defaults}
        status={(state) => <ModelSyncLine link={link} state={state} exploreId={id} />}
      />
    );
  }

  const { label, tag } = exploreLabel(node.enumerator as string | number | undefined, words);
  const prose = Array.isArray(node.children) ? (node.children as unknown[]).filter(isNode) : [];
  return (
    <BlockFrame
      kind="explore"
      id={id ? `explore-${id}` : 'explore'}
      label={label}
      {...(tag ? { tag } : {})}
      name={label}
    >
      <div class="fenn-explore" data-locked="true">
        <NodeList nodes={prose} />
        {start.phase === 'starting' ? (
          <p class="fenn-explore-python" role="status" data-python-model="starting">
            {words.t('python.starting')}
          </p>
        ) : start.phase === 'no-runtime' ? (
          <p class="fenn-explore-python" role="status" data-python-model="failed">
            {words.t('python.noRuntime')}
          </p>
        ) : start.phase === 'failed' ? (
          <p class="fenn-explore-python" role="status" data-python-model="failed">
            {words.t('python.failed')}
          </p>
        ) : (
          <p
            class="fenn-explore-problem fenn-ex-note fenn-ex-note--error"
            role="status"
            data-python-model="failed"
            data-book-error={start.error}
          >
            {words.t('explore.problem')}
          </p>
        )}
      </div>
    </BlockFrame>
  );
}
