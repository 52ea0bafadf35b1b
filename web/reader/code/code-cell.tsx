// A runnable Python cell of a chapter: the block frame "Python · cell n" around a cell runner on
// the page's runtime of the cell's language, locked behind its predictions until they are committed.
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { addExerciseStyles } from '../../styles/reader-sheets';
import { useWords } from '../../i18n/context';
import { BlockFrame } from '../controls/block-frame';
import { useRenderEnv, type NodeProps } from '../render/context';
import { useCellPredictions } from '../predict/cell-predictions';
import { CellRunner, type CellRunnerHandle } from './cell-runner';
import { LANGUAGE_NAME } from './run-texts';
import { useRuntime } from './runtime-context';

let outsideCells = 0;

/** The cell block, drawn by the renderer for a `fenn:cell`. */
export function CodeCell({ node, session }: NodeProps) {
  const words = useWords();
  const env = useRenderEnv();
  const language = typeof node.runtime === 'string' && node.runtime !== '' ? node.runtime : 'python';
  const runtime = useRuntime(language);
  const domId = useMemo(() => env.anchors.cells.get(node) ?? `fenn-cell-x${++outsideCells}`, [node, env.anchors]);
  const n = domId.replace(/^fenn-cell-/, '');
  const code = typeof node.code === 'string' ? node.code : '';
  const runner = useRef<CellRunnerHandle>(null);
  // The prediction forms use the exercise interface's fields and buttons.
  useEffect(() => {
    if (Array.isArray(node.predicts) && node.predicts.length > 0) addExerciseStyles(document);
  }, [node]);
  const predictions = useCellPredictions(node, session, domId, runner);
  return (
    <BlockFrame kind="cell" id={domId} label={LANGUAGE_NAME} name={words.t('code.cell', { n })}>
      <CellRunner
        runtime={runtime}
        code={code}
        domId={domId}
        editorLabel={words.t('code.cellEditor', { language: LANGUAGE_NAME, n })}
        {...(typeof node.timeoutMs === 'number' ? { timeoutMs: node.timeoutMs } : {})}
        autoRun={node.run === 'auto'}
        locked={predictions.locked}
        lockedNote={predictions.note}
        before={predictions.forms}
        handle={runner}
      />
    </BlockFrame>
  );
}
