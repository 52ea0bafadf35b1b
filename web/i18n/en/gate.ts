// Texts of checkpoints (gates) in a chapter.
import type { Catalogue } from '../catalogue';

const gate: Catalogue = {
  'gate.label': 'Checkpoint',
  'gate.passedStrong': 'Checkpoint passed.',
  'gate.passedTail': 'Short reviews of these skills will come back over the next days to keep them fresh.',
  'gate.lead': 'Before continuing, you should be able to work with:',
  'gate.skills': 'Skills this checkpoint certifies',
  'gate.shown': ' (shown)',
  'gate.notShown': ' (not shown yet)',
  'gate.stateLearned': 'learned',
  'gate.stateDue': 'learned, due for review',
  'gate.stateShaky': 'learned, worth another look',
  'gate.nowOpen': 'Now open: {list}.',
  'gate.rule':
    'It passes when you have solved {rule}, between them covering every skill above, without seeing their solutions first.',
  'gate.ruleAll': { one: 'the {n} exercise{where}', other: 'all {n} exercises{where}' },
  'gate.ruleSome': { one: '{k} of the {n} exercise{where}', other: '{k} of the {n} exercises{where}' },
  'gate.inChapter': ' in this chapter',
  'gate.coveringOne': 'The exercise that shows it: ',
  'gate.coveringMany': 'Exercises that show it: ',
  'gate.nextCountsFrom': 'The next one counts from {when}.',
  'gate.rereadLead': 'Worth reading again before your next try:',
  'gate.clockAhead':
    "Your device's clock is {duration} behind your saved progress. Waiting times here are measured from your saved progress; check the date and time in your device settings.",
  'gate.where': 'in Chapter {chapter}',
  'gate.whereNth': '{n} in Chapter {chapter}',
  'gate.whereTitled': 'in “{title}”',
  'gate.whereBook': 'in this book',
  'gate.shownWorkWith': 'You have shown that you can work with {list}.',
  'gate.stillToShow': 'Still to show: {list}.',
  'gate.cannotPass':
    'This gate cannot be passed with the exercises left. That is a problem in the book, not in your work.',
  'gate.passMore': {
    one: 'Pass {n} more exercise ({counted} of {required} so far).',
    other: 'Pass {n} more exercises ({counted} of {required} so far).',
  },
  'gate.notCountRevealed': {
    one: '{n} pass does not count because the solution was shown first.',
    other: '{n} passes do not count because the solution was shown first.',
  },
  'gate.freshCounts': 'A pass on a fresh version counts.',
  'gate.pauseCounts': 'A pass from memory counts after a pause.',
  'gate.notCountLocked': {
    one: '{n} pass does not count because the exercise was still locked.',
    other: '{n} passes do not count because the exercises were still locked.',
  },
  'gate.notCountNotFirst': {
    one: '{n} pass does not count because it was not the first answer on that version.',
    other: '{n} passes do not count because they were not the first answer on that version.',
  },
  'gate.notCountEliminated': {
    one: '{n} pass does not count because the options left gave the answer away.',
    other: '{n} passes do not count because the options left gave the answer away.',
  },
  'gate.narrowed':
    'Some answers were narrowed down by ruling options out. Reveal the solution, study it, and try again a day later.',
  'gate.countsAgainNow': 'The exercises left count again now. Try them from memory.',
  'gate.countsAgainLater': 'The exercises left count again after a pause. Come back later and try them from memory.',
  'gate.progress': { one: '{k} of {n} exercise counted', other: '{k} of {n} exercises counted' },
};
/** The English catalogue's part for texts of checkpoints (gates) in a chapter. */
export default gate;
