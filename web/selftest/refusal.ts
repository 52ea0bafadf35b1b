// The text of a call that is expected to be refused.

/** The refusal of a call that should fail, as text; undefined when it succeeded. */
export async function refusalOf(call: () => Promise<unknown>): Promise<string | undefined> {
  try {
    await call();
    return undefined;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}
