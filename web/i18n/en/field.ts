// Texts of number fields.
import type { Catalogue } from '../catalogue';

const field: Catalogue = {
  'field.decimalComma': 'In this book, decimals are written with a comma.',
  'field.decimalPoint': 'In this book, decimals are written with a point.',
  'field.inUnits': ' (in {units})',
  'field.readsAs': 'Reads as',
  'field.beforeEdit': ' (before your edit)',
  'field.anExpression': 'an expression',
  'field.aNumber': 'a number',
  'field.aNumberOrValue': 'a number or an exact value',
  'field.aNumberOrCalculation': 'a number or a calculation',
  'field.point': 'point',
  'field.direction': 'direction',
  'field.vector': 'vector',
  'field.perComponent': ' ({what}, one component per field)',
  'field.componentN': 'component {n}',
  'field.ofComponent': '{label}, {name}',
  'field.separateFields': 'Separate fields',
  'field.oneField': 'One field',
  'field.useAlphabet': 'use {alphabet}',
  'field.caseCounts': 'upper and lower case count',
  'field.yourAnswer': 'your answer',
  'field.fractionHow': 'Type the top number, a slash (/), then the bottom number.',
  'field.noMixed': 'No mixed numbers here.',
  'field.mixedHow': 'For a mixed number, type the whole number and a space first.',
  'field.aFraction': 'a fraction',
  'field.chooseAll': ' (choose every one that applies)',
  'field.planeToPlace': '{label}: a plane to place the marker on',
  'field.marker': '{label} marker',
  'field.coordinate': '{label}, {axis} coordinate',
};
/** The English catalogue's part for texts of number fields. */
export default field;
