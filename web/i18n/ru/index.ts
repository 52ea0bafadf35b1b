// The Russian catalogues: the base catalogue (polite address) joined from one
// file per key family, as the English one is, and the informal catalogue.
// A new family is one file beside this one and one line in each list below.
import type { Catalogue } from '../catalogue';
import admonition from './admonition';
import alphabet from './alphabet';
import answer from './answer';
import app from './app';
import chapter from './chapter';
import chart from './chart';
import check from './check';
import cellPredict from './cell-predict';
import cellChart from './cell-chart';
import code from './code';
import curve from './curve';
import days from './days';
import draws from './draws';
import edition from './edition';
import editorial from './editorial';
import exercise from './exercise';
import explore from './explore';
import exportWords from './export';
import field from './field';
import fieldStructured from './field-structured';
import figure from './figure';
import gate from './gate';
import graph from './graph';
import help from './help';
import hint from './hint';
import input from './input';
import know from './know';
import language from './language';
import level from './level';
import library from './library';
import lines from './lines';
import list from './list';
import marks from './marks';
import order from './order';
import pkg from './package';
import pages from './pages';
import passage from './passage';
import pdf from './pdf';
import save from './save';
import plane from './plane';
import plot from './plot';
import predict from './predict';
import python from './python';
import profile from './profile';
import reading from './reading';
import refusal from './refusal';
import render from './render';
import review from './review';
import scratch from './scratch';
import series from './series';
import settings from './settings';
import show from './show';
import sign from './sign';
import solution from './solution';
import store from './store';
import time from './time';
import tryWords from './try';
import turtle from './turtle';
import unit from './unit';
import update from './update';
import verdict from './verdict';
import when from './when';
import working from './working';

export { ruInformal } from './informal';

/** The Russian base catalogue (polite address). */
export const ru: Catalogue = Object.freeze({
  ...admonition,
  ...alphabet,
  ...answer,
  ...app,
  ...chapter,
  ...chart,
  ...cellPredict,
  ...cellChart,
  ...check,
  ...code,
  ...curve,
  ...days,
  ...draws,
  ...edition,
  ...editorial,
  ...exercise,
  ...explore,
  ...exportWords,
  ...field,
  ...fieldStructured,
  ...figure,
  ...gate,
  ...graph,
  ...help,
  ...hint,
  ...input,
  ...know,
  ...language,
  ...level,
  ...library,
  ...lines,
  ...list,
  ...marks,
  ...order,
  ...pkg,
  ...pages,
  ...passage,
  ...pdf,
  ...save,
  ...plane,
  ...plot,
  ...predict,
  ...python,
  ...profile,
  ...reading,
  ...refusal,
  ...render,
  ...review,
  ...scratch,
  ...series,
  ...settings,
  ...show,
  ...sign,
  ...solution,
  ...store,
  ...time,
  ...tryWords,
  ...turtle,
  ...unit,
  ...update,
  ...verdict,
  ...when,
  ...working,
});
