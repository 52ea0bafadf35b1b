// A turtle project as one printable web page: the title, the drawing and the code that made it.
// Nothing in it runs: the code is shown as text and every text is escaped.
import type { Words } from '../../i18n/words';

/** What a project page shows. */
export interface ProjectPage {
  readonly title: string;
  /** The drawing as SVG markup without an XML declaration, on a white ground. */
  readonly drawing: string;
  /** The drawing's spoken description, its caption. */
  readonly description: string;
  readonly code: string;
  /** The programming language's name; Python when not given. */
  readonly languageName?: string;
}

const escapeHtml = (s: string) =>
  s.replace(/&/gu, '&amp;').replace(/</gu, '&lt;').replace(/>/gu, '&gt;').replace(/"/gu, '&quot;');

const STYLE = `html { background: #fff; color: #111; }
body { margin: 0; padding: 1.5rem; font: 12pt/1.45 Literata, Georgia, 'Times New Roman', serif; }
main { max-width: 42rem; margin: 0 auto; }
h1 { font-size: 1.6em; line-height: 1.2; margin: 0 0 1rem; }
h2 { font-size: 1.15em; margin: 1.6rem 0 .6rem; }
figure { margin: 1rem 0; text-align: center; break-inside: avoid; page-break-inside: avoid; }
figure svg { max-width: 100%; height: auto; background: #fff; border: 1px solid #bbb; }
figcaption { margin-top: .5rem; font-size: .92em; color: #333; text-align: left; }
pre { margin: 0; padding: .75rem 1rem; background: #f2f2f2; border-radius: 4px; font: 10.5pt/1.4 'DejaVu Sans Mono', Menlo, Consolas, monospace; white-space: pre-wrap; overflow-wrap: anywhere; }
@page { margin: 18mm; }
@media print { body { padding: 0; } }`;

/** The page as a standalone HTML document in the words' language. */
export function projectPageHtml(page: ProjectPage, words: Pick<Words, 't' | 'language'>): string {
  const title = page.title.trim() || words.t('export.myProject');
  const language = page.languageName?.trim() || 'Python';
  const code = page.code.replace(/\s+$/u, '');
  return `<!DOCTYPE html>
<html lang="${escapeHtml(words.language)}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>
${STYLE}
</style>
</head>
<body>
<main>
<h1>${escapeHtml(title)}</h1>
<figure>
${page.drawing}
<figcaption>${escapeHtml(page.description)}</figcaption>
</figure>
<h2>${escapeHtml(words.t('export.theCode', { language }))}</h2>
<pre><code>${escapeHtml(code)}</code></pre>
</main>
</body>
</html>
`;
}
