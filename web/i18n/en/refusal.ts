// Learner texts of the package reader: why a book file was not opened.
import type { Catalogue } from '../catalogue';

const refusal: Catalogue = {
  'refusal.unsafePath':
    'It contains a file whose name points outside the book, a known way to attack the programs that open archives.',
  'refusal.symlink': 'It contains a link to somewhere else on the computer, which a book never has.',
  'refusal.duplicate': "It contains two files with the same name, so it is unclear which one is the book's.",
  'refusal.tooLarge':
    "It would unpack to far more than any book needs, which is how archives built to fill a computer's memory look.",
  'refusal.unsupported':
    'It is packed in a way Fennwold books never are (encrypted, zip64, or an unusual compression).',
  'refusal.corrupt': 'It is damaged, or it is not a .fenn book at all.',
  'refusal.notBook': 'It does not hold a book Fennwold can read.',
  'refusal.noShowableBook': 'It is a safe archive, but it does not hold a book this version of Fennwold can show.',
  'refusal.unreadableBook': 'It could not be read as a book.',
  'refusal.readerMissing':
    'The part of Fennwold that reads book files could not be loaded. Reload the page and try again.',
};
/** The English catalogue's part for learner texts of the package reader: why a book file was not opened. */
export default refusal;
