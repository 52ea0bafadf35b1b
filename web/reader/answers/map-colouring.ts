// The map colouring answer: a vector of colour numbers, one per region of a
// map view, judged by a rule (proper, or proper with the fewest colours)
// rather than against expect alone.
import { vec } from '../expr';
import { valueText } from '../math/display';
import { mapNeighbours, mapRegions, type MapView } from '../views';
import { answerText } from './answer-words';
import { answerError } from './author-error';
import type { AnswerPart } from './answer-part';
import { workingChecker, type CheckerContext, type Judgement, type WorkingChecker } from './checker';
import { learnerScope } from './learner-read';
import { authorVectors, readVectorInput, vectorPreview, type Components } from './vector-read';

/** What a colouring rule accepts: any proper colouring, or a proper one with no more colours than expect. */
type ColouringRule = 'proper' | 'fewest';

/** Why a colouring is not accepted, in the order the rule looks for it. */
type ColouringProblem =
  | { readonly kind: 'out-of-range' }
  | { readonly kind: 'uncoloured'; readonly regions: readonly string[] }
  | { readonly kind: 'neighbours-share'; readonly a: string; readonly b: string; readonly colour: number }
  | { readonly kind: 'too-many-colours'; readonly used: number };

const RULES: readonly ColouringRule[] = ['proper', 'fewest'];

/** The regions written as a list: "A", "A and B", "A, B and C". */
const listed = (names: readonly string[]): string =>
  names.length <= 1 ? names.join('') : `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;

const distinctColours = (colours: Components): number => new Set(colours.filter((c) => c !== 0)).size;

/** The checker of a vector answer on a map view with `colouring`; throws an author error for a mistake in the part. */
export function mapColouringChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<Components> {
  const { words } = context;
  const ruleText = (part.options.colouring ?? '').trim();
  if (!(RULES as readonly string[]).includes(ruleText)) {
    throw answerError(
      part,
      'colouring',
      `"${part.options.colouring}" is not a colouring rule`,
      'use one of: proper, fewest',
    );
  }
  const rule = ruleText as ColouringRule;
  const view = part.view as MapView;
  const regions = mapRegions(view.rows);
  const neighbours = mapNeighbours(view.rows, regions);
  const palette = view.colours;
  const { expected, mistakes } = authorVectors(part, context.scope, context.logBase);
  let target = Infinity;

  const problemOf = (colours: Components): ColouringProblem | undefined => {
    if (colours.length !== regions.length || !colours.every((c) => Number.isInteger(c) && c >= 0 && c <= palette))
      return { kind: 'out-of-range' };
    const blank = regions.filter((_, i) => colours[i] === 0);
    if (blank.length > 0) return { kind: 'uncoloured', regions: blank };
    const colourOf = (region: string) => colours[regions.indexOf(region)];
    const clash = neighbours.find(([a, b]) => colourOf(a) === colourOf(b));
    if (clash) return { kind: 'neighbours-share', a: clash[0], b: clash[1], colour: colourOf(clash[0]) };
    if (rule === 'fewest' && distinctColours(colours) > target)
      return { kind: 'too-many-colours', used: distinctColours(colours) };
    return undefined;
  };

  if (expected.length === regions.length) {
    const problem = problemOf(expected);
    if (problem) {
      const reason =
        problem.kind === 'uncoloured'
          ? `${listed(problem.regions)} ${problem.regions.length > 1 ? 'have' : 'has'} no colour (0)`
          : problem.kind === 'out-of-range'
            ? `it holds a value that is not a colour from 0 to ${palette}`
            : problem.kind === 'neighbours-share'
              ? `${problem.a} and ${problem.b} touch and share colour ${problem.colour}`
              : `it uses ${problem.used} colours`;
      throw answerError(
        part,
        'expect',
        `is not a colouring that ":colouring: ${rule}" accepts: ${reason}`,
        `give expect one colouring the rule accepts: every region a colour from 1 to ${palette}, no two neighbours alike`,
      );
    }
    if (rule === 'fewest') target = distinctColours(expected);
  }

  const scope = learnerScope({ allow: part.allow, logBase: context.logBase, words });
  const sameEntries = (a: Components, b: Components) => a.length === b.length && a.every((x, i) => x === b[i]);
  let checker: WorkingChecker<Components> | undefined;
  const judge = (colours: Components): Judgement => {
    const problem = problemOf(colours);
    if (!problem) return { status: 'pass' };
    const declared = checker?.firstMistake((m) => sameEntries(colours, m));
    if (declared !== undefined) return { status: 'fail', code: declared };
    switch (problem.kind) {
      case 'uncoloured':
        return {
          status: 'fail',
          code: 'uncoloured',
          message: answerText(words, {
            key: 'answer.map.uncoloured',
            params: { names: words.list([...problem.regions]), n: problem.regions.length },
          }),
        };
      case 'neighbours-share':
        return {
          status: 'fail',
          code: 'neighbours-share',
          message: answerText(words, { key: 'answer.map.neighboursShare', params: { a: problem.a, b: problem.b } }),
        };
      case 'too-many-colours':
        return {
          status: 'fail',
          code: 'too-many-colours',
          message: answerText(words, { key: 'answer.map.tooManyColours', params: { n: problem.used } }),
        };
      default:
        return { status: 'fail', code: 'wrong-value', message: answerText(words, { key: 'answer.wrongValue.vector' }) };
    }
  };

  const n = regions.length;
  checker = workingChecker<Components>(part, context, {
    expectedValue: expected,
    mistakeValues: mistakes,
    read: (input) => readVectorInput(input, n, scope),
    judge,
    observe: (colours) => [...colours],
    expectedJson: () => [...expected],
    expectedText: () => valueText(vec([...expected])),
    expectedInput: () => ({ components: expected.map(String) }),
    collisionReason: () => ({
      why: `is a colouring ":colouring: ${rule}" accepts too`,
      fix: 'declare only colourings the rule refuses (a region left blank, neighbours alike), or remove :colouring: so that only expect passes',
    }),
    defaults: () => [
      { label: 'a blank submission', input: undefined },
      { label: 'an empty text', input: '' },
      { label: 'blank components', input: { components: regions.map(() => '') } },
    ],
    preview: (text) => vectorPreview(text, n, scope),
  });
  return checker;
}
