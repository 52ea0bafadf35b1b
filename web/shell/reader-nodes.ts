// The components the reader screen draws the book's interactive nodes with, by node type: the
// exercise card and the quick check of the answering screens.
import type { ComponentType } from 'preact';
import { ANSWERING_RENDERERS } from '../reader/answering/renderers';
import type { NodeProps } from '../reader/render/context';

/** The reader screen's node components, by `fenn:` node type. */
export const READER_NODE_COMPONENTS: Readonly<Record<string, ComponentType<NodeProps>>> = ANSWERING_RENDERERS;
