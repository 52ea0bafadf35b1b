// English texts that a level uses in place of the catalogue's, written for the
// age (young children also read the child texts they do not replace).
import type { Catalogue } from '../catalogue';

/** English texts for young children; the child texts stand in for any they leave out. */
export const young: Catalogue = {
  'explore.locked': 'Guess first. Then try it.',
  'predict.compare.exact': 'You said {mine}. It is {expected}. Spot on!',
  'predict.compare.within': 'You said {mine}. It is {expected}. Very close: you got it!',
  'predict.compare.offBy': 'You said {mine}. It is {expected}. That is {off} away. Try it and see!',
  'predict.compare.numberRight': 'You said {mine}. It is {expected}. You got it!',
  'predict.compare.numberOff': 'You said {mine}. It is {expected}. That is {off} away. Try it and see!',
  'predict.compare.numberMiss': 'You said {mine}. It is {expected}. Try it and see!',
  'predict.compare.choiceRight': 'You said {mine}. You got it!',
  'predict.compare.choiceMiss': 'You said {mine}. It is {expected}. Try it and see!',
};

/** English texts for children, in place of the catalogue's where they differ. */
export const child: Catalogue = {
  'plane.help': 'Use the arrow keys to move the point. Hold Shift to take big steps. Home puts it back.',
  'plot.help':
    'Use the arrow keys to move the marker along the curve. Hold Shift to take big steps. Home puts it back, End takes it to the end.',
  'answer.tooLarge': 'That number is too big to work with. Check the power.',
  'answer.noRealValue': 'This answer does not work out: {reason}.',
  'answer.noRealValueBare': 'This answer does not work out to a number.',
  'answer.needNumber': 'Type just one number here.',
  'answer.needVector': 'Type {n} numbers in brackets, like (x, y).',
  'answer.needVectorLong': 'Type {n} numbers in brackets, like (x, y, ...).',
  'answer.someComponentsBlank': 'Fill in every box.',
  'answer.vectorFormat': 'Write it like this: (x, y).',
  'answer.vectorFormatLong': 'Write it like this: (x, y, ...).',
  'answer.sign.number': 'Should your answer be plus or minus? Check the sign.',
  'answer.sign.vector': 'Check the plus and minus signs.',
  'answer.magnitude': 'Your answer is much too big or too small. Check where the decimal point goes.',
  'answer.precisionDigits': 'Very close! Keep at least {n} significant figures, and round only at the very end.',
  'answer.precisionWithin':
    'Very close! Your answer must be within {amount} of the exact answer. Keep more digits and round only at the very end.',
  'answer.swappedComponents': 'The numbers are right, but in the wrong order.',
  'answer.wrongValue.vector': 'Not yet. Check each number.',
  'answer.wrongValue.point': 'Not yet. Check each coordinate.',
  'answer.someCellsBlank': 'Fill in every box of the table.',
  'answer.table.wrong': {
    one: 'Not yet: {n} of {of} boxes is wrong. It is marked in the table.',
    other: 'Not yet: {n} of {of} boxes are wrong. They are marked in the table.',
  },
  'answer.text.wrongCase': 'Check your capital letters and small letters.',
  'answer.text.quoted': 'No quotation marks: type just the words.',
  'answer.text.extraZeros': 'Right number! Now write it without the zeros at the front.',
  'answer.text.missingZeros': 'Right number! Now write all {n} digits, with the zeros at the front.',
  'exercise.retrySaid': 'Try it again from memory. The solution is tucked away below.',
  'exercise.revealedSaid': 'The solution is below. This try will not count.',
  'exercise.revealedSaidReview': 'The solution is below.',
  'exercise.check': 'Check',
  'exercise.showSolution': 'Show me how',
  'exercise.workedOnRequest': 'How to solve it (you asked to see it)',
  'exercise.compare': 'Look at your working next to the solution below.',
  'exercise.revealTitle': 'See how to solve it?',
  'exercise.revealConfirm': 'Show me how',
  'solution.label': 'How to solve it',
  'field.readsAs': 'We read this as',
  'field.decimalPoint': 'In this book, decimals have a point, like 2.5.',
  'field.decimalComma': 'In this book, decimals have a comma, like 2,5.',
  'input.reason.divisionByZero': 'it divides by zero',
  'input.unexpectedCharacter': 'The sign "{char}" cannot be used here.',
  'input.tooDeep': 'This is too long, or has more than {max} brackets inside each other.',
  'input.expected': 'A "{token}" is missing {context}, before {found}.',
  'input.context.parenthesis': 'to close the bracket',
  'input.unmatched': 'This "{bracket}" has no partner.',
  'input.unexpected': '{found} should not be there.',
  'input.expectedValue': 'A number is missing before {found}.',
  'input.endsEarly': 'Something is missing at the end.',
  'input.equals': 'Leave out the "=".',
  'input.fix.equals': 'Type just the answer.',
  'input.conditionComparison': 'Signs such as "{op}" are not used in an answer.',
  'input.missingOperator': 'Put a sign between "{a}" and "{b}".',
  'input.fix.timesOrPower': 'Type {a} * {b} to multiply, or {a}^{b} for a power.',
  'input.commaOutside': 'Put numbers with commas between them inside brackets.',
  'input.fix.vectorAB': 'Like this: (a, b).',
  'explore.locked': 'Make your guess first, then try it.',
  'predict.commit': "That's my guess",
  'explore.hiddenCurves': 'Make your guess, and then the lines show up.',
  'explore.hiddenItems': 'Make your guess, and then the rest of the picture shows up.',
  'explore.hiddenBars': 'Make your guess, and then the bars show up.',
  'explore.hiddenSteps': 'Make your guess, and then the steps show up.',
  'explore.problem': 'Something is wrong with this part of the book, so you cannot try it yet.',
  'predict.before': 'Guess first',
  'predict.after': 'Your guess',
  'predict.youPredicted': 'You guessed',
  'predict.trueResult': 'The answer',
  'predict.compare.broken':
    'This guess could not be checked, because of a mistake in the book. You can try the controls now.',
  'predict.compare.exact': 'You guessed {mine}, and the answer is {expected}. Spot on! Now try it and see why.',
  'predict.compare.within':
    'You guessed {mine}, and the answer is {expected}. Close enough: you got it! Now try it and see why.',
  'predict.compare.offBy':
    'You guessed {mine}, and the answer is {expected}. You were {off} away. Now try it and see why.',
  'predict.compare.numberRight':
    'You guessed {mine}, and the answer is {expected}. You got it! Now try it and see why.',
  'predict.compare.numberOff':
    'You guessed {mine}, and the answer is {expected}. You were off by {off}. Now try it and see why.',
  'predict.compare.numberMiss': 'You guessed {mine}, and the answer is {expected}. Now try it and see why.',
  'predict.compare.choiceRight': 'You guessed {mine}, and that is what happens. You got it! Now try it and see why.',
  'predict.compare.choiceMiss': 'You guessed {mine}, but the answer is {expected}. Now try it and see why.',
  'predict.compare.right': 'You guessed {mine}, and the answer is {expected}. You got it! Now try it and see why.',
  'predict.compare.miss': 'You guessed {mine}, but the answer is {expected}. Now try it and see why.',
};

/** English texts for teenagers, in place of the catalogue's where they differ. */
export const teen: Catalogue = {
  'predict.commit': 'Lock it in',
  'explore.locked': 'Lock in your prediction first, then try the controls.',
};
