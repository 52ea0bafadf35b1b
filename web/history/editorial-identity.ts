// Small operations the editorial and history side share: the author's Git identity, the day
// and minute texts the editorial files write, and book texts through the folder's file access.
import type { BookFs } from '../source/book-fs';
import type { GitOps } from './git-ops';

/** What to do when an operation needs an identity that is not set. */
export const identityHint =
  'give your name and email in the editor ("You are", then Change), or run git config user.name "Your Name" in the book folder';

/** The repository's author name and e-mail, or undefined without Git or when none is set. */
export async function identityOf(
  dir: string,
  git: GitOps | undefined | false,
): Promise<{ name: string; email: string } | undefined> {
  if (!git) return undefined;
  return git.identity(dir);
}

const two = (n: number) => String(n).padStart(2, '0');

/** A local date as YYYY-MM-DD. */
export function dayText(date: Date): string {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

/** A local time as YYYY-MM-DDTHH:MM. */
export function minuteText(date: Date): string {
  return `${dayText(date)}T${two(date.getHours())}:${two(date.getMinutes())}`;
}

/** A book text, or the empty text when the file is missing. */
export async function readBookText(context: { fs: BookFs }, path: string): Promise<string> {
  return (await context.fs.readText(path)) ?? '';
}

/** Writes a book text through the folder's file access. */
export async function writeBookText(context: { fs: BookFs }, path: string, text: string): Promise<void> {
  await context.fs.writeText(path, text);
}
