// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor, configure } from '@testing-library/preact';
import type { ContentNode } from '../package/content';
import { buildOutlines } from '../pages/outlines';
import { MarkDialog } from './mark-dialog';
import { passages } from './passages';
import { memoryMarks } from './testing/memory-marks';

afterEach(cleanup);
// A loaded machine answers slowly; waiting longer costs nothing when it answers at once.
configure({ asyncUtilTimeout: 5000 });

const t = (value: string): ContentNode => ({ type: 'text', value });
const outlines = buildOutlines(
  [
    {
      file: 'chapters/one.md',
      children: [
        { type: 'heading', depth: 1, children: [t('Motion')] },
        { type: 'heading', depth: 2, children: [t('Speed')] },
        { type: 'paragraph', children: [t('Speed is distance over time.')] },
        { type: 'paragraph', children: [t('It is measured in metres per second.')] },
      ],
    },
  ],
  ['review', 'progress'],
  undefined,
  undefined,
  1,
);
const list = passages(outlines[0]);

const setup = () => memoryMarks(outlines, { now: 100 });

describe('the mark dialog', () => {
  it('saves a new question on the chosen passage of the section, with its note', async () => {
    const marks = await setup();
    const closed: (number | undefined)[] = [];
    const chosen: number[] = [];
    const view = render(
      <MarkDialog
        marks={marks}
        subject={{ mode: 'new', outline: outlines[0], passage: list[2] }}
        outlines={outlines}
        onChoose={(p) => chosen.push(p.index)}
        onClose={(id) => closed.push(id)}
      />,
    );
    const dialog = view.container.querySelector('dialog')!;
    expect(dialog.getAttribute('aria-labelledby')).toBe('fenn-marks-dialog-title');
    expect(view.getByText("I don't get this")).toBeTruthy();
    expect(view.getByText('Passage in “Speed”')).toBeTruthy();
    const select = view.container.querySelector('select')!;
    expect([...select.options].map((o) => o.textContent)).toEqual([
      'Heading: Speed',
      '“Speed is distance over time.”',
      '“It is measured in metres per second.”',
    ]);
    fireEvent.change(select, { target: { value: '3' } });
    expect(chosen).toEqual([3]);
    fireEvent.input(view.container.querySelector('textarea')!, { target: { value: 'Why metres?' } });
    fireEvent.click(view.getByText('Save'));
    await waitFor(() => expect(closed).toHaveLength(1));
    expect(marks.entries.value.map((e) => [e.mark.kind, e.passage?.index, e.mark.note])).toEqual([
      ['question', 3, 'Why metres?'],
    ]);
    expect(closed[0]).toBe(marks.entries.value[0].mark.id);
  });

  it('closes on Escape without saving', async () => {
    const marks = await setup();
    const closed: unknown[] = [];
    const view = render(
      <MarkDialog
        marks={marks}
        subject={{ mode: 'new', outline: outlines[0], passage: list[2] }}
        outlines={outlines}
        onClose={(id) => closed.push(id)}
      />,
    );
    fireEvent.keyDown(view.container.querySelector('dialog')!, { key: 'Escape' });
    expect(closed).toEqual([undefined]);
    expect(marks.entries.value).toEqual([]);
  });

  it('shows a question, marks it understood, edits its note and says when it is gone', async () => {
    const marks = await setup();
    const id = (await marks.addQuestion(outlines[0], list[2], ''))!;
    const view = render(
      <MarkDialog marks={marks} subject={{ mode: 'view', id }} outlines={outlines} onClose={() => undefined} />,
    );
    expect(view.getByText('Ch 1 · Speed')).toBeTruthy();
    expect(view.getByText('“Speed is distance over time.”')).toBeTruthy();
    expect(view.getByText('No note.')).toBeTruthy();
    fireEvent.click(view.getByText('I get it now'));
    await waitFor(() => expect(view.getByText('You marked this “I get it now”.')).toBeTruthy());
    expect(view.getByText("I still don't get it")).toBeTruthy();
    fireEvent.click(view.getByText('Edit note'));
    fireEvent.input(view.getByLabelText('Your note'), { target: { value: 'units' } });
    fireEvent.click(view.getByText('Save note'));
    await waitFor(() => expect(view.getByText('units')).toBeTruthy());
    fireEvent.click(view.getByText('Remove'));
    await waitFor(() => expect(view.getByText('This question has been removed.')).toBeTruthy());
  });
});
