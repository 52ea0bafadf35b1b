// The words for kinds of passage in a chapter, as marks name them.
import type { Catalogue } from '../catalogue';

const passage: Catalogue = {
  'passage.heading': 'Heading',
  'passage.paragraph': 'Paragraph',
  'passage.list': 'List',
  'passage.formula': 'Formula',
  'passage.code': 'Code',
  'passage.figure': 'Figure',
  'passage.table': 'Table',
  'passage.note': 'Note',
  'passage.quote': 'Quotation',
  'passage.rule': 'Break',
  'passage.exercise': 'Exercise',
  'passage.explore': 'Explore',
  'passage.check': 'Quick check',
  'passage.gate': 'Checkpoint',
  'passage.cell': 'Code cell',
  'passage.passage': 'Passage',
};
/** The English catalogue's part for the words for kinds of passage in a chapter, as marks name them. */
export default passage;
