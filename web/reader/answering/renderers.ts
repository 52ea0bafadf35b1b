// The node components answering brings to a page's render context.
import type { ComponentType } from 'preact';
import type { NodeProps } from '../render/context';
import { ExerciseCard } from './exercise-card';
import { QuickCheck } from './quick-check';

/** The exercise card and the quick check, by the node type they draw. */
export const ANSWERING_RENDERERS: Readonly<Record<string, ComponentType<NodeProps>>> = Object.freeze({
  'fenn:exercise': ExerciseCard,
  'fenn:check': QuickCheck,
});
