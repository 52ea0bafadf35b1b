// How the self-test works the rendered page the way a learner would: finding the chapter and its
// contents, typing into fields and clicking.

/** The page's main element, where the chapter is shown. */
export function mainElement(doc: Document): HTMLElement | null {
  return doc.querySelector('main');
}

/** The text of the shown chapter's heading (the main element's h1), when there is one. */
export function chapterHeading(doc: Document): string | null {
  const text = mainElement(doc)?.querySelector('h1')?.textContent?.trim();
  return text ? text : null;
}

/** The contents' links to chapters ("#/" and one segment), in reading order. */
export function contentsChapterLinks(doc: Document): HTMLAnchorElement[] {
  return [...doc.querySelectorAll<HTMLAnchorElement>('nav[aria-label="Contents"] a[href]')].filter((a) =>
    /^#\/[^/]+$/.test(a.getAttribute('href') ?? ''),
  );
}

/** Types `text` into a field as a learner's keyboard would end up: focus, value, then input and change events. */
export function typeInto(field: HTMLInputElement | HTMLTextAreaElement, text: string): void {
  const win = field.ownerDocument.defaultView!;
  field.focus();
  field.value = text;
  field.dispatchEvent(new win.Event('input', { bubbles: true }));
  field.dispatchEvent(new win.Event('change', { bubbles: true }));
}

/** Whether a button can be pressed: not disabled in either way the page marks it. */
export function enabled(button: Element | null | undefined): button is HTMLButtonElement {
  return !!button && !(button as HTMLButtonElement).disabled && button.getAttribute('aria-disabled') !== 'true';
}

/** The first button inside `root` whose text is `label`. */
export function buttonLabelled(root: ParentNode, label: string): HTMLButtonElement | null {
  return [...root.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent?.trim() === label) ?? null;
}

/** The exercise with this id in the main element, looked up afresh (the page may have drawn it again). */
export function exerciseElement(doc: Document, id: string): HTMLElement | null {
  const all = mainElement(doc)?.querySelectorAll<HTMLElement>('[data-exercise-id]') ?? [];
  return [...all].find((e) => e.getAttribute('data-exercise-id') === id) ?? null;
}

/** Fills a prediction form as the self-test answers it: the first choice when none is chosen, "1" in each empty number or text field. */
export function fillPrediction(form: Element): void {
  const radios = [...form.querySelectorAll<HTMLInputElement>('input[type="radio"]')];
  if (radios.length > 0 && !radios.some((r) => r.checked)) radios[0].click();
  for (const input of form.querySelectorAll<HTMLInputElement>('input')) {
    if ((input.id.endsWith('-number') || input.id.endsWith('-text')) && input.value === '') typeInto(input, '1');
  }
}
