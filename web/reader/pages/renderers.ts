// The node components the reading pages register in the render context: the exercise card (with
// the book's lock places) and quick check of answering, the checkpoint block over the session and
// the runnable code cell and the explore.
import type { ComponentType } from 'preact';
import { ANSWERING_RENDERERS } from '../answering/renderers';
import { CodeCell } from '../code/code-cell';
import { ExploreEntry } from '../explore/python-explore';
import type { NodeProps } from '../render/context';
import { ExerciseBlock } from './exercise-block';
import { SessionGateBlock } from './session-gate';

/** Every registered node component of a chapter, by the node type it draws. */
export const PAGE_RENDERERS: Readonly<Record<string, ComponentType<NodeProps>>> = Object.freeze({
  ...ANSWERING_RENDERERS,
  'fenn:exercise': ExerciseBlock,
  'fenn:gate': SessionGateBlock,
  'fenn:cell': CodeCell,
  'fenn:explore': ExploreEntry,
});
