// The error of an answer option an author wrote wrongly.

/** A wrong answer option (units, tolerance): what is wrong and how to write it. */
export class OptionProblem extends Error {
  readonly fix: string;

  constructor(message: string, fix: string) {
    super(message);
    this.name = 'OptionProblem';
    this.fix = fix;
  }
}
