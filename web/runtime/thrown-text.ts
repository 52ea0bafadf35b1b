// One line of text from whatever a failing call threw, for the messages a worker sends.

/** The text of a thrown value: an error's message, an HTTP failure, a small object's JSON, and so on. */
export function thrownText(thrown: unknown): string {
  if (thrown instanceof Error) return thrown.message || thrown.name;
  if (typeof thrown === 'string') return thrown;
  if (thrown !== null && typeof thrown === 'object') {
    const record = thrown as Record<string, unknown>;
    if (typeof record.message === 'string' && record.message) return record.message;
    if (typeof record.status === 'number') {
      let text = `HTTP ${record.status}`;
      if (typeof record.statusText === 'string' && record.statusText) text += ` ${record.statusText}`;
      if (typeof record.url === 'string' && record.url) text += ` for ${record.url}`;
      return text;
    }
    let json: string | undefined;
    try {
      json = JSON.stringify(thrown);
    } catch {
      json = undefined;
    }
    if (json !== undefined && json !== '{}') return json.length > 300 ? json.slice(0, 299) + '…' : json;
    const ctor = Object.getPrototypeOf(thrown)?.constructor;
    if (typeof ctor === 'function' && ctor !== Object && ctor.name) return `a ${ctor.name}`;
    return 'an unknown error';
  }
  return String(thrown);
}
