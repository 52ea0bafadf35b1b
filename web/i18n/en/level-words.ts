// English texts that a level uses in place of the catalogue's, written for the
// age (young children also read the child texts they do not replace).
import type { Catalogue } from '../catalogue';

export const young: Catalogue = {
  'explore.locked': 'Guess first. Then try it.',
};

export const child: Catalogue = {
  'explore.locked': 'Make your guess first, then try it.',
  'predict.commit': "That's my guess",
};

export const teen: Catalogue = {
  'predict.commit': 'Lock it in',
  'explore.locked': 'Lock in your prediction first, then try the controls.',
};
