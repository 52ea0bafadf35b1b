// The explore block of a chapter: its prose at the starting values, the prediction that locks it,
// its figure, the controls and readouts, random draws, reset, and a polite announcer that says
// what changed after each burst of changes.
import type { ComponentChildren } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addControlStyles } from '../controls/number-field';
import { Announcer } from '../controls/announcer';
import { BlockFrame, exploreLabel } from '../controls/block-frame';
import { evaluateText } from '../expr';
import { num, type Value } from '../expr/values';
import { isNode, type ContentNode } from '../package/content';
import { RenderContext, useRenderEnv, withEnv, type NodeProps } from '../render/context';
import { NodeList } from '../render/nodes';
import { predictionText } from '../render/prediction-text';
import { FigureExport } from '../export/export-panel';
import type { ValueResolver } from '../render/resolvers';
import { addExerciseStyles, addExploreStyles } from '../../styles/reader-sheets';
import { ExplorePredictionForm } from '../predict/explore-prediction-form';
import { exploreOf, predictSession, usePredictSnapshot } from '../predict/predict-session';
import { compileExplore, DRAW_PRESS, lineFractions, type CompiledExplore } from './compile';
import { drawOf, exploreState, keepDraw, keptDraw, type ExploreState } from './explore-state';
import { answerFigureAt, markerFieldsOn, toggledByView } from './answer-view-figure';
import { expectedMarker, markerFromAnswer, markerShape } from '../predict/marker-answer';
import type { MarkerFieldSpec } from '../predict/marker-fields';
import { figureFor } from './explore-figure';
import { ParamControlView, ReadoutList } from './param-controls';
import { useNowEffect } from './now-effect';
import { workingMode } from '../package/model';
import { WorkingPanel } from '../scratch/working-panel';
import { stubStore } from '../scratch/work-store';

/** The key of the store that keeps nothing of a prediction's scratch paper. */
const NOT_KEPT = {};

/** What the explore block may be handed besides its node: a Python model's first values. */
export interface ExploreExtras {
  readonly pythonDefaults?: ReadonlyMap<string, Value>;
  /** Drawn after the prose: the Python model's status line. */
  readonly status?: (state: ExploreState) => ComponentChildren;
}

const storage = (): Storage | undefined => {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
};

/** The prose's inline values at the explore's starting values. */
function startResolver(compiled: CompiledExplore, writer: { valueTex(v: Value): string }): ValueResolver {
  const scope = compiled.evaluate(compiled.defaults()).env;
  return (expr) => {
    if (!scope) return { tex: '', ok: false, error: compiled.broken ?? 'the explore has no value at its start' };
    try {
      return { tex: writer.valueTex(evaluateText(scope, expr)), ok: true };
    } catch (e) {
      return { tex: '', ok: false, error: e instanceof Error ? e.message : String(e) };
    }
  };
}

