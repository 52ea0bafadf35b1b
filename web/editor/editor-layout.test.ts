import { describe, expect, it } from 'vitest';
import {
  closePanel,
  type EditorLayout,
  layoutAt,
  openPanel,
  type PanelName,
  panelMode,
  resizeLayout,
  togglePanel,
} from './editor-layout';

const modes = (layout: EditorLayout) => [panelMode(layout, 'outline'), panelMode(layout, 'margin')];

describe('the panel layout', () => {
  it.each([
    [1600, ['docked', 'docked']],
    [1480, ['docked', 'docked']],
    [1479, ['closed', 'docked']],
    [1180, ['closed', 'docked']],
    [1179, ['closed', 'closed']],
    [800, ['closed', 'closed']],
  ])('at %i pixels the outline and margin are %j', (width, expected) => {
    expect(modes(layoutAt(width))).toEqual(expected);
  });

  it.each<[string, number, (l: EditorLayout) => EditorLayout, string[]]>([
    [
      'the outline opens over the page, the margin stays docked',
      1300,
      (l) => openPanel(l, 'outline'),
      ['open', 'docked'],
    ],
    ['a docked margin does not open over the page', 1300, (l) => openPanel(l, 'margin'), ['closed', 'docked']],
    [
      'opening the margin closes the outline over the page',
      1000,
      (l) => openPanel(openPanel(l, 'outline'), 'margin'),
      ['closed', 'open'],
    ],
    [
      'toggling twice closes again',
      1000,
      (l) => togglePanel(togglePanel(l, 'outline'), 'outline'),
      ['closed', 'closed'],
    ],
    ['closing any closes the open one', 1000, (l) => closePanel(openPanel(l, 'margin')), ['closed', 'closed']],
    [
      'closing the other panel leaves the open one',
      1000,
      (l) => closePanel(openPanel(l, 'margin'), 'outline'),
      ['closed', 'open'],
    ],
    [
      'widening until the open panel docks leaves nothing over the page',
      1000,
      (l) => resizeLayout(openPanel(l, 'margin'), 1200),
      ['closed', 'docked'],
    ],
    [
      'narrowing keeps the panel open over the page',
      1300,
      (l) => resizeLayout(openPanel(l, 'outline'), 900),
      ['open', 'closed'],
    ],
  ])('%s', (_, width, change, expected) => {
    expect(modes(change(layoutAt(width)))).toEqual(expected);
  });

  it('a docked panel toggled stays docked', () => {
    const wide = layoutAt(1600);
    for (const panel of ['outline', 'margin'] as PanelName[]) expect(togglePanel(wide, panel)).toBe(wide);
  });
});
