// Names the self-test writes under, which no learner or real book uses.

/** The profile the database checks write to; the shell empties it before every run. */
export const SHELL_PROFILE = 'self-test-shell';
/** The book id the shell checks write records and reviews for; no real book uses it. */
export const SELF_TEST_BOOK_ID = 'org.fennwold.self-test';
/** The book id whose signing key the shelf check asks the shelf to remember. */
export const KEY_PLACEHOLDER_BOOK_ID = 'org.fennwold.self-test.placeholder';
