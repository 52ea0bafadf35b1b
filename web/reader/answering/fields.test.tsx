// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { SETTLE_MS } from './answer-field';
import { answerOf, type Draft } from './draft';
import { TYPED_FIELDS } from './typed-fields';
import { FieldHarness } from './testing/field-harness';
import { PlaneContext, type PlaneProps } from './plane-position-field';
import type { PartView, PreviewView } from './session-view';

afterEach(cleanup);

type HarnessProps = Omit<Parameters<typeof FieldHarness>[0], 'fields' | 'label' | 'domId'>;
const Harness = (props: HarnessProps) => (
  <FieldHarness {...props} fields={TYPED_FIELDS} label="Speed" domId="ex-e1-a" />
);

const part = (answerType: string, extra: Partial<PartView> = {}): PartView => ({ id: 'a', answerType, ...extra });
const $ = <T extends Element = HTMLInputElement>(c: Element, sel: string) => c.querySelector(sel) as T;

describe('typed fields', () => {
  it.each([
    ['expression', part('expression'), 'an expression'],
    ['numeral number', part('number', { numeral: true }), 'a number'],
    ['exact-value number', part('number', { value: true }), 'a number or an exact value'],
    ['other number', part('number'), 'a number or a calculation'],
    ['an unknown type', part('mystery'), 'a number or a calculation'],
    ['text', part('text', { layout: { kind: 'text' } }), 'your answer'],
    ['fraction', part('fraction', { layout: { kind: 'fraction' } }), 'a fraction'],
    ['vector of four', part('vector', { components: 4 }), '(x, y, z, ...)'],
    ['point of two', part('point', { components: 2 }), '(x, y)'],
  ])('placeholder for %s', (_name, p, placeholder) => {
    const { container } = render(<Harness part={p} />);
    expect($(container, '#ex-e1-a-input').placeholder).toBe(placeholder);
  });

  it('gives a bare-numeral number part the sign key, and a number with units to type no sign key', () => {
    const numeral = render(<Harness part={part('number', { numeral: true, units: 'm', unitGiven: true })} />);
    expect(numeral.container.querySelector('[data-sign-toggle]')).not.toBeNull();
    expect($(numeral.container, '#ex-e1-a-input').inputMode).toBe('decimal');
    expect(numeral.container.querySelector('label')!.textContent).toBe('Speed (in m)');
    cleanup();
    const typed = render(<Harness part={part('number', { numeral: true, units: 'm' })} />);
    expect(typed.container.querySelector('[data-sign-toggle]')).toBeNull();
  });

  it('flips the sign with the sign key and sends the text', () => {
    const drafts: Draft[] = [];
    const p = part('number', { numeral: true });
    const { container } = render(<Harness part={p} drafts={drafts} />);
    fireEvent.input($(container, '#ex-e1-a-input'), { target: { value: '4.5' } });
    fireEvent.click($(container, '[data-sign-toggle]'));
    expect(answerOf(p, drafts.at(-1)!)).toBe('-4.5');
    expect(container.querySelector('[role="status"]')!.textContent).toBe('Speed: minus sign added, -4.5.');
  });

  it('names separate component fields "component n" beyond three, and switches with the text carried over', () => {
    const drafts: Draft[] = [];
    const p = part('vector', { components: 4 });
    const { container, getByText } = render(<Harness part={p} drafts={drafts} />);
    fireEvent.input($(container, '#ex-e1-a-input'), { target: { value: '[1, 2, 3, 4]' } });
    fireEvent.click(getByText('Separate fields'));
    const inputs = [...container.querySelectorAll<HTMLInputElement>('input')];
    expect(inputs.map((i) => i.id)).toEqual(['ex-e1-a-c0', 'ex-e1-a-c1', 'ex-e1-a-c2', 'ex-e1-a-c3']);
    expect(inputs.map((i) => i.value)).toEqual(['1', '2', '3', '4']);
    expect(inputs.map((i) => i.getAttribute('aria-label'))).toEqual([
      'Speed, component 1',
      'Speed, component 2',
      'Speed, component 3',
      'Speed, component 4',
    ]);
    expect(container.querySelector('[role="group"] p')!.textContent).toBe('Speed (vector, one component per field)');
    expect(answerOf(p, drafts.at(-1)!)).toEqual({ components: ['1', '2', '3', '4'] });
    fireEvent.click(getByText('One field'));
    expect($(container, '#ex-e1-a-input').value).toBe('(1, 2, 3, 4)');
  });

  it('names three components x, y and z', () => {
    const { container } = render(
      <Harness part={part('direction', { components: 3, lastInput: { components: ['', '', ''] } })} />,
    );
    expect([...container.querySelectorAll('.fenn-ans-component label')].map((l) => l.textContent)).toEqual([
      'x',
      'y',
      'z',
    ]);
    expect(container.querySelector('[role="group"] p')!.textContent).toBe('Speed (direction, one component per field)');
  });

  it('labels text and fraction fields with their rules', () => {
    const text = render(
      <Harness
        part={part('text', { layout: { kind: 'text', alphabet: 'A–Z', caseSensitive: true, numeric: true } })}
      />,
    );
    expect(text.container.querySelector('label')!.textContent).toBe('Speed (use A–Z; upper and lower case count)');
    expect($(text.container, '#ex-e1-a-input').inputMode).toBe('numeric');
    cleanup();
    const fraction = render(<Harness part={part('fraction', { layout: { kind: 'fraction', mixed: 'refused' } })} />);
    expect($(fraction.container, '#ex-e1-a-how').textContent).toBe(
      'Type the top number, a slash (/), then the bottom number. No mixed numbers here.',
    );
    expect($(fraction.container, '#ex-e1-a-input').getAttribute('aria-describedby')).toBe(
      'ex-e1-a-how ex-e1-a-preview',
    );
  });
});

