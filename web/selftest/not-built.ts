// Checks whose subject this build does not have yet: each keeps its name and place in the run and
// skips, saying what is missing, so a report never passes for more than was checked.
import { SelfTestSkip, type Check } from './results';

/** The subjects a check may wait for, as its skip names them. */
export const SUBJECT = {
  appRoot: 'the app root',
  readerScreen: 'the reader screen',
  pythonInPage: 'Python in the page',
  reviewMode: 'the review mode',
  printing: 'printing',
  saveDialog: 'the save dialog',
  helpWindow: 'the help window',
  pdfView: 'the PDF view',
} as const;

/** The skip of a check whose subject is not built yet. */
export function notBuiltSkip(subject: string): SelfTestSkip {
  return new SelfTestSkip({ reason: `not built yet: ${subject}` });
}

/** A check that only skips, naming the subject it waits for. */
export function notBuilt(name: string, subject: string): Check {
  return { name, run: async () => notBuiltSkip(subject) };
}
