// The Ukrainian catalogues: every family's texts joined into one map, and the
// texts that address the learner as "ти" joined into another. A family is one
// file beside this one, default-exporting its polite texts and, where it
// speaks to the learner, exporting `informal` as well.
import type { Catalogue } from '../catalogue';
import admonition from './admonition';
import alphabet from './alphabet';
import answer, { informal as answerInformal } from './answer';
import app, { informal as appInformal } from './app';
import chapter from './chapter';
import chart from './chart';
import check, { informal as checkInformal } from './check';
import cellPredict, { informal as cellPredictInformal } from './cell-predict';
import cellChart from './cell-chart';
import code, { informal as codeInformal } from './code';
import curve from './curve';
import days from './days';
import draws, { informal as drawsInformal } from './draws';
import edition from './edition';
import editorial from './editorial';
import exercise, { informal as exerciseInformal } from './exercise';
import explore, { informal as exploreInformal } from './explore';
import exportWords, { informal as exportInformal } from './export';
import field, { informal as fieldInformal } from './field';
import fieldStructured from './field-structured';
import figure from './figure';
import gate, { informal as gateInformal } from './gate';
import graph from './graph';
import help from './help';
import hint from './hint';
import input, { informal as inputInformal } from './input';
import know, { informal as knowInformal } from './know';
import language from './language';
import level from './level';
import library from './library';
import lines from './lines';
import list from './list';
import marks, { informal as marksInformal } from './marks';
import order, { informal as orderInformal } from './order';
import pkg, { informal as pkgInformal } from './package';
import pages, { informal as pagesInformal } from './pages';
import passage from './passage';
import pdf from './pdf';
import save from './save';
import plane, { informal as planeInformal } from './plane';
import plot, { informal as plotInformal } from './plot';
import predict, { informal as predictInformal } from './predict';
import python, { informal as pythonInformal } from './python';
import profile, { informal as profileInformal } from './profile';
import reading, { informal as readingInformal } from './reading';
import refusal from './refusal';
import render from './render';
import review, { informal as reviewInformal } from './review';
import scratch, { informal as scratchInformal } from './scratch';
import series from './series';
import settings from './settings';
import show from './show';
import sign, { informal as signInformal } from './sign';
import solution from './solution';
import store, { informal as storeInformal } from './store';
import time, { informal as timeInformal } from './time';
import tryWords, { informal as tryWordsInformal } from './try';
import turtle from './turtle';
import unit from './unit';
import update from './update';
import verdict, { informal as verdictInformal } from './verdict';
import when from './when';
import working, { informal as workingInformal } from './working';

const families: readonly Catalogue[] = [
  admonition,
  alphabet,
  answer,
  app,
  chapter,
  chart,
  cellPredict,
  cellChart,
  check,
  code,
  curve,
  days,
  draws,
  edition,
  editorial,
  exercise,
  explore,
  exportWords,
  field,
  fieldStructured,
  figure,
  gate,
  graph,
  help,
  hint,
  input,
  know,
  language,
  level,
  library,
  lines,
  list,
  marks,
  order,
  pkg,
  pages,
  passage,
  pdf,
  save,
  plane,
  plot,
  predict,
  python,
  profile,
  reading,
  refusal,
  render,
  review,
  scratch,
  series,
  settings,
  show,
  sign,
  solution,
  store,
  time,
  tryWords,
  turtle,
  unit,
  update,
  verdict,
  when,
  working,
];

const informalParts: readonly Catalogue[] = [
  answerInformal,
  appInformal,
  cellPredictInformal,
  checkInformal,
  codeInformal,
  drawsInformal,
  exploreInformal,
  exportInformal,
  exerciseInformal,
  fieldInformal,
  gateInformal,
  inputInformal,
  knowInformal,
  marksInformal,
  orderInformal,
  pkgInformal,
  pagesInformal,
  planeInformal,
  plotInformal,
  predictInformal,
  pythonInformal,
  profileInformal,
  readingInformal,
  reviewInformal,
  scratchInformal,
  signInformal,
  storeInformal,
  timeInformal,
  tryWordsInformal,
  verdictInformal,
  workingInformal,
];

/** The Ukrainian base catalogue (polite address). */
export const uk: Catalogue = Object.freeze(Object.assign({}, ...families));

/** The Ukrainian texts in the familiar address. */
export const ukInformal: Catalogue = Object.freeze(Object.assign({}, ...informalParts));
