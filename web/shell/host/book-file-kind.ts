// The kind of file the book picker offers and its title, in the learner's words.
import type { Words } from '../../i18n/words';
import type { OpenFileKind } from './contract';

/** A file kind whose dialog title is always given. */
export type TitledFileKind = Required<OpenFileKind>;

/** The book picker's title and the name of the file kind it offers, from the catalogue. */
export function bookFileKind(words: Words): TitledFileKind {
  return { name: words.t('library.fileKind'), extensions: ['fenn'], title: words.t('library.openTitle') };
}
