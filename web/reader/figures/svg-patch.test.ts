// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { patchElement } from './svg-patch';

const svgOf = (markup: string): SVGSVGElement => {
  const holder = document.createElement('div');
  holder.innerHTML = markup;
  return holder.firstElementChild as SVGSVGElement;
};

describe('patching a drawing', () => {
  it('keeps what is alike, changes what differs in place and replaces what changed kind', () => {
    const live = svgOf(
      '<svg viewBox="0 0 10 10" data-old="1"><g id="axis"><line x1="0" x2="10"/></g><g id="marker" tabindex="0" aria-valuenow="1"><circle cx="1" r="2"/></g><rect id="gone"/></svg>',
    );
    document.body.append(live);
    const axis = live.querySelector('#axis');
    const marker = live.querySelector('#marker') as SVGGElement;
    const circle = marker.querySelector('circle');
    marker.focus();
    patchElement(
      live,
      svgOf(
        '<svg viewBox="0 0 10 12"><g id="axis"><line x1="0" x2="10"/></g><g id="marker" tabindex="0" aria-valuenow="2"><circle cx="2" r="2"/></g><circle id="new"/></svg>',
      ),
    );
    expect(live.getAttribute('viewBox')).toBe('0 0 10 12');
    expect(live.hasAttribute('data-old')).toBe(false);
    expect(live.querySelector('#axis')).toBe(axis);
    expect(live.querySelector('#marker')).toBe(marker);
    expect(marker.querySelector('circle')).toBe(circle);
    expect(circle!.getAttribute('cx')).toBe('2');
    expect(marker.getAttribute('aria-valuenow')).toBe('2');
    expect(document.activeElement).toBe(marker);
    expect(live.querySelector('#gone')).toBeNull();
    expect(live.querySelector('#new')?.localName).toBe('circle');
    live.remove();
  });

  it('takes the newer children whole when their number differs, and newer text in place', () => {
    const live = svgOf('<svg><text>1</text><g><circle/></g></svg>');
    const text = live.querySelector('text');
    patchElement(live, svgOf('<svg><text>2</text><g><circle/><circle/></g></svg>'));
    expect(live.querySelector('text')).toBe(text);
    expect(text!.textContent).toBe('2');
    expect(live.querySelectorAll('circle')).toHaveLength(2);
  });
});
