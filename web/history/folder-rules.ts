// The book folder's own shape: entries of chapters/ that are not chapters, chapter file names
// a package cannot carry, and book.yml, graph.yml or chapters that are missing.
import { chapterKey } from '../reader/package/model';
import { layoutProblem, pathProblem } from '../reader/package/rules.mjs';
import type { CheckContext } from './context';

/** Other names Markdown files go by, which a book does not read. */
const MARKDOWN_LIKE = /\.(md|markdown|mdown|mkdn|mkd|mdx|myst)$/i;

/** Reports the skipped entries of chapters/ and chapter files whose packaged names would not work. */
export function chapterFolderRules(context: CheckContext): void {
  for (const skipped of context.files.skipped ?? []) {
    if (skipped.kind === 'folder') {
      context.warn(
        'chapter-ignored',
        skipped.path,
        undefined,
        `${skipped.path}/ is a folder; fenn reads only the .md files directly in chapters/, so nothing inside it is part of the book`,
        'move its chapters up into chapters/, numbered to keep the reading order (such as chapters/03-name.md)',
      );
    } else if (skipped.kind === 'not-md') {
      if (!MARKDOWN_LIKE.test(skipped.path) || skipped.path.endsWith('.md')) continue;
      context.warn(
        'chapter-ignored',
        skipped.path,
        undefined,
        `${skipped.path} is not part of the book: fenn reads only chapter files whose names end in .md`,
        `rename it to ${skipped.path.replace(/\.[^./]*$/, '.md')}`,
      );
    } else {
      context.error(
        'chapter-file',
        skipped.path,
        undefined,
        `${skipped.path} cannot be read${skipped.detail ? ` (${skipped.detail})` : ''}`,
        'make it a plain Markdown file, or remove it from chapters/',
      );
    }
  }
  const seen = new Map<string, string>();
  for (const chapter of context.files.chapters) {
    const packaged = `content/${chapterKey(chapter.path)}.json`;
    const reason = pathProblem(packaged) ?? layoutProblem(packaged);
    if (reason !== undefined) {
      const said = reason.startsWith('the path') ? `that path${reason.slice('the path'.length)}` : reason;
      context.error(
        'chapter-file-name',
        chapter.path,
        1,
        `the chapter's file name cannot be packaged, because its id becomes ${packaged} and ${said}`,
        "rename the chapter file using letters, digits, '-', '_' and '.', such as chapters/01-slope.md",
      );
      continue;
    }
    const folded = packaged.toLowerCase();
    const earlier = seen.get(folded);
    if (earlier !== undefined) {
      context.error(
        'chapter-file-name',
        chapter.path,
        1,
        `${chapter.path} and ${earlier} differ only in letter case, so their packaged files collide on most file systems`,
        'rename one of the two chapters',
      );
    } else {
      seen.set(folded, chapter.path);
    }
  }
}

/** Reports a missing book.yml or graph.yml, and a book without chapters. */
export function bookFileRules(context: CheckContext, folder: string): void {
  const missing: [string, string][] = [];
  if (!context.files.manifest) missing.push(['book.yml', 'SPEC 5']);
  if (!context.files.graph) missing.push(['graph.yml', 'SPEC 6']);
  for (const [file, section] of missing) {
    context.error(
      'book-file-missing',
      file,
      undefined,
      `${file} is missing`,
      `create ${file} in ${folder} (${section}); fenn new shows an example`,
    );
  }
  if (context.files.chapters.length === 0) {
    context.error(
      'book-no-chapters',
      'chapters/',
      undefined,
      'the book has no chapters',
      'add Markdown chapters as chapters/01-name.md',
    );
  }
}
