// Texts of the "What you know" page.
import type { Catalogue } from '../catalogue';

const know: Catalogue = {
  'know.title': 'What you know',
  'know.none':
    'You have not passed a checkpoint yet. Each checkpoint shows that you can work with the topics it covers; after that they come back for short reviews, spaced out over days, so they stay with you.',
  'know.allShown': {
    one: 'You have shown that you can work with the {n} topic in this book.',
    other: 'You have shown that you can work with all {n} topics in this book.',
  },
  'know.someShown': {
    one: 'You have shown that you can work with {shown} of the {n} topic in this book.',
    other: 'You have shown that you can work with {shown} of the {n} topics in this book.',
  },
  'know.dueNow': {
    one: '{n} review question is due now. A few minutes of recall now keeps it with you.',
    other: '{n} review questions are due now. A few minutes of recall now keeps them with you.',
  },
  'know.startReview': 'Start a review',
  'know.otherTopics': 'Other topics',
  'know.learned': 'Learned',
  'know.due': 'Due for review',
  'know.shaky': 'Needs another look',
  'know.open': 'Not started',
  'know.locked': 'Locked',
  'know.nextReview': 'Next review {when}.{shown}',
  'know.later': 'later',
  'know.soon': 'soon',
  'know.readyShaky': 'Ready for a review now. It needed another look last time.',
  'know.ready': 'Ready for a review now.{shown}',
  'know.comesBack': 'It comes back {when} for another look.',
  'know.showBy': 'You show it by passing the checkpoint {checkpoint}.',
  'know.noCheckpoint': 'No checkpoint in this book covers it.',
  'know.opensAfter': 'Opens after {after}{at}. You can read and explore it already.',
  'know.opensAt': ', at the checkpoint {checkpoint}',
  'know.shownAt': ' Shown at the checkpoint {checkpoint} on {date}.',
  'know.checkpointOnly': 'Checkpoint: ',
  'know.checkpointNth': 'Checkpoint {n}: ',
  'know.passed': 'passed.',
  'know.passedOn': 'passed on {date}.',
  'know.notPassed': 'not passed yet.',
  'know.busyApp': 'This book is open in another Fennwold window, which keeps your progress. See what you know there.',
  'know.busy': 'This book is open in another tab, which keeps your progress. See what you know there.',
  'know.cannotOpen': 'Your progress could not be opened here.',
};
/** The English catalogue's part for texts of the "What you know" page. */
export default know;
