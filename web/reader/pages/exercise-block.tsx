// The exercise card as a chapter draws it (the code card for a code exercise): with the section
// groups and the checkpoints' places its lock note speaks of.
import { useContext, useMemo } from 'preact/hooks';
import { ExerciseCard } from '../answering/exercise-card';
import { CodeExerciseCard } from '../code/code-exercise';
import { LockPlacesContext, type LockPlaces } from '../answering/lock-note';
import { walk } from '../package/content';
import type { NodeProps } from '../render/context';
import { OutlinesContext } from './concept-places';
import { SectionGroupsContext } from './section-groups';

/** The exercise card with the book's lock places; a code exercise (a grader or a runtime) gets the code card. */
export function ExerciseBlock(props: NodeProps) {
  const outlines = useContext(OutlinesContext);
  const groups = useContext(SectionGroupsContext);
  const places = useMemo<LockPlaces>(
    () => ({
      groups,
      chapters: outlines.outlines.map((o) => {
        const gates: string[] = [];
        walk(o.chapter.children, (node) => {
          if (node.type === 'fenn:gate' && typeof node.id === 'string') gates.push(node.id);
        });
        return { gates, number: o.number, title: o.title };
      }),
    }),
    [outlines, groups],
  );
  return (
    <LockPlacesContext.Provider value={places}>
      {props.node.grader !== undefined || props.node.runtime !== undefined ? (
        <CodeExerciseCard {...props} />
      ) : (
        <ExerciseCard {...props} />
      )}
    </LockPlacesContext.Provider>
  );
}
