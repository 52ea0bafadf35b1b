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
  'refusal.badUrl': 'The address of the book is not a valid URL.',
  'refusal.otherSite':
    "Books open by address only from this reader's own site. Download the file and add it to your library with “Add book” instead.",
  'refusal.notLoaded': 'The book could not be loaded from its address.',
  'refusal.handedUnreadable':
    'Fennwold could not read this file. A book opens from its .fenn file: open that file, or ask for the book again.',
  'refusal.shelfUnreadable': 'Its file could not be read from your library. Remove it and add the book again.',
  'refusal.deviceUnreadable': 'The file could not be read from this device.',
  'refusal.kept': ' The copy in your library is kept.',
  'refusal.otherKey':
    'It is a copy of {title}, but it was not signed by the key that signed this book before, so it may not come from the same author.{kept}',
  'refusal.notSignedNow':
    'It is a copy of {title}, which was signed before, but this file {what}, so anyone could have changed it.{kept}',
  'refusal.whatChanged': 'was changed after it was signed',
  'refusal.whatBadSignature': 'has a signature that does not check out',
  'refusal.whatUnsigned': 'is not signed',
};
/** The English catalogue's part for learner texts of the package reader: why a book file was not opened. */
export default refusal;
