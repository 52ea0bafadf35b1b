// A book's cover on the shelf and in the panel: its own image, or a cover drawn
// in the book's colour with its title, subtitle and authors.
import { useEffect, useState } from 'preact/hooks';
import type { Card, CardImage } from './cards';
import { coverColour, titleSizeClass } from './cover-look';

/** An object address for an image's bytes while it is shown; revoked when it changes or goes. */
function useImageUrl(image: CardImage | undefined): string | undefined {
  const [url, setUrl] = useState<string | undefined>(undefined);
  useEffect(() => {
    if (!image) {
      setUrl(undefined);
      return;
    }
    const made = URL.createObjectURL(new Blob([image.bytes as BlobPart], { type: image.type || 'image/png' }));
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [image]);
  return url;
}

/** What a cover shows: a card (or none yet), the names to draw without one, its size and its side. */
export interface CardCoverProps {
  card?: Card;
  fallbackTitle: string;
  fallbackId: string;
  size?: 'grid' | 'panel';
  side?: 'front' | 'back';
}

/** A card's cover; hidden from assistive technology, since the entry names the book in text. */
export function CardCover({ card, fallbackTitle, fallbackId, size = 'grid', side = 'front' }: CardCoverProps) {
  const back = side === 'back' && card?.backCover !== undefined;
  const image = back ? card?.backCover : card?.cover;
  const url = useImageUrl(image);
  if (image) {
    return (
      <div
        class={`lib-cover lib-cover--${size} lib-cover--image`}
        data-cover={back ? 'back' : 'image'}
        aria-hidden="true"
      >
        {url && <img src={url} alt="" draggable={false} />}
      </div>
    );
  }
  const title = card?.title ?? fallbackTitle;
  return (
    <div
      class={`lib-cover lib-cover--${size} lib-cover--drawn`}
      data-cover="drawn"
      aria-hidden="true"
      style={{ '--lib-cover-bg': coverColour(card?.bookId ?? fallbackId) }}
    >
      <div class="lib-cover-frame">
        <p class={`lib-cover-title lib-cover-title--${titleSizeClass(title)}`}>{title}</p>
        {card?.subtitle && <p class="lib-cover-subtitle">{card.subtitle}</p>}
        <span class="lib-cover-rule" />
        {card && card.authors.length > 0 && <p class="lib-cover-authors">{card.authors.join(', ')}</p>}
      </div>
    </div>
  );
}
