// What the reader says about a book's package: opening it, its signature, what is new in it.
import type { Catalogue } from '../catalogue';

const pkg: Catalogue = {
  'package.opening': 'Opening {name}…',
  'package.yourBook': 'your book',
  'package.selfSigned':
    'Signed with key {key}, which Fennwold has not been told to trust. The signature shows that its files are unchanged since that key signed them, not who signed them: open books like this only from people you trust.',
  'package.unsignedTitle': 'This book is not signed.',
  'package.unsignedBody':
    'Nothing shows that it is unchanged since it was built. It works as usual: open books like this only from people you trust.',
  'package.modifiedTitle': 'This book was changed after it was built.',
  'package.modifiedBody':
    'Some of its files differ from the list made when it was built, so it may not be what its author wrote: text, answers or checkers could differ. It works as usual: keep using it only if you trust where it came from.',
  'package.badSignatureTitle': "This book's signature does not check out.",
  'package.badSignatureBody':
    'It says it was signed{key}, but the signature does not match its files, so it may have been altered after signing. It works as usual: keep using it only if you trust where it came from.',
  'package.withKey': ' with key {key}',
  'package.found': 'What Fennwold found',
  'package.more': '…and {n} more.',
  'package.whatsNew': "What's new since version {version}",
  'package.version': 'Version {version}:',
  'package.close': 'Close',
  'package.capabilities':
    'Parts of this book need features this version of Fennwold does not have yet: {items}. Those parts may not work; everything else does.',
  'package.quoted': '“{title}”',
  'package.thisBook': 'This book',
  'package.openedFrom': 'Opened from {file}.',
  'package.signedWith': "Signed with key {key}{trusted}. Every file is as that key's holder signed it{who}.",
  'package.trustedKey': ', a key you trust',
  'package.notWho': '; the key does not say who that is',
  'package.notSigned': 'Not signed.',
  'package.changed': 'Changed after it was built.',
  'package.signatureFails': 'Its signature does not check out.',
  'package.refused': 'Fennwold did not open “{name}”.',
  'package.nothingShown': 'Nothing from it was shown or run.',
  'package.details': 'Details',
  'package.drop': 'Drop the .fenn file to open it',
  'package.dropAdd': 'Drop the .fenn file to add it to your library',
};
/** The English catalogue's part for what the reader says about a book's package: opening it, its signature, what is new in it. */
export default pkg;
