// Texts of exercises.
import type { Catalogue } from '../catalogue';

const exercise: Catalogue = {
  'exercise.label': 'Exercise {number}',
  'exercise.labelBare': 'Exercise',
  'exercise.loading': 'Loading your progress…',
  'exercise.goToCheckpoint': 'Go to the checkpoint',
  'exercise.errorLocked': 'This exercise is locked. Pass the checkpoint named above first.',
  'exercise.errorClosedApp':
    'Your progress was closed in this window. Open the book again from the library to continue.',
  'exercise.errorClosed': 'Your progress was closed in this tab. Reload the page to continue.',
  'exercise.errorConfirm':
    'Showing the solution now needs a confirmation. Choose Show solution again to read what it means first.',
  'exercise.errorSave':
    'Your answer could not be saved, so it was not counted. Try again; if it keeps happening, reload the page.',
  'exercise.yourAnswer': 'Your answer',
  'exercise.partN': 'Answer {n}',
  'exercise.gettingReady': 'Getting the exercise ready…',
  'exercise.elsewhereApp':
    'This book is open in another Fennwold window, which keeps your progress. Answer there, or close that window and this one takes over.',
  'exercise.elsewhere':
    'This book is open in another tab, which keeps your progress. Answer there, or close that tab and this one takes over.',
  'exercise.unavailable': "This exercise cannot be answered here: it is not part of the book's progress.",
  'exercise.check': 'Check answer',
  'exercise.hint': 'Hint',
  'exercise.anotherHint': 'Another hint',
  'exercise.showSolution': 'Show solution',
  'exercise.workedOnRequest': 'Worked solution (shown on request)',
  'exercise.hintAppeared': 'A hint appeared below.',
  'exercise.notRightYet': 'Not right yet.',
  'exercise.notChecked': 'Not checked yet. {parts}',
  'exercise.previousVersion': 'On the previous version: {text} {tail}',
  'exercise.newVersionTail': 'This is a new version of the exercise, with new numbers.',
  'exercise.newVersionShuffled': 'This is a new version of the exercise: the same items, shuffled into a new order.',
  'exercise.newVersionSame': 'This is a new try at the same question.',
  'exercise.checkpointPassed': 'Checkpoint passed: {text}',
  'exercise.hintShown': 'Hint shown below.',
  'exercise.revealTitle': 'See the worked solution?',
  'exercise.reviewRevealFirst':
    'It shows how this one is done. This review then counts it as a topic to look at again, so it comes back sooner.',
  'exercise.reviewRevealAfter':
    'This does not change the review: your first answer already decided when this comes back.',
  'exercise.revealPassed': 'You have already passed this exercise, so this does not change your progress.',
  'exercise.revealNotCount': 'It will not count {toward}.{after}',
  'exercise.revealNew':
    'After reading it you get a new version of this exercise to solve on your own, and that one counts.',
  'exercise.revealPractise': 'After reading it you get another version to practise on.',
  'exercise.revealAgain': 'After reading it you can practise this exercise again.',
  'exercise.revealRestarts': 'Showing it again restarts the wait.',
  'exercise.revealLast': 'This is your last version of this exercise without a shown solution.',
  'exercise.revealWithoutIt': 'Without it, a pass counts from {when}.',
  'exercise.revealAfterPause':
    '{lead} After this, a pass counts {toward} only after a pause.{sooner} A hint, or another try, may be worth it first.',
  'exercise.revealCountsFrom':
    '{lead} After this, a pass counts {toward} only from {when}.{sooner} A hint, or another try, may be worth it first.',
  'exercise.revealConfirm': 'Show the solution',
  'exercise.keepTrying': 'Keep trying',
  'exercise.revealedSaidReview': 'The worked solution is shown below.',
  'exercise.revealedSaid': 'The worked solution is shown below. This version will not count.',
  'exercise.readThenNew':
    'Read it through, then try a new version on your own. This version no longer counts {toward}.',
  'exercise.tryNewVersion': 'Try a new version',
  'exercise.readThenAgain':
    'Read it through, then try the exercise again on your own. This exercise has no other version.',
  'exercise.tryOnOwn': 'Try it on your own',
  'exercise.backToExercise': 'Back to the exercise. Try it on your own.',
  'exercise.newVersionNumbers': 'New version. The numbers have changed.',
  'exercise.towardCheckpoint': 'toward the checkpoint',
  'exercise.asSolved': 'as solved on your own',
  'exercise.correct': 'Correct.',
  'exercise.compare': 'Compare your working with the worked solution below.',
  'exercise.compareCode': 'Compare your code with the worked solution below.',
  'exercise.countsCheckpoint': 'This counts toward the checkpoint.',
  'exercise.notCountRevealed':
    'This pass does not count {toward}, because the solution of this version was shown first.',
  'exercise.notCountLocked': 'This pass does not count, because the exercise was still locked.',
  'exercise.notCount': 'This pass does not count {toward}.',
  'exercise.newVersionDoes': 'A new version does: try it below.',
  'exercise.countsAgainNow': 'This version counts again now: answer it from memory.',
  'exercise.answerFromMemory': 'Answer it from memory',
  'exercise.retrySaid': 'Answer it again from memory. The worked solution is folded away below.',
  'exercise.countsFrom': 'This version counts from {when}: come back then and answer it from memory.',
  'exercise.alreadyPassed': 'You have already passed this exercise; this version is extra practice.',
  'exercise.countsNow': 'A pass on this version counts {toward} now. Answer it from memory.',
  'exercise.countsOnlyFrom':
    'A pass on this version counts {toward} only from {when}. Before then, a pass is practice.',
  'exercise.offerStuck':
    'Stuck on these numbers? You can switch to a new version of this exercise, or keep trying this one.',
  'exercise.offerItCountsFrom': 'It counts from {when}.',
  'exercise.offerUnspent': 'The solution of this version was shown, so a pass here will not count. A new version will.',
  'exercise.offerSooner': 'Another version counts {toward} sooner.',
  'exercise.offerFrom': 'Another version counts {toward} from {when}.',
  'exercise.lockedForNow': 'Locked for now.',
  'exercise.lockedLikeAbove': 'Locked for now, like the exercise above.',
  'exercise.opensOne':
    'This exercise opens once you pass the checkpoint {gate}, on {topics}. You can read and explore everything here already.',
  'exercise.opensMany':
    'The exercises in this section open once you pass the checkpoint {gate}, on {topics}. You can read and explore everything here already.',
};
/** The English catalogue's part for texts of exercises. */
export default exercise;
