// Every rule the source checks report, with its severity and the group that owns it: one
// table, so a rule keeps one identifier and one severity wherever it is reported.
import type { Severity } from './diagnostic';

/** The group of checks a rule belongs to. */
export type RuleGroup =
  | 'runner'
  | 'compiler'
  | 'editorial-files'
  | 'package'
  | 'capabilities'
  | 'content'
  | 'print'
  | 'lock'
  | 'release'
  | 'self-tests'
  | 'style'
  | 'editorial';

/** One rule: its identifier, severity ("varies" when the finding carries its own) and group. */
export interface RuleInfo {
  readonly rule: string;
  readonly severity: Severity | 'varies';
  readonly group: RuleGroup;
}

const SEVERITY: Record<string, Severity | 'varies'> = { E: 'error', W: 'warning', N: 'note', V: 'varies' };

/** The rules by group, each "identifier severity" (E error, W warning, N note, V the finding's own). */
const TABLE: Record<RuleGroup, string> = {
  runner: 'book-file-missing E, book-no-chapters E, chapter-ignored W, chapter-file E, chapter-file-name E',
  compiler:
    'fence-nesting E, fence-unclosed E, fence-mismatch E, fence-stray E, iterate-repeat E, iterate-step E, ' +
    'iterate-sequence E, hint-unreachable-code W, hint-unknown-code E, option-invalid E, choices-missing E, ' +
    'choice-unknown E, order-too-short W, choice-duplicate E, table-grid E, id-format E, id-duplicate E, ' +
    'table-cell E, mistake-duplicate E, role-unclosed E, important-many W, role-empty E, directive-placement E, ' +
    'where-without-vars E, variants-without-vars W, working-invalid E, exercise-kind E, option-missing E, ' +
    'starter-count E, solution-kind E, exercise-empty E, solution-count E, grader-invalid E, answer-type-later W, ' +
    'option-unknown E, mistake-reserved E, choice-id E, choice-option E, choice-interpolation E, predict-count E, ' +
    'predict-view E, print-unknown E, predict-cell-type E, predict-cell E, arg-missing E, solution-empty E, ' +
    'hint-empty E, option-empty E, ref-ambiguous E, front-ref E, back-ref E, ref-no-number E, ref-unknown E, ' +
    'yaml-syntax E, manifest-parts E, manifest-front E, manifest-reprint E, manifest-back E, manifest-subtitle E, ' +
    'manifest-description E, manifest-release E, manifest-approvers E, manifest-coming E, manifest-audience E, ' +
    'manifest-edition E, manifest-series E, manifest-answers E, manifest-working E, manifest-whats-new E, ' +
    'manifest-not-built N, manifest-empty E, manifest-field E, manifest-id E, manifest-version E, manifest-spec E, ' +
    'manifest-capabilities E, manifest-expr E, graph-concepts E, graph-title E, graph-requires E, graph-section E, ' +
    'reprint-outside E, front-content E, back-content E, preview-read E',
  'editorial-files': 'status-file E, comment-file E, comment-id-duplicate E',
  package: 'build-file E',
  capabilities:
    'capability-duplicate E, capability-unknown E, capability-profile E, capability-version E, capability-missing E',
  content:
    'cover-missing E, cover-invalid E, cover-shape W, cover-small W, graph-unknown-prerequisite E, graph-cycle E, ' +
    'concept-unknown E, concept-uncertified E, concept-few-exercises W, gate-unknown-exercise E, gate-too-few E, ' +
    'gate-concept-not-covered E, gate-all-choice E, gate-guessable E, gate-single-variant W, gate-never-passes E, ' +
    'expr-syntax E, expr-type E, expr-unknown-variable E, expr-unknown-function E, expr-wrong-units E, ' +
    'expr-bare-log W, expr-eval E, expr-undefined V, expr-shadowed-constant W, role-outside-exercise E, ' +
    'data-file E, data-column E, data-computed N, explore-label E, show-item E, field-view E, chart-view E, ' +
    'lines-view E, graph-view E, plot-view E, plot-series E, plot-unused W, iterate-step E, iterate-repeat E, ' +
    'variants-identical W, code-var-quoted W',
  print:
    'print-form-missing E, print-math E, print-value E, print-screen-words W, print-reveals-prediction E, ' +
    'predict-answer-shown W',
  lock: 'lock-invalid E, lock-book-changed E, id-reused E, lock-id-removed E, lock-kind-changed E, id-duplicate E',
  release:
    'release-prerequisite E, release-link E, release-mention N, release-withdrawn E, series-previous W, ' +
    'series-numbering W',
  'self-tests':
    'selftest-vars V, selftest-where V, selftest-author-error V, selftest-sampling-failed V, ' +
    'selftest-expect-fails V, selftest-expect-text-fails V, selftest-display-rounding V, ' +
    'selftest-mistake-collides V, selftest-mistake-shadowed V, selftest-mistake-not-caught V, ' +
    'selftest-blank-passes V, selftest-tiny-expect V, selftest-solution-fails V, selftest-nondeterministic V, ' +
    'grader-invalid E, grader-missing E, python-model E, selftest-python-skipped W',
  style:
    'style-sentence-length E, style-banned-phrase E, style-first-person E, style-exclamation E, hint-sentences E, ' +
    'prose-run-length W, style-paragraph-length W, style-warned-phrase W, style-screen-word W, ' +
    'mistake-without-hint W, answer-without-label W, predict-late W, chapter-without-predict W',
  editorial:
    'source-not-versioned W, status-unknown-chapter E, status-file E, status-unknown-section E, status-approver E, ' +
    'status-style E, release-changed E, status-changed W, comment-unknown-chapter E, outline-unknown-chapter W, ' +
    'release-unversioned E, release-none-approved E, release-front-unapproved W',
};

/** Every rule of the checks, in table order; a rule listed by two groups appears under each. */
export const RULES: readonly RuleInfo[] = Object.entries(TABLE).flatMap(([group, list]) =>
  list.split(', ').map((entry) => {
    const [rule, letter] = entry.split(' ');
    return Object.freeze({ rule, severity: SEVERITY[letter], group: group as RuleGroup });
  }),
);

const BY_RULE = new Map<string, RuleInfo>();
for (const info of RULES) if (!BY_RULE.has(info.rule)) BY_RULE.set(info.rule, info);

/** The rule's entry (the first group that lists it), or undefined for a rule the checks do not know. */
export function ruleInfo(rule: string): RuleInfo | undefined {
  return BY_RULE.get(rule);
}
