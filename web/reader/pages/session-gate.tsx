// The checkpoint block drawn for a `fenn:gate` over the reader session: the gate's snapshot,
// the clock warning, whether it turned passed while on screen, and the facts around it.
import { useContext, useEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { useRenderEnv, type NodeProps } from '../render/context';
import { OutlinesContext } from './concept-places';
import { GateBlock } from './gate-block';
import { gateFacts } from './gate-facts';
import { pageSession, useSessionSnapshot } from './use-session';

/** The gate block of a chapter, following the session. */
export function SessionGateBlock({ node, session: context }: NodeProps) {
  const words = useWords();
  const env = useRenderEnv();
  const places = useContext(OutlinesContext);
  const session = pageSession(context);
  const snapshot = useSessionSnapshot(session);
  const id = typeof node.id === 'string' ? node.id : '';
  const gate = snapshot?.gates[id];

  // A gate that turns passed while the learner looks at it is marked so, until the page goes.
  const seen = useRef<boolean | undefined>(undefined);
  const [justPassed, setJustPassed] = useState(false);
  useEffect(() => {
    if (gate === undefined) return;
    if (seen.current === false && gate.passed) setJustPassed(true);
    seen.current = gate.passed;
  }, [gate?.passed]);

  const facts = gateFacts({
    gate: gate ?? { chapter: '', passed: false, certifies: [], missed: [] },
    blocks: session?.blocks ?? { exercises: new Map(), chapterOf: new Map() },
    concepts: env.book.concepts,
    stateOf: (c) => snapshot?.concepts[c]?.state,
    places,
    now: snapshot?.now ?? context.now(),
    words,
  });
  return (
    <GateBlock
      node={node}
      snapshot={gate}
      clockBehindMs={snapshot?.clockAheadWarning ? snapshot.clockAheadMs : undefined}
      hasSession={session !== null}
      justPassed={justPassed}
      facts={facts}
    />
  );
}
