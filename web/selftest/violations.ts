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