describe('choice list', () => {
  const choices = [
    { id: 'a', label: 'Red' },
    { id: 'b', label: 'Green' },
    { id: 'c', label: 'Blue' },
  ];

  it('sends chosen check boxes in the book order, not the click order', () => {
    const drafts: Draft[] = [];
    const p = part('choice', { choices, multiple: true });
    const { container } = render(<Harness part={p} drafts={drafts} />);
    expect(container.querySelector('fieldset')!.getAttribute('role')).toBe('group');
    expect(container.querySelector('legend')!.textContent).toBe('Speed (choose every one that applies)');
    const boxes = container.querySelectorAll<HTMLInputElement>('input[type="checkbox"]');
    fireEvent.click(boxes[2]);
    fireEvent.click(boxes[0]);
    expect(answerOf(p, drafts.at(-1)!)).toEqual({ choices: ['a', 'c'] });
    fireEvent.click(boxes[0]);
    expect(answerOf(p, drafts.at(-1)!)).toEqual({ choices: ['c'] });
    expect([...boxes].every((b) => b.name === 'ex-e1-a-choice')).toBe(true);
  });

  it('keeps one radio choice', () => {
    const drafts: Draft[] = [];
    const p = part('choice', { choices });
    const { container } = render(<Harness part={p} drafts={drafts} />);
    expect(container.querySelector('fieldset')!.getAttribute('role')).toBe('radiogroup');
    const radios = container.querySelectorAll<HTMLInputElement>('input[type="radio"]');
    fireEvent.click(radios[1]);
    fireEvent.click(radios[2]);
    expect(answerOf(p, drafts.at(-1)!)).toEqual({ choices: ['c'] });
  });
});

describe('preview and settling', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const preview = (text: string): PreviewView =>
    text.includes('+)')
      ? { problem: { message: 'Something is missing after +.' } }
      : { tex: text.replace('*', '\\cdot '), notes: ['read as a product'] };
  const p = part('expression', { previewable: true });

  it('shows a reading at once', () => {
    const { container } = render(<Harness part={p} preview={preview} />);
    fireEvent.input($(container, '#ex-e1-a-input'), { target: { value: '2*x' } });
    const shown = $(container, '#ex-e1-a-preview');
    expect(shown.textContent).toContain('Reads as');
    expect(shown.querySelector('.fenn-ans-note')!.textContent).toContain('read as a product');
  });

  it('shows a problem only 700 ms after the last change', () => {
    const { container } = render(<Harness part={p} preview={preview} />);
    const input = $(container, '#ex-e1-a-input');
    fireEvent.input(input, { target: { value: '(2+)' } });
    act(() => void vi.advanceTimersByTime(SETTLE_MS - 50));
    expect($(container, '#ex-e1-a-preview').textContent).toBe('');
    fireEvent.input(input, { target: { value: '(3+)' } });
    act(() => void vi.advanceTimersByTime(SETTLE_MS - 50));
    expect($(container, '#ex-e1-a-preview').textContent).toBe('');
    act(() => void vi.advanceTimersByTime(60));
    const shown = $(container, '#ex-e1-a-preview');
    expect(shown.className).toBe('fenn-ans-preview fenn-ans-problem');
    expect(shown.textContent).toBe('Something is missing after +.');
  });

  it('settles when the field is left, but not while a pointer is held elsewhere', () => {
    const { container } = render(<Harness part={p} preview={preview} />);
    const input = $(container, '#ex-e1-a-input');
    fireEvent.input(input, { target: { value: '(2+)' } });
    fireEvent.pointerDown(document.body);
    fireEvent.blur(input);
    expect($(container, '#ex-e1-a-preview').textContent).toBe('');
    fireEvent.pointerUp(document.body);
    act(() => void vi.advanceTimersByTime(1));
    expect($(container, '#ex-e1-a-preview').textContent).toBe('Something is missing after +.');
    fireEvent.input(input, { target: { value: '(4+)' } });
    expect($(container, '#ex-e1-a-preview').textContent).toBe('');
    fireEvent.blur(input);
    expect($(container, '#ex-e1-a-preview').textContent).toBe('Something is missing after +.');
  });

  it('asks nothing of a part that cannot be previewed', () => {
    const asked: string[] = [];
    const { container } = render(<Harness part={part('expression')} preview={(t) => (asked.push(t), { tex: t })} />);
    fireEvent.input($(container, '#ex-e1-a-input'), { target: { value: 'x' } });
    expect(asked).toEqual([]);
  });
});

