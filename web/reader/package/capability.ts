// A capability a book asks of the engine, written "name@version".

const CAPABILITY = /^([a-z][a-z0-9-]*)@(\d+(?:\.\d+)*)$/;

/** "name@version" read from a capability text, or undefined. */
export function parseCapability(text: string): { name: string; version: string } | undefined {
  const m = CAPABILITY.exec(text.trim());
  return m ? { name: m[1], version: m[2] } : undefined;
}
