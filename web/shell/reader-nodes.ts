// The components the reader screen draws the book's interactive nodes with, by node type: the
// reading pages' exercise cards, quick checks, checkpoints and code cells.
import type { ComponentType } from 'preact';
import { PAGE_RENDERERS } from '../reader/pages/renderers';
import type { NodeProps } from '../reader/render/context';

/** The reader screen's node components, by `fenn:` node type. */
export const READER_NODE_COMPONENTS: Readonly<Record<string, ComponentType<NodeProps>>> = PAGE_RENDERERS;