describe('verdict line', () => {
  it.each([
    ['pass', '✓', 'fenn-verdict fenn-verdict--pass', false],
    ['fail', '✗', 'fenn-verdict fenn-verdict--fail', true],
    ['timeout', '✗', 'fenn-verdict fenn-verdict--fail', true],
    ['grader-error', '!', 'fenn-verdict fenn-verdict--neutral', false],
    ['odd', '•', 'fenn-verdict fenn-verdict--fail', true],
  ])('status %s', (status, icon, cls, invalid) => {
    const { container } = render(
      <Harness
        part={part('number')}
        verdict={{ status, message: 'Said.', code: 'sign', bookError: 'Fix the grader.' }}
      />,
    );
    const line = $(container, '#ex-e1-a-verdict');
    expect(line.className).toBe(cls);
    expect(line.querySelector('[aria-hidden="true"]')!.textContent).toBe(icon);
    expect(line.getAttribute('data-status')).toBe(status);
    expect(line.getAttribute('data-code')).toBe('sign');
    expect(line.textContent).toBe(`${icon}Said. Fix the grader.`);
    const input = $(container, '#ex-e1-a-input');
    expect(input.getAttribute('aria-invalid')).toBe(invalid ? 'true' : null);
    expect(input.getAttribute('aria-describedby')).toBe('ex-e1-a-preview ex-e1-a-verdict');
    expect(container.querySelector('.fenn-ans')!.classList.contains('fenn-ans--pass')).toBe(status === 'pass');
  });

  it('says a stale verdict was before the edit and marks nothing invalid', () => {
    const { container } = render(
      <Harness part={part('number')} verdict={{ status: 'fail', message: 'Too big.' }} stale />,
    );
    const line = $(container, '#ex-e1-a-verdict');
    expect(line.className).toBe('fenn-verdict fenn-verdict--fail fenn-verdict--stale');
    expect(line.textContent).toBe('✗Too big. (before your edit)');
    expect($(container, '#ex-e1-a-input').getAttribute('aria-invalid')).toBeNull();
  });
});

describe('plane position field', () => {
  const view = { kind: 'plane', xmin: -5, xmax: 5, ymin: 0, ymax: 10 };

  it('places the position from typed coordinates, the other from the plane centre', () => {
    const drafts: Draft[] = [];
    const p = part('position', { view });
    const { container } = render(<Harness part={p} drafts={drafts} />);
    const x = $(container, '#ex-e1-a-x');
    expect(x.getAttribute('aria-label')).toBe('Speed, x coordinate');
    expect(container.querySelectorAll('[data-sign-toggle]')).toHaveLength(1);
    fireEvent.input(x, { target: { value: '2.5' } });
    expect(answerOf(p, drafts.at(-1)!)).toEqual({ x: 2.5, y: 5 });
  });

  it('leaves the position alone and names the comma in a book that writes points', () => {
    const drafts: Draft[] = [];
    const { container } = render(<Harness part={part('position', { view })} drafts={drafts} />);
    fireEvent.input($(container, '#ex-e1-a-y'), { target: { value: '2,5' } });
    expect(drafts).toEqual([]);
    expect($(container, '#ex-e1-a-coords-problem').textContent).not.toBe('');
    expect($(container, '#ex-e1-a-y').getAttribute('aria-invalid')).toBe('true');
    expect($(container, '#ex-e1-a-x').getAttribute('aria-invalid')).toBeNull();
  });

  it('writes a moved marker into the inputs at three decimals, keeping a text that reads the same', () => {
    let move: ((p: { x: number; y: number }) => void) | undefined;
    const Plane = (props: PlaneProps) => {
      move = props.onMove;
      return <div data-plane={props.label} />;
    };
    const { container } = render(
      <PlaneContext.Provider value={Plane}>
        <Harness part={part('position', { view })} />
      </PlaneContext.Provider>,
    );
    expect(container.querySelector('[data-plane]')!.getAttribute('data-plane')).toBe(
      'Speed: a plane to place the marker on',
    );
    act(() => move!({ x: 1.23456, y: 2 }));
    expect([$(container, '#ex-e1-a-x').value, $(container, '#ex-e1-a-y').value]).toEqual(['1.235', '2']);
    fireEvent.input($(container, '#ex-e1-a-y'), { target: { value: '2.000' } });
    act(() => move!({ x: 1.23456, y: 2 }));
    expect($(container, '#ex-e1-a-y').value).toBe('2.000');
  });
});