/** The explore block, drawn by the renderer for a `fenn:explore`. */
export function ExploreBlock(props: NodeProps & ExploreExtras) {
  const { node, session: ctx } = props;
  const words = useWords();
  const env = useRenderEnv();
  const id = typeof node.id === 'string' ? node.id : '';
  const domId = id ? `explore-${id}` : 'explore';
  const { label, tag } = exploreLabel(node.enumerator as string | number | undefined, words);
  const compiled = useMemo(
    () =>
      compileExplore(node, words, {
        ...(env.book.logBase !== undefined ? { logBase: env.book.logBase } : {}),
        ...(props.pythonDefaults ? { pythonDefaults: props.pythonDefaults } : {}),
      }),
    [node, words, env.book.logBase, props.pythonDefaults],
  );
  const session = predictSession(ctx);
  const snapshot = usePredictSnapshot(session);
  const shown = exploreOf(snapshot, id);
  const predictNode = isNode(node.predict) ? node.predict : undefined;
  const predict = shown?.predict;
  const locked = predictNode !== undefined && (shown === undefined || shown.controlsLocked);
  const committed = predict?.committed === true;
  const start = predict?.start ?? { x: 0, y: 0 };
  const state = useMemo(() => exploreState(compiled, { marker: start }), [compiled]);
  useEffect(() => () => state.dispose(), [state]);
  const answerType = predict?.answerType ?? (predictNode ? String(predictNode.answerType ?? 'number') : undefined);
  const shape = answerType === 'position' ? markerShape(compiled.viewKind) : undefined;
  // The fields beside the marker read the figure as it stands at the start: its step, marks and size.
  const markerFields = useMemo((): MarkerFieldSpec | undefined => {
    if (shape === undefined || compiled.broken) return undefined;
    if (shape === 'plane') return { shape };
    return markerFieldsOn(answerFigureAt(state, node.view, compiled.show));
  }, [shape, state]);
  const expectedAt = committed && shape ? expectedMarker(shape, predict?.expected, words.decimalComma) : undefined;

  // A committed answer stands where the learner put it, after a reload too.
  const answerKey = committed ? JSON.stringify(predict?.answer ?? null) : '';
  useEffect(() => {
    if (!committed || !shape) return;
    const at = markerFromAnswer(shape, predict?.answer, words.decimalComma);
    if (at) state.marker.value = at;
  }, [answerKey, shape, state]);
  const announcer = useMemo(() => new Announcer(), []);
  useEffect(() => () => announcer.dispose(), [announcer]);
  const region = useRef<HTMLDivElement>(null);
  useEffect(() => announcer.attach(region.current), [announcer]);
  const [, setTick] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const committedHere = useRef(false);
  const restored = useRef(false);
  const learnerMoved = useRef(false);
  const figureName = label;

  useEffect(() => {
    addExploreStyles(document);
    addExerciseStyles(document);
    addControlStyles(document);
  }, []);

  // The block re-renders on every committed change of values; the announcer says them once.
  useNowEffect(() => {
    state.values.value;
    setTick((n) => n + 1);
    if (!learnerMoved.current) return;
    if (compiled.readouts.length > 0) announcer.announce(state.readoutSentence());
  });

  // A kept draw comes back the first time the block shows unlocked.
  useEffect(() => {
    if (locked || restored.current || !compiled.draws) return;
    restored.current = true;
    const n = keptDraw(storage(), env.book.id, id);
    if (n > 0) state.replace(new Map([...state.values.value, [DRAW_PRESS, num(n)]]));
  }, [locked, compiled]);

  // A committed prediction taken back (progress reset) puts everything back at the start.
  const wasCommitted = useRef(committed);
  useEffect(() => {
    if (wasCommitted.current && !committed) {
      state.replace(compiled.defaults());
      state.marker.value = start;
    }
    wasCommitted.current = committed;
  }, [committed]);

  // After a commit made here the learner goes on in the figure or its controls.
  useEffect(() => {
    if (locked || !committedHere.current) return;
    committedHere.current = false;
    setTimeout(() => {
      const target = root.current?.querySelector<HTMLElement>(
        '.fenn-explore-figure [tabindex="0"], .fenn-explore-figure button:not([disabled]), .fenn-explore-controls input:not([disabled]), .fenn-explore-controls button:not([disabled])',
      );
      target?.focus();
    }, 0);
  }, [locked]);

  const set = (name: string, value: Value) => {
    learnerMoved.current = true;
    state.set(name, value);
  };
  const learnerState: ExploreState = useMemo(
    () => ({ ...state, set: (n: string, v: Value) => (set(n, v), true) }),
    [state],
  );

  const onCommit = async (answer: unknown) => {
    if (!session) return words.t('predict.stillLoading');
    let problem: string | undefined;
    try {
      const result = await session.predict(id, answer as never);
      if (!result.committed) problem = result.problem.message || words.t('predict.empty');
      else {
        committedHere.current = true;
        const p = result.snapshot.explores[id]?.predict;
        if (p) announcer.announce(predictionText({ ...p, ...(p.choices ? { choices: p.choices } : {}) }, words), true);
      }
    } catch {
      problem = words.t('predict.saveFailed');
    }
    if (problem) announcer.announce(problem, true);
    return problem;
  };

  const draw = drawOf(state.values.value);
  const setDraw = (n: number) => {
    learnerMoved.current = true;
    state.replace(new Map([...state.values.value, [DRAW_PRESS, num(n)]]));
    keepDraw(storage(), env.book.id, id, n);
    announcer.announce(n === 0 ? words.t('draws.backDone') : words.t('draws.newDone', { n: n + 1 }), true);
  };
  const firstDraw = useRef<HTMLButtonElement>(null);

  const reset = () => {
    learnerMoved.current = false;
    state.replace(compiled.defaults());
    keepDraw(storage(), env.book.id, id, 0);
    const figure =
      node.enumerator !== undefined
        ? words.t('figure.label', { number: String(node.enumerator) })
        : words.t('explore.theFigure');
    announcer.announce(words.t('explore.resetDone', { figure }), true);
  };

  const Figure = compiled.broken ? undefined : figureFor(compiled.viewKind, compiled.columns.length > 0);
  const prose = Array.isArray(node.children) ? (node.children as unknown[]).filter(isNode) : [];
  const resolver = useMemo(() => startResolver(compiled, env.tex), [compiled, env.tex]);
  const controllable = compiled.params.filter((p) => p.control !== 'constant');
  const fractions = lineFractions(node.view);

  return (
    <BlockFrame kind="explore" id={domId} label={label} {...(tag ? { tag } : {})} name={figureName}>
      <div class="fenn-explore" ref={root} data-locked={locked ? 'true' : 'false'}>
        <RenderContext.Provider value={withEnv(env, { resolver })}>
          <NodeList nodes={prose} />
          {predictNode ? (
            <div class="fenn-predict fenn-predict-prompt">
              <p class="fenn-block-sublabel">{words.t(committed ? 'predict.after' : 'predict.before')}</p>
              <NodeList
                nodes={Array.isArray(predictNode.children) ? (predictNode.children as unknown[]).filter(isNode) : []}
              />
            </div>
          ) : null}
        </RenderContext.Provider>
        {props.status?.(learnerState)}
        {compiled.broken ? (
          <p class="fenn-explore-problem fenn-ex-note fenn-ex-note--error" data-book-error={compiled.broken}>
            {words.t('explore.problem')}
          </p>
        ) : null}
        {Figure ? (
          <Figure
            state={learnerState}
            view={node.view}
            domId={domId}
            name={figureName}
            locked={locked}
            hidden={predictNode !== undefined && !committed}
            marker={shape !== undefined}
            committed={committed}
            {...(expectedAt && predict?.expected
              ? {
                  expected: {
                    at: expectedAt,
                    label: predict.expected.text,
                    ...(predict.expected.tex ? { tex: predict.expected.tex } : {}),
                  },
                }
              : {})}
            announce={(text, keep) => announcer.announce(text, keep)}
          />
        ) : null}
        {predictNode ? (
          <ExplorePredictionForm
            domId={domId}
            name={figureName}
            node={predictNode}
            predict={predict}
            ready={session !== null && shown !== undefined}
            backend={ctx.backend}
            inApp={ctx.inApp}
            marker={state.marker}
            {...(markerFields ? { markerFields } : {})}
            onMarkerTyped={(axis, v) => (state.marker.value = { ...state.marker.value, [axis]: v })}
            onCommit={onCommit}
            {...(session ? { preview: (text: string) => session.previewPredict(id, text) } : {})}
          />
        ) : null}
        {predictNode && workingMode(predictNode) !== 'off' ? (
          // Working a number out on paper before committing it; nothing written here is kept.
          <WorkingPanel
            key={id}
            exerciseId={id}
            variant={0}
            mode={workingMode(predictNode)}
            domId={`${domId}-predict`}
            now={ctx.now}
            say={(text) => announcer.announce(text)}
            kept={false}
            store={stubStore(NOT_KEPT)}
          />
        ) : null}
        {Figure && (predictNode === undefined || committed) ? (
          <FigureExport domId={domId} defaultTitle={figureName} />
        ) : null}
        {compiled.broken ? null : (
          <div class="fenn-explore-panel">
            {compiled.draws ? (
              <div class="fenn-explore-draws" role="group" aria-label={words.t('draws.group')}>
                <button
                  type="button"
                  class="fenn-btn"
                  ref={firstDraw}
                  disabled={locked}
                  aria-describedby={`${domId}-draw`}
                  onClick={() => setDraw(Math.min(draw + 1, 1000000))}
                >
                  {words.t('draws.again')}
                </button>
                <span id={`${domId}-draw`} class="fenn-explore-draw">
                  {words.t('draws.count', { n: draw + 1 })}
                </span>
                {draw > 0 ? (
                  <button
                    type="button"
                    class="fenn-btn fenn-btn--quiet"
                    disabled={locked}
                    onClick={() => {
                      setDraw(0);
                      firstDraw.current?.focus();
                    }}
                  >
                    {words.t('draws.first')}
                  </button>
                ) : null}
                {locked && compiled.params.length === 0 ? (
                  <p class="fenn-explore-locked">{words.t('draws.locked')}</p>
                ) : null}
              </div>
            ) : null}
            {compiled.params.length > 0 ? (
              <fieldset class="fenn-explore-controls" disabled={locked}>
                <legend class={words.presentation.controlsHeading ? undefined : 'fenn-visually-hidden'}>
                  {words.t('explore.controls')}
                </legend>
                {locked ? <p class="fenn-explore-locked">{words.t('explore.locked')}</p> : null}
                {compiled.params
                  .filter((p) => !toggledByView(compiled.viewKind, p))
                  .map((p) => (
                    <ParamControlView
                      key={p.name}
                      param={p}
                      state={learnerState}
                      domId={domId}
                      {...(fractions !== undefined ? { fractions } : {})}
                    />
                  ))}
                {!locked && controllable.length > 0 ? (
                  <button type="button" class="fenn-btn fenn-btn--quiet fenn-explore-reset" onClick={reset}>
                    {words.t('explore.reset')}
                  </button>
                ) : null}
              </fieldset>
            ) : null}
            <ReadoutList specs={compiled.readouts} values={state.evaluation.value.readouts} />
          </div>
        )}
        <div class="fenn-visually-hidden" aria-live="polite" ref={region} />
      </div>
    </BlockFrame>
  );
}
