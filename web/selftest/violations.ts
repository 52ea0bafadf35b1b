// The page's security-policy violations, collected from its first moment for the network record.

/** One refused load or action. */
export interface ViolationRecord {
  blockedURI: string;
  directive: string;
  source: string;
}

/** The most violations a page keeps; later ones are dropped so a hostile book cannot grow the report without end. */
export const MAX_VIOLATIONS = 200;

/** The fields of a `securitypolicyviolation` event the collector reads. */
export interface ViolationEventLike {
  blockedURI: string;
  effectiveDirective?: string;
  violatedDirective?: string;
  sourceFile?: string | null;
}

/** Collects violations up to the cap; `records()` answers a copy. */
export class ViolationCollector {
  private readonly kept: ViolationRecord[] = [];

  add(event: ViolationEventLike): void {
    if (this.kept.length >= MAX_VIOLATIONS) return;
    this.kept.push({
      blockedURI: event.blockedURI,
      directive: event.effectiveDirective || event.violatedDirective || '',
      source: event.sourceFile ?? '',
    });
  }

  records(): ViolationRecord[] {
    return this.kept.map((record) => ({ ...record }));
  }

  /** Listens to a document's violation events. */
  listen(target: Pick<Document, 'addEventListener'>): void {
    target.addEventListener('securitypolicyviolation', (event) => this.add(event as SecurityPolicyViolationEvent));
  }
}

/** Whether a page address is the reader page (the help and source windows run no self-test). */
export function isReaderPage(search: string): boolean {
  const query = new URLSearchParams(search);
  return query.get('help') !== 'window' && !query.has('source');
}

/** Starts collecting the page's policy violations; on the reader page only, else null. */
export function collectViolations(win: Window): ViolationCollector | null {
  if (!isReaderPage(win.location.search)) return null;
  const collector = new ViolationCollector();
  collector.listen(win.document);
  return collector;
}
