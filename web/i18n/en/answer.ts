// What the answer checkers tell a learner about an answer: blanks, reading, wrong values and the
// form an answer takes. Plural forms follow n, except answer.order.inPlace, which follows count.
import type { Catalogue } from '../catalogue';

const answer: Catalogue = {
  'answer.blank': 'Enter an answer before checking.',
  'answer.blankChoice': 'Choose an option before checking.',
  'answer.blankPosition': 'Place the marker before checking.',
  'answer.someComponentsBlank': 'Fill in every component.',
  'answer.tooLarge': 'That number is too large to use. Check the exponent.',
  'answer.noRealValue': 'Your answer has no real value: {reason}.',
  'answer.noRealValueBare': 'Your answer has no real value.',
  'answer.needNumber': 'Enter a single number here, not a vector.',
  'answer.needVectorLong': 'Enter a vector with {n} components, written like (x, y, ...).',
  'answer.needVector': 'Enter a vector with {n} components, written like (x, y).',
  'answer.componentUnits': 'Vector components here are plain numbers. Remove the units.',
  'answer.notAValue': 'Enter a number or a calculation here.',
  'answer.chooseOne': 'Choose only one option.',
  'answer.unknownOption': 'That option is not part of this question.',
  'answer.vectorFormatLong': 'Write a vector as (x, y, ...).',
  'answer.vectorFormat': 'Write a vector as (x, y).',
  'answer.blankOrder': 'Put the items in order before checking.',
  'answer.blankTable': 'Fill in the table before checking.',
  'answer.someEntriesBlank': 'Fill in every entry of the matrix.',
  'answer.someCellsBlank': 'Fill in every cell of the table.',
  'answer.needMatrix': 'Enter a matrix with {rows} and {cols}, written like [[1, 2], [3, 4]].',
  'answer.matrixRows': { one: '{n} row', other: '{n} rows' },
  'answer.matrixCols': { one: '{n} column', other: '{n} columns' },
  'answer.entryUnits': 'The entries here are plain numbers. Remove the units.',
  'answer.needEntry': 'Enter one number in each entry, not a vector or a matrix.',
  'answer.entryComma': 'Enter one number in each entry, with a point for decimals (2.5).',
  'answer.at': '{where}: {message}',
  'answer.entryName': 'Row {row}, column {col}',
  'answer.cellInRow': 'Row {row}, {column}',
  'answer.cellInColumn': '{row}, column {col}',
  'answer.numeral.plain':
    'Type the number itself, in digits, not a calculation. Work it out first, then type the result.',
  'answer.numeral.withUnit':
    'Type the number itself, in digits, and its unit, not a calculation. Work it out first, then type the result.',
  'answer.numeral.digitGroups': 'Type the number with no spaces between its digits, as {digits}.',
  'answer.value.plain':
    'Type the value, not a formula that names it: a number, or an exact value written with fractions, roots, powers, π and e.',
  'answer.value.withUnit':
    'Type the value and its unit, not a formula that names it: a number, or an exact value written with fractions, roots, powers, π and e.',
  'answer.comma.groups': {
    one: 'Type the number without a comma, as {digits}.',
    other: 'Type the number without commas, as {digits}.',
  },
  'answer.comma.decimal': 'Type the number without a comma: a decimal takes a point, as {number}.',
  'answer.missingUnits': 'Add a unit to your answer, such as {example}.',
  'answer.missingUnitsOf': 'Add a unit of {dimension} to your answer, such as {example}.',
  'answer.wrongUnits': 'Your answer is {given}, but this question asks for {wanted}. Check the units.',
  'answer.noUnitsWanted': 'Your answer is {given}, but this answer has no units. Check your working.',
  'answer.angleNotWanted':
    'This answer is a plain number, so {given} is converted to radians. Enter the number without the angle unit.',
  'answer.sign.number': 'Check the sign of your answer.',
  'answer.magnitude': 'Check the size of your answer: is a power of ten or a unit prefix off?',
  'answer.precisionDigits':
    'Close, but not precise enough. Give at least {n} significant figures, and round only at the end.',
  'answer.precisionWithin':
    'Close, but not precise enough. The answer must be within {amount} of the exact value: keep more digits and round only at the end.',
  'answer.wrongValue.number': 'Not right yet. Check your working.',
  'answer.wrongForm.sum': 'This question asks for the sum written out with sum(term, k, lo..hi), not its value.',
  'answer.wrongForm.mean': 'This question asks for the mean written out with mean(term, k, lo..hi), not its value.',
  'answer.wrongForm.count': 'This question asks for the count written out with count(term, k, lo..hi), not its value.',
  'answer.expressionUndefined':
    'Your expression has no real value. Look for square roots or logarithms of negative numbers, or division by zero.',
  'answer.expressionUndefinedFor':
    'Your expression has no real value for most values of {names}. Look for square roots or logarithms of negative numbers, or division by zero.',
  'answer.expressionPartlyUndefined':
    'This expression is not equivalent to the answer: it has no real value for some values of {names} where the answer has one. Check square roots, logarithms and divisions.',
  'answer.expressionUnits':
    'Your expression mixes values with different units, or with and without units. Check the units.',
  'answer.expressionUnitsIn': '"{part}" mixes values with different units, or with and without units. Check the units.',
  'answer.wrongForm.letters': 'This question asks for a formula that has {letters} in it.',
  'answer.wrongForm.functions': 'This question asks you to write it with {functions}.',
  'answer.expressionBounds':
    'The bounds of a sum, mean or count must be whole numbers, as in sum(k, k, 1..n). Check the range.',
  'answer.expressionType': 'Your expression combines values that do not fit together, such as a vector and a number.',
  'answer.expressionTypeIn': '"{part}" combines values that do not fit together, such as a vector and a number.',
  'answer.shape.mismatch': 'Your answer is {got}, but this answer is {want}.',
  'answer.shape.writeAs': 'Write it as ({slots}).',
  'answer.shape.number': 'a number',
  'answer.shape.vector': { one: 'a vector with {n} component', other: 'a vector with {n} components' },
  'answer.shape.matrix': 'a {rows}×{cols} matrix',
  'answer.shape.boolean': 'true or false',
  'answer.shape.text': 'text',
  'answer.shape.list': 'a list',
  'answer.sign.expression': 'Check the sign of your expression.',
  'answer.wrongValue.expression': 'This expression is not equivalent to the answer yet. Check your working.',
  'answer.expression.evaluated':
    'Right value, but this question asks for the calculation that gives it, written out, not the value itself.',
  'answer.expression.structure':
    'Right value, but write the calculation the way the question sets it up, without working any part of it out.',
  'answer.expression.split': 'Right value, but this question asks for it split into separate terms, joined by + or −.',
  'answer.sign.vector': 'Check the signs of the components.',
  'answer.swappedComponents': 'Check the order of the components.',
  'answer.map.uncoloured': {
    one: 'Region {names} has no colour yet. Give every region a colour.',
    other: 'Regions {names} have no colour yet. Give every region a colour.',
  },
  'answer.map.neighboursShare': '{a} and {b} touch, so they need different colours.',
  'answer.map.tooManyColours': {
    one: 'No neighbours share a colour, but this uses {n} colour. It can be done with fewer.',
    other: 'No neighbours share a colour, but this uses {n} colours. It can be done with fewer.',
  },
  'answer.wrongValue.vector': 'Not right yet. Check each component.',
  'answer.wrongValue.point': 'Not right yet. Check each coordinate.',
  'answer.wrongValue.choice': 'That is not the right choice.',
  'answer.wrongValue.multiple': 'That is not the right selection.',
  'answer.wrongValue.position': 'The marker is not in the right place yet.',
  'answer.matrix.sign': 'Check the signs of the entries.',
  'answer.matrix.transposed': 'Your rows and columns are the wrong way round. Check which index counts rows.',
  'answer.matrix.swappedRows': 'The rows are right, but not in the right order.',
  'answer.matrix.swappedColumns': 'The columns are right, but not in the right order.',
  'answer.matrix.wrongValue': 'Not right yet. Check each entry.',
  'answer.direction.zero': 'The zero vector has no direction. Enter a vector that is not zero.',
  'answer.direction.opposite': 'This points the opposite way. Check the signs.',
  'answer.direction.precision':
    'Close, but not precise enough: the direction must be within {angle} of the right one. Keep more digits and round only at the end.',
  'answer.direction.wrongValue': 'Not the right direction yet. Check your working.',
  'answer.text.needText': 'Enter your answer as text.',
  'answer.text.tooLong': 'That is too long for this answer.',
  'answer.text.outside': '{chars} cannot be used here. Use only {alphabet}.',
  'answer.text.char': '"{char}"',
  'answer.text.wrongCase': 'Check upper and lower case.',
  'answer.text.quoted': 'Leave out the quotes: type just the text.',
  'answer.text.extraZeros': 'Right number, but write it without the leading zeros.',
  'answer.text.missingZeros': 'Right number, but write all {n} digits, with the leading zeros.',
  'answer.text.spacing': 'Check the spaces in your answer.',
  'answer.text.wrongValue': 'Not right yet. Check your working.',
  'answer.order.unknownItem': 'That item is not part of this question.',
  'answer.order.repeated': 'An item appears twice.',
  'answer.order.indents': 'Each line needs one indentation level.',
  'answer.order.reversed': 'Your order is exactly backwards.',
  'answer.order.adjacentSwap': 'Almost: two neighbouring items are the wrong way round.',
  'answer.order.wrongIndent': 'The order is right, but check how far each line is indented.',
  'answer.order.distractorUsed': 'One or more of the items you used do not belong. Leave them out.',
  'answer.order.missingItem': 'Something is missing: an item that belongs is left out.',
  'answer.order.wrongValue': 'Not in the right order yet.',
  'answer.order.inPlace': {
    one: '{count} of {n} is in the right place.',
    other: '{count} of {n} are in the right place.',
  },
  'answer.table.wrong': {
    one: 'Not right yet: {n} of {of} cells is wrong. It is marked in the table.',
    other: 'Not right yet: {n} of {of} cells are wrong. They are marked in the table.',
  },
  'answer.fraction.needText': 'Enter your answer as a fraction, such as 3/4.',
  'answer.fraction.syntax':
    'Write a fraction with a slash (3/4), a mixed number with a space (2 3/4), or a whole number.',
  'answer.fraction.calculation':
    'Type the fraction itself, not a calculation. Work it out first, then type the result.',
  'answer.fraction.zeroDenominator': 'A fraction cannot have 0 under the line. Check the bottom number.',
  'answer.fraction.tooLarge': 'Those numbers are too large for this answer.',
  'answer.fraction.decimalComma': 'Use a point for decimals (0.5), or better, write a fraction.',
  'answer.fraction.plusMixed':
    'Write a mixed number with a space, not a plus: the whole number, a space, then the fraction.',
  'answer.fraction.mixedPartTooBig':
    'In a mixed number the fraction part is less than 1: its top number is smaller than its bottom number.',
  'answer.fraction.mixedPartZero': 'In a mixed number the fraction part is not 0. Write just the whole number.',
  'answer.fraction.signInside': 'Put a minus sign only at the front of the whole answer.',
  'answer.fraction.decimal': 'Right value, but write it as a fraction with a slash (/), not as a decimal.',
  'answer.fraction.notLowest':
    'Right value, but not in lowest terms: the top and bottom numbers can both still be divided by the same number.',
  'answer.fraction.notMixed':
    'Right value, but write it as a mixed number: the whole number, a space, then the fraction that is left over.',
  'answer.fraction.notMixedWhole': 'Right value, but this fraction is a whole number. Write it as a whole number.',
  'answer.fraction.notImproper': 'Right value, but write it as one fraction with no whole part (an improper fraction).',
  'answer.fraction.reciprocal':
    'Your fraction is upside down. Check which number goes on top and which goes underneath.',
  'answer.fraction.addedAcross':
    'It looks like you added the top numbers and added the bottom numbers. To add fractions, first give them the same bottom number.',
  'answer.fraction.subtractedAcross':
    'It looks like you subtracted the top numbers and the bottom numbers. To subtract fractions, first give them the same bottom number.',
  'answer.fraction.sign': 'Check the sign of your answer.',
  'answer.fraction.wrongValue': 'Not right yet. Check your working.',
  'answer.fraction.readsMixed': 'Read as {whole} and {part}: a mixed number.',
  'answer.fraction.readsImproper': 'More than 1: an improper fraction.',
  'answer.fraction.readsDecimal': 'This is a decimal. This answer wants a fraction.',
  'answer.expected.positiveMultiple': 'or any positive multiple',
  'answer.expected.nonzeroMultiple': 'or any nonzero multiple',
};
/** What the answer checkers tell a learner about an answer, in English. */
export default answer;
