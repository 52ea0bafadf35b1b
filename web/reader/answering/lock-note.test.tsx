// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { PageEngine } from '../paging/page-engine';
import { useColumnBoxes } from '../paging/testing/column-boxes';
import { LockNote, LockPlacesContext, lockForm, type LockPlaces } from './lock-note';
import type { ExerciseView, SnapshotView } from './session-view';

useColumnBoxes();
afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

const locked = (id: string, gateId?: string): ExerciseView => ({
  id,
  variant: 0,
  parts: [],
  hints: [],
  hintsAvailable: 0,
  locked: true,
  ...(gateId ? { lock: { gateId, missing: [{ id: 'a', title: 'Adding' }] } } : {}),
});
const snapshot: SnapshotView = {
  exercises: { e1: locked('e1', 'g1'), e2: locked('e2', 'g1'), e3: locked('e3', 'g2'), e4: locked('e4') },
  gates: { g1: { certifies: [{ id: 'a', title: 'Adding' }] } },
};
const places: LockPlaces = {
  groups: new Map([
    ['e1', ['e1', 'e2', 'e3']],
    ['e2', ['e1', 'e2', 'e3']],
    ['e3', ['e1', 'e2', 'e3']],
  ]),
  chapters: [
    { gates: [], number: 1, title: 'One' },
    { gates: ['g0', 'g1'], number: 2, title: 'Two' },
  ],
};

describe('lock notes', () => {
  it.each([
    ['e1', 'many'],
    ['e2', 'see-above'],
    ['e3', 'one'],
    ['e4', 'bare'],
  ])('%s reads in the %s form', (id, form) => {
    expect(lockForm(snapshot.exercises[id], places.groups.get(id) ?? [id], snapshot)).toBe(form);
  });

  it('names the checkpoint by its place and the topics still to learn', () => {
    const { container } = render(
      <LockPlacesContext.Provider value={places}>
        <LockNote ex={snapshot.exercises.e1} snapshot={snapshot} />
        <LockNote ex={snapshot.exercises.e2} snapshot={snapshot} />
      </LockPlacesContext.Provider>,
    );
    const notes = container.querySelectorAll('.fenn-ex-lock');
    expect(notes[0].getAttribute('data-lock')).toBe('note');
    expect(notes[0].getAttribute('data-gate')).toBe('g1');
    expect(notes[0].textContent).toBe(
      '🔒 The exercises in this section open once you pass the checkpoint 2 in Chapter 2, on Adding. You can read and explore everything here already.',
    );
    expect(notes[1].textContent).toBe('🔒 Locked for now, like the exercise above.');
  });

  it('goes to the checkpoint through its page when the chapter is paged, and focuses it', () => {
    // Pages of 1000 px: the note's exercise on the first, the checkpoint on the second.
    document.body.innerHTML = `<div data-root=""><article class="fenn-chapter">
      <section data-h="400" id="exercise-e1"></section><p data-h="500"></p>
      <section data-h="300" id="gate-g1" tabindex="-1"></section></article></div>`;
    const engine = new PageEngine(document.querySelector('[data-root]') as HTMLElement);
    engine.enable(0);
    const { getByText } = render(
      <LockPlacesContext.Provider value={places}>
        <LockNote ex={snapshot.exercises.e1} snapshot={snapshot} />
      </LockPlacesContext.Provider>,
      { container: document.getElementById('exercise-e1')! },
    );
    fireEvent.click(getByText('Go to the checkpoint'));
    expect(engine.info()).toMatchObject({ index: 1, first: 2 });
    expect(document.activeElement?.id).toBe('gate-g1');
    engine.dispose();
  });
});
