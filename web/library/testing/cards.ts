// Book cards for tests, each test naming only the members it is about.
import type { Card } from '../cards';

/**
 * The card of book `bookId`: titled "Book <id>", English, unsigned, version 1.0.0, no authors,
 * no print edition, an empty concept graph and no chapters; `over` replaces any member.
 */
export function testCard(bookId: string, over: Partial<Card> = {}): Card {
  return {
    bookId,
    language: 'en',
    signer: null,
    title: `Book ${bookId}`,
    authors: [],
    version: '1.0.0',
    hasPdf: false,
    graph: { concepts: {} },
    chapters: [],
    ...over,
  };
}
