// "Who you are": the author's name and email, kept in the book's own repository.
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import type { EditorIdentity } from '../editor/backend';
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';

/** Properties of the identity form. */
export interface IdentityFormProps {
  readonly backend: EditorialBackend;
  readonly act: EditorialPartProps['act'];
  readonly you: EditorIdentity | undefined;
  readonly approvers: readonly string[];
  readonly onDone: () => void;
}

/** The form that sets the name and email versions, comments and approvals go by. */
export function IdentityForm({ backend, act, you, approvers, onDone }: IdentityFormProps) {
  const [name, setName] = useState(you?.name ?? '');
  const [email, setEmail] = useState(you?.email ?? '');
  const nameField = useRef<HTMLInputElement>(null);
  const id = useId();
  useEffect(() => {
    if (you) nameField.current?.focus();
  }, []);
  const ready = name.trim() !== '' && email.includes('@');
  const send = (e: Event) => {
    e.preventDefault();
    if (!ready) return;
    void act(async () => {
      const { message } = await backend.setIdentity(name.trim(), email.trim());
      onDone();
      return message;
    });
  };
  return (
    <form class="fenn-ed-form fenn-ed-identity" aria-labelledby={`${id}-head`} onSubmit={send}>
      <h3 id={`${id}-head`}>Who you are</h3>
      <label for={`${id}-name`}>Your name</label>
      <input
        id={`${id}-name`}
        ref={nameField}
        autocomplete="name"
        list={approvers.length > 0 ? `${id}-approvers` : undefined}
        value={name}
        onInput={(e) => setName(e.currentTarget.value)}
      />
      {approvers.length > 0 && (
        <datalist id={`${id}-approvers`}>
          {approvers.map((a) => (
            <option key={a} value={a} />
          ))}
        </datalist>
      )}
      <label for={`${id}-email`}>Your email</label>
      <input
        id={`${id}-email`}
        type="email"
        autocomplete="email"
        value={email}
        onInput={(e) => setEmail(e.currentTarget.value)}
      />
      <p class="fenn-ed-note">
        Kept in this book's repository (git config, not your global one); approvals go by this name.
      </p>
      <div class="fenn-ed-buttons">
        <button type="submit" class="fenn-ed-primary" disabled={!ready}>
          Keep my name
        </button>
        {you && (
          <button type="button" onClick={onDone}>
            Cancel
          </button>
        )}
      </div>
    </form>
  );
}
