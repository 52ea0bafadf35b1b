// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import {
  addCodeStyles,
  addExerciseStyles,
  addExploreStyles,
  addStructuredFieldStyles,
  addWorkingStyles,
} from './reader-sheets';

describe('the exercise interface style sheets', () => {
  it.each([
    ['fenn-exercise-styles', addExerciseStyles, '.fenn-btn'],
    ['fenn-working-styles', addWorkingStyles, '.fenn-scratch-pad'],
    ['fenn-code-styles', addCodeStyles, '.fenn-busy'],
    ['fenn-wave1-styles', addStructuredFieldStyles, '.fenn-ans-matrix'],
    ['fenn-explore-styles', addExploreStyles, '.fenn-explore-panel'],
  ])('%s is added once, in the head, with its rules', (id, add, rule) => {
    add(document);
    add(document);
    const sheets = document.querySelectorAll(`#${id}`);
    expect(sheets).toHaveLength(1);
    expect(sheets[0].parentElement).toBe(document.head);
    expect(sheets[0].textContent).toContain(rule);
    // Colours come from the design tokens only.
    expect(sheets[0].textContent!.replace(/#fff\b/g, '')).not.toMatch(/#[0-9a-f]{3,8}\b/i);
  });
});
