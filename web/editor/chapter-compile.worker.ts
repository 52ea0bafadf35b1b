// A chapter-compile worker: compiles the chapters it is sent, each on its own, while the editor
// window's page loads; the page takes the trees over and does the book's own steps. It reads
// nothing but what it is sent.
import type { SourceFile } from '../history/context';
import { compileChapter } from '../source/chapter';

self.onmessage = (event: MessageEvent<{ chapters: readonly SourceFile[] }>) => {
  const compiled = [];
  for (const { path, content } of event.data.chapters) {
    try {
      compiled.push({ path, compiled: compileChapter(content, path) });
    } catch {
      // Left to the page, whose compile reports what went wrong.
    }
  }
  self.postMessage({ compiled });
};
