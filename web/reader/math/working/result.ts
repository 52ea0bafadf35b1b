// What the check of one working line says.

import type { LearnerMessage, Value } from '../../expr';
import type { Exact } from './exact';

/** A calculator row's kept value. */
export interface Binding {
  readonly value: Value;
  readonly exact?: Exact;
}

/** What a row binds for the lines below. */
export interface Binds {
  readonly name: string;
  readonly binding: Binding;
}

/** A row the learner can plot: a function along an axis, or an equation in x and y. */
export interface Plot {
  readonly kind: 'function' | 'equation';
  readonly axis?: string;
  readonly sliders: readonly string[];
  readonly text: string;
  readonly tex: string;
  /** A function: (axis value, slider values…); an equation: (x, y, slider values…) giving left − right. */
  readonly at: (...args: number[]) => number | undefined;
}

/** The states a line can be in. */
export type LineStatus = 'empty' | 'note' | 'unreadable' | 'value' | 'holds' | 'differs' | 'function';

/** The check of one line: its status, the English message, the learner's message and what the status carries. */
export interface LineResult {
  readonly status: LineStatus;
  readonly message: string;
  /** Absent for blank lines and plain values, which say nothing. */
  readonly learner?: LearnerMessage;
  readonly letters?: boolean;
  readonly value?: string;
  readonly binds?: Binds;
  readonly plot?: Plot;
}
