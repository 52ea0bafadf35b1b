// The four audience levels: how each one looks texts up and what it changes in
// how figures and inputs are presented.

/** The audience levels, simplest first. */
export const LEVELS = ['young', 'child', 'teen', 'adult'] as const;

/** An audience level. */
export type Level = (typeof LEVELS)[number];

/** The level taken whenever none is given. */
export const DEFAULT_LEVEL: Level = 'adult';

/** What a level changes in the drawing of figures and inputs. */
export interface Presentation {
  /** Show the visible "Controls" heading over a figure's controls. */
  readonly controlsHeading: boolean;
  /** Typeset parameter labels that the author left unnamed as mathematics. */
  readonly mathLabels: boolean;
  /** Number lines draw only major ticks, or minor ones nested within. */
  readonly numberLineTicks: 'major' | 'nested';
  /** Fractions above one shown as mixed numbers or as improper fractions. */
  readonly fractionForm: 'mixed' | 'improper';
  /** Typed coordinates of a position prediction: a quiet alternative or full fields. */
  readonly positionField: 'quiet' | 'full';
  /** Factor on the base font size. */
  readonly typeScale: number;
  /** Minimum height of controls in CSS pixels. */
  readonly targetSize: number;
}

/** One level's lookup rules and presentation. */
export interface LevelRecord {
  /** The level whose own words are looked up next, if any. */
  readonly from: Level | null;
  /** Whether the informal catalogue applies. */
  readonly address: 'informal' | 'formal';
  readonly presentation: Presentation;
}

/** Every level's record. */
export const LEVEL_RECORDS: Readonly<Record<Level, LevelRecord>> = Object.freeze({
  young: {
    from: 'child',
    address: 'informal',
    presentation: {
      controlsHeading: false,
      mathLabels: false,
      numberLineTicks: 'major',
      fractionForm: 'mixed',
      positionField: 'quiet',
      typeScale: 1.25,
      targetSize: 52,
    },
  },
  child: {
    from: null,
    address: 'informal',
    presentation: {
      controlsHeading: false,
      mathLabels: false,
      numberLineTicks: 'major',
      fractionForm: 'mixed',
      positionField: 'quiet',
      typeScale: 1.1,
      targetSize: 44,
    },
  },
  teen: {
    from: null,
    address: 'informal',
    presentation: {
      controlsHeading: false,
      mathLabels: true,
      numberLineTicks: 'nested',
      fractionForm: 'mixed',
      positionField: 'full',
      typeScale: 1,
      targetSize: 40,
    },
  },
  adult: {
    from: null,
    address: 'formal',
    presentation: {
      controlsHeading: true,
      mathLabels: true,
      numberLineTicks: 'nested',
      fractionForm: 'improper',
      positionField: 'full',
      typeScale: 1,
      targetSize: 36,
    },
  },
} satisfies Record<Level, LevelRecord>);

/** Whether a value names one of the four levels. */
export function isLevel(value: unknown): value is Level {
  return typeof value === 'string' && (LEVELS as readonly string[]).includes(value);
}

/** Whether a level step is one the settings accept: -1, 0 or 1. */
export function isLevelStep(step: unknown): step is -1 | 0 | 1 {
  return step === -1 || step === 0 || step === 1;
}

/** The level `step` places along the order from `level`, clamped at both ends. */
export function stepLevel(level: Level, step: number): Level {
  const at = LEVELS.indexOf(level) + Math.trunc(step);
  return LEVELS[Math.min(LEVELS.length - 1, Math.max(0, at))];
}
