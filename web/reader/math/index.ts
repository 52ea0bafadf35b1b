// The mathematics above the expression language: variant draws, number and
// formula display, tolerances, formula equivalence, stepped models and the
// checks of working lines.

export * from './items';
export * from './variants';
export * from './fractions';
export * from './display';
export * from './tex';
export * from './option-problem';
export * from './unit-option';
export * from './tolerance';
export * from './messages';
export * from './closeness';
export * from './domain';
export * from './equivalence';
export * from './stepped';
export * from './integrate';
export * from './working';
