// The tape diagram of a view: bars of parts laid end to end from 0, and
// braces under them.
import type { Env } from '../expr';
import { numberText } from '../math/display';
import {
  ViewProblem,
  type TapeBrace,
  type TapeFigure,
  type TapeRow,
  type TapeSegment,
  type ViewParam,
} from './figure-model';
import { argumentCount, callOf, numberIn, sliderParam, splitLabel } from './view-values';

/** A tape as the content tree describes it. */
export interface TapeView {
  readonly kind: 'tape';
  readonly lo: string;
  readonly hi: string;
}

const IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

/** The figure of a tape; throws a view problem. */
export function tapeFigure(
  view: TapeView,
  env: Env,
  show: readonly string[],
  params: readonly ViewParam[] | undefined,
): TapeFigure {
  const lo = numberIn(env, 'view', "the tape's lower end", view.lo);
  const hi = numberIn(env, 'view', "the tape's upper end", view.hi);
  if (!(hi > lo)) {
    throw new ViewProblem(
      'view',
      `the tape runs from ${numberText(lo)} to ${numberText(hi)}`,
      'write the smaller end first, e.g. tape(0..40)',
    );
  }
  const rows: { label?: string; segments: TapeSegment[]; braces: TapeBrace[] }[] = [];
  for (const text of show) {
    const item = splitLabel(text);
    const call = callOf(item.body);
    if (call?.name === 'bar') {
      if (call.args.length === 0)
        throw new ViewProblem('show', 'bar() needs at least one part', 'write e.g. bar(15, 7)');
      let at = 0;
      const segments = call.args.map((partText): TapeSegment => {
        const part = splitLabel(partText);
        const length = numberIn(env, 'show', 'the bar part', part.body);
        if (length < 0) {
          throw new ViewProblem(
            'show',
            `the bar part "${part.body}" is ${numberText(length)}, and a bar part cannot be negative`,
            'give each part a length of 0 or more',
          );
        }
        const segment: { -readonly [K in keyof TapeSegment]: TapeSegment[K] } = {
          from: at,
          to: at + length,
          label: part.label ?? numberText(length),
        };
        if (IDENTIFIER.test(part.body) && params?.some((p) => p.name === part.body && p.control === 'slider')) {
          segment.param = sliderParam(params, part.body, item.text);
        }
        at += length;
        return segment;
      });
      rows.push(item.label !== undefined ? { label: item.label, segments, braces: [] } : { segments, braces: [] });
    } else if (call?.name === 'brace') {
      argumentCount('brace', call.args, 2, 'brace(a, b)');
      const row = rows[rows.length - 1];
      if (!row) {
        throw new ViewProblem(
          'show',
          'brace(...) goes under a bar, and there is none before it',
          'write the bar(...) first, then its brace',
        );
      }
      const brace = {
        from: numberIn(env, 'show', "the brace's start", call.args[0]),
        to: numberIn(env, 'show', "the brace's end", call.args[1]),
      };
      row.braces.push(item.label !== undefined ? { ...brace, label: item.label } : brace);
    } else {
      throw new ViewProblem(
        'show',
        `cannot draw "${item.text}" on a tape`,
        'show bar(a, b, ...) for a row of parts, and brace(a, b) under it',
      );
    }
  }
  return { kind: 'tape', lo, hi, rows: rows as TapeRow[] };
}
