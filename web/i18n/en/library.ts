// The library: books arriving on the shelf and shelf books that no longer open.
import type { Catalogue } from '../catalogue';

const library: Catalogue = {
  'library.fileUnreadable': "This book's file could not be read. Remove it, and add the book again.",
  'library.noLongerOpens': 'This file no longer opens: {why}',
  'library.kept': 'Kept version {version} of {title}.',
  'library.arrivedKept':
    'Your library kept its own copy of {titles}. To use another version, open its file on its own.',
  'library.updated': 'Updated {title} to version {version}.',
  'library.added': 'Added {title} to your library.',
};
/** The English catalogue's part for the library: books arriving on the shelf and shelf books that no longer open. */
export default library;
