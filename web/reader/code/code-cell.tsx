// A runnable Python cell of a chapter: the block frame "Python · cell n" around a cell runner on
// the page's runtime of the cell's language.
import { useMemo } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { BlockFrame } from '../controls/block-frame';
import { useRenderEnv, type NodeProps } from '../render/context';
import { CellRunner } from './cell-runner';
import { LANGUAGE_NAME } from './run-texts';
import { useRuntime } from './runtime-context';

let outsideCells = 0;

/** The cell block, drawn by the renderer for a `fenn:cell`. */
export function CodeCell({ node }: NodeProps) {
  const words = useWords();
  const env = useRenderEnv();
  const language = typeof node.runtime === 'string' && node.runtime !== '' ? node.runtime : 'python';
  const runtime = useRuntime(language);
  const domId = useMemo(() => env.anchors.cells.get(node) ?? `fenn-cell-x${++outsideCells}`, [node, env.anchors]);
  const n = domId.replace(/^fenn-cell-/, '');
  const code = typeof node.code === 'string' ? node.code : '';
  return (
    <BlockFrame kind="cell" id={domId} label={LANGUAGE_NAME} name={words.t('code.cell', { n })}>
      <CellRunner
        runtime={runtime}
        code={code}
        domId={domId}
        editorLabel={words.t('code.cellEditor', { language: LANGUAGE_NAME, n })}
        {...(typeof node.timeoutMs === 'number' ? { timeoutMs: node.timeoutMs } : {})}
        autoRun={node.run === 'auto'}
      />
    </BlockFrame>
  );
}
