import { describe, expect, test } from 'vitest';
import { chapterRoute, parseRoute, viewRoute } from './routes';

describe('hash routes', () => {
  test.each([
    ['', {}],
    ['#', {}],
    ['#/', {}],
    ['#/review', { view: 'review' }],
    ['#/progress', { view: 'progress' }],
    ['#/review/x', { chapter: 'review', section: 'x' }],
    ['#/review/', { chapter: 'review' }],
    ['#/intro', { chapter: 'intro' }],
    ['#/intro/key-idea', { chapter: 'intro', section: 'key-idea' }],
    ['#/intro/', { chapter: 'intro' }],
    ['#/intro/@mark-12/extra', { chapter: 'intro', section: '@mark-12' }],
    ['#/caf%C3%A9/fig%201', { chapter: 'café', section: 'fig 1' }],
    ['#/100%/x', { chapter: '100%', section: 'x' }],
    ['#/%E0%A4%A/%zz', { chapter: '%E0%A4%A', section: '%zz' }],
    ['#key-idea', undefined],
    ['#review', undefined],
    ['/intro', undefined],
  ])('%j', (fragment, route) => expect(parseRoute(fragment)).toEqual(route));

  test.each([
    ['intro', undefined, '#/intro'],
    ['intro', 'key-idea', '#/intro/key-idea'],
    ['a/b c%', '@mark-1', '#/a%2Fb%20c%25/%40mark-1'],
    ['ünï', 'fn-1', '#/%C3%BCn%C3%AF/fn-1'],
  ])('chapterRoute(%j, %j) is %j and parses back', (slug, section, link) => {
    expect(chapterRoute(slug, section)).toBe(link);
    expect(parseRoute(link)).toEqual(section ? { chapter: slug, section } : { chapter: slug });
  });

  test('view links', () => {
    expect(viewRoute('review')).toBe('#/review');
    expect(parseRoute(viewRoute('progress'))).toEqual({ view: 'progress' });
  });
});
