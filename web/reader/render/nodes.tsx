// A content tree drawn as the page's elements: prose, headings, lists, tables, figures,
// admonitions, notes, references, images, mathematics and computed values. The format's
// interactive nodes are drawn by the components the page registers for their type.
import { Fragment, h, type ComponentChildren, type VNode } from 'preact';
import type { Words } from '../../i18n/words';
import { useWords } from '../../i18n/context';
import { childNodes, isNode, type ContentNode } from '../package/content';
import { useRenderEnv, type RenderEnv } from './context';
import { MathElement } from './math-element';
import { formulaTex } from './resolvers';
import { imageCandidates, isExternalAddress } from './assets';
import { FormulaRef } from './formula-ref';

/** The nodes whose rendering reads like a formula in running text. */
const MATH_LIKE = new Set(['inlineMath', 'fenn:x', 'fenn:xmath']);
const isMathLike = (node: ContentNode | undefined) => node !== undefined && MATH_LIKE.has(node.type);

/** Parts of an exercise that their owner draws; the renderer leaves them out. */
const OWNED = new Set(['fenn:answer', 'fenn:hint', 'fenn:solution', 'fenn:starter', 'fenn:wrong', 'fenn:predict']);
const NOTHING = new Set(['html', 'comment', 'mystComment', 'definition', 'footnoteDefinition']);

const SIMPLE: Readonly<Record<string, string>> = {
  paragraph: 'p',
  emphasis: 'em',
  strong: 'strong',
  delete: 'del',
  underline: 'u',
  subscript: 'sub',
  superscript: 'sup',
  listItem: 'li',
  definitionList: 'dl',
  definitionTerm: 'dt',
  definitionDescription: 'dd',
};

const RELATION = '[=<>≠≤≥≈]';
const AFTER_MATH = new RegExp(`^ (${RELATION} )`);
const BEFORE_MATH = new RegExp(`([ \u00a0]${RELATION}) $`);
const CLOSING = /^[.,;:!?)\]}’”…%]+/;

/** Text nodes beside formulas with the space between formula and relation sign made unbreakable. */
export function bindRelations(nodes: readonly ContentNode[]): ContentNode[] {
  return nodes.map((node, i) => {
    if (node.type !== 'text' || typeof node.value !== 'string') return node;
    let value = node.value;
    if (isMathLike(nodes[i - 1])) value = value.replace(AFTER_MATH, '\u00a0$1');
    if (isMathLike(nodes[i + 1])) value = value.replace(BEFORE_MATH, '$1\u00a0');
    return value === node.value ? node : { ...node, value };
  });
}

/** A list of sibling nodes, keeping a formula and the punctuation after it on one line. */
export function NodeList({ nodes }: { nodes: readonly ContentNode[] }) {
  const env = useRenderEnv();
  const words = useWords();
  return <>{renderList(nodes, env, words)}</>;
}

/** The elements of a node list. */
export function renderList(nodes: readonly unknown[], env: RenderEnv, words: Words): ComponentChildren[] {
  const list = bindRelations(nodes.filter(isNode));
  const out: ComponentChildren[] = [];
  for (let i = 0; i < list.length; i++) {
    const node = list[i];
    const next = list[i + 1];
    if (isMathLike(node) && next?.type === 'text' && typeof next.value === 'string') {
      const punctuation = CLOSING.exec(next.value)?.[0];
      if (punctuation) {
        out.push(
          <span class="fenn-nowrap" key={i}>
            {renderNode(node, env, words)}
            {punctuation}
          </span>,
        );
        const rest = next.value.slice(punctuation.length);
        if (rest) out.push(rest);
        i++;
        continue;
      }
    }
    out.push(<Fragment key={i}>{renderNode(node, env, words)}</Fragment>);
  }
  return out;
}

const children = (node: ContentNode, env: RenderEnv, words: Words) => renderList(childNodes(node), env, words);
const text = (v: unknown) => (typeof v === 'string' ? v : undefined);
const nonEmpty = (v: unknown) => (typeof v === 'string' && v !== '' ? v : undefined);

/** One node as elements. */
export function renderNode(node: ContentNode, env: RenderEnv, words: Words): ComponentChildren {
  const registered = Object.hasOwn(env.renderers, node.type) ? env.renderers[node.type] : undefined;
  if (registered) return h(registered, { node, session: env.session });
  if (NOTHING.has(node.type) || OWNED.has(node.type)) return null;
  const simple = Object.hasOwn(SIMPLE, node.type) ? SIMPLE[node.type] : undefined;
  if (simple) return h(simple, null, children(node, env, words));
  switch (node.type) {
    case 'root':
    case 'block':
      return children(node, env, words);
    case 'text':
      return text(node.value) ?? '';
    case 'heading':
      return heading(node, env, words);
    case 'smallcaps':
      return <span class="fenn-smallcaps">{children(node, env, words)}</span>;
    case 'abbreviation':
      return <abbr title={text(node.title)}>{children(node, env, words)}</abbr>;
    case 'inlineCode':
      return <code class="fenn-code-inline">{text(node.value) ?? ''}</code>;
    case 'code': {
      const lang = nonEmpty(node.lang);
      return (
        <pre class="fenn-code" data-lang={lang} tabIndex={0}>
          <code class={lang ? `language-${lang}` : undefined}>{text(node.value) ?? ''}</code>
        </pre>
      );
    }
    case 'inlineMath':
      return <MathElement tex={text(node.value) ?? ''} display={false} quotable />;
    case 'math':
      return (
        <MathElement tex={text(node.value) ?? ''} display label={nonEmpty(node.enumerator)} id={nonEmpty(node.label)} />
      );
    case 'break':
      return <br />;
    case 'thematicBreak':
      return <hr class="fenn-rule" />;
    case 'blockquote':
      return <blockquote class="fenn-quote">{children(node, env, words)}</blockquote>;
    case 'list':
      return list(node, env, words);
    case 'link':
      return link(node, env, words);
    case 'image':
      return node.enumerator !== undefined
        ? figure(node, [image(node, env, words)], [], env, words)
        : image(node, env, words);
    case 'table':
      return table(node, env, words);
    case 'admonition':
      return admonition(node, env, words);
    case 'admonitionTitle':
      return <p class="fenn-admonition-title">{children(node, env, words)}</p>;
    case 'container':
      return container(node, env, words);
    case 'caption':
      return <div class="fenn-caption">{children(node, env, words)}</div>;
    case 'legend':
      return <div class="fenn-legend">{children(node, env, words)}</div>;
    case 'footnoteReference':
      return footnoteReference(node, env, words);
    case 'crossReference':
      return crossReference(node, env, words);
    case 'mystTarget': {
      const label = nonEmpty(node.label);
      if (!label || node.attached === true || env.anchors.targetsTaken.has(node)) return null;
      return <span id={label} tabIndex={-1} />;
    }
    case 'fenn:x':
      return computedValue(node, env, words);
    case 'fenn:xmath':
      return formulaWithValues(node, env, words);
    default:
      return children(node, env, words);
  }
}

function heading(node: ContentNode, env: RenderEnv, words: Words): ComponentChildren {
  const depth = Math.min(6, Math.max(1, Math.round(typeof node.depth === 'number' ? node.depth : 1)));
  return h(
    `h${depth}`,
    { class: `fenn-h fenn-h${depth}`, id: env.anchors.headings.get(node), tabIndex: -1 },
    children(node, env, words),
  );
}

function list(node: ContentNode, env: RenderEnv, words: Words): VNode {
  const cls = node.spread === true ? 'fenn-list' : 'fenn-list fenn-list--tight';
  if (node.ordered === true) {
    const start = typeof node.start === 'number' && node.start !== 1 ? node.start : undefined;
    return (
      <ol class={cls} start={start}>
        {children(node, env, words)}
      </ol>
    );
  }
  return <ul class={cls}>{children(node, env, words)}</ul>;
}

function link(node: ContentNode, env: RenderEnv, words: Words): VNode {
  const url = text(node.url) ?? '';
  if (isExternalAddress(url)) {
    return (
      <a
        class="fenn-link fenn-link--external"
        href={url}
        target="_blank"
        rel="noopener noreferrer"
        title={text(node.title)}
      >
        {children(node, env, words)}
        <span class="fenn-visually-hidden">{words.t('render.newTab')}</span>
      </a>
    );
  }
  return (
    <a class="fenn-link" href={url} title={text(node.title)}>
      {children(node, env, words)}
    </a>
  );
}

function image(node: ContentNode, env: RenderEnv, words: Words): VNode {
  const alt = text(node.alt) ?? '';
  const assetUrl = env.book.assetUrl;
  let src: string | undefined;
  if (assetUrl) {
    for (const path of imageCandidates(text(node.url) ?? '')) {
      src = assetUrl(path);
      if (src !== undefined) break;
    }
  }
  if (src === undefined) {
    return (
      <span class="fenn-image-missing" role="img" aria-label={alt || words.t('figure.image')}>
        {alt ? words.t('figure.imageMissing', { alt }) : words.t('figure.imageMissingBare')}
      </span>
    );
  }
  return <img class="fenn-image" src={src} alt={alt} title={text(node.title)} loading="lazy" />;
}

/** Header rows: those whose cells all say `header` when any cell does, else the first row. */
function headerRows(rows: ContentNode[]): Set<ContentNode> {
  const anyHeader = rows.some((row) => childNodes(row).some((cell) => cell.header !== undefined));
  if (!anyHeader) return new Set(rows.slice(0, 1));
  return new Set(
    rows.filter((row) => childNodes(row).length > 0 && childNodes(row).every((cell) => cell.header === true)),
  );
}

function table(node: ContentNode, env: RenderEnv, words: Words): VNode {
  const rows = childNodes(node).filter((row) => row.type === 'tableRow');
  const heads = headerRows(rows);
  const align = Array.isArray(node.align) ? node.align : [];
  const cells = (row: ContentNode, head: boolean) =>
    childNodes(row).map((cell, c) => {
      const a = text(align[c]) ?? text(cell.align);
      const style = a ? { textAlign: a } : undefined;
      return head ? (
        <th scope="col" style={style} key={c}>
          {children(cell, env, words)}
        </th>
      ) : (
        <td style={style} key={c}>
          {children(cell, env, words)}
        </td>
      );
    });
  const headRows = rows.filter((r) => heads.has(r));
  const bodyRows = rows.filter((r) => !heads.has(r));
  return (
    <div class="fenn-table-wrap">
      <table class="fenn-table">
        {headRows.length > 0 ? (
          <thead>
            {headRows.map((r, i) => (
              <tr key={i}>{cells(r, true)}</tr>
            ))}
          </thead>
        ) : null}
        {bodyRows.length > 0 ? (
          <tbody>
            {bodyRows.map((r, i) => (
              <tr key={i}>{cells(r, false)}</tr>
            ))}
          </tbody>
        ) : null}
      </table>
    </div>
  );
}

const ADMONITION_KINDS = new Set([
  'note',
  'tip',
  'hint',
  'important',
  'attention',
  'caution',
  'warning',
  'danger',
  'error',
  'seealso',
]);
let admonitionSerial = 0;

function admonition(node: ContentNode, env: RenderEnv, words: Words): VNode {
  const kind = nonEmpty(node.kind) ?? 'note';
  const all = childNodes(node);
  const hasTitle = all[0]?.type === 'admonitionTitle';
  const titleId = `fenn-admonition-${++admonitionSerial}`;
  const title = hasTitle ? (
    <p class="fenn-admonition-title" id={titleId}>
      {children(all[0], env, words)}
    </p>
  ) : (
    <p class="fenn-admonition-title fenn-admonition-title--default" id={titleId}>
      {words.t(`admonition.${ADMONITION_KINDS.has(kind) ? kind : 'note'}`)}
    </p>
  );
  return (
    <aside class={`fenn-admonition fenn-admonition--${kind}`} role="note" aria-labelledby={titleId}>
      {title}
      {renderList(hasTitle ? all.slice(1) : all, env, words)}
    </aside>
  );
}

function container(node: ContentNode, env: RenderEnv, words: Words): VNode {
  if (node.kind !== 'figure') return <div>{children(node, env, words)}</div>;
  const all = childNodes(node);
  const content = all.filter((c) => c.type !== 'caption' && c.type !== 'legend');
  const captions = all.filter((c) => c.type === 'caption' || c.type === 'legend');
  return figure(node, renderList(content, env, words), captions, env, words);
}

/** A figure with its content and caption, numbered when the node has an enumerator. */
function figure(
  node: ContentNode,
  content: ComponentChildren[],
  captions: ContentNode[],
  env: RenderEnv,
  words: Words,
): VNode {
  const numbered = node.enumerator !== undefined && node.enumerator !== null;
  const id = numbered ? nonEmpty(node.label) : undefined;
  const number = numbered ? (
    <span class="fenn-figure-number">{words.t('figure.label', { number: String(node.enumerator) })}</span>
  ) : null;
  let caption: ComponentChildren = null;
  if (captions.length > 0 || numbered) {
    const first = captions[0];
    const firstPara = first?.type === 'caption' ? childNodes(first)[0] : undefined;
    if (numbered && firstPara?.type === 'paragraph') {
      const restOfFirst = childNodes(first).slice(1);
      caption = (
        <figcaption>
          <p>
            {number} {children(firstPara, env, words)}
          </p>
          {renderList(restOfFirst, env, words)}
          {captions.slice(1).map((c, i) => (
            <Fragment key={i}>{renderNode(c, env, words)}</Fragment>
          ))}
        </figcaption>
      );
    } else {
      caption = (
        <figcaption>
          {numbered ? <p class="fenn-caption">{number}</p> : null}
          {captions.map((c, i) => (
            <Fragment key={i}>{renderNode(c, env, words)}</Fragment>
          ))}
        </figcaption>
      );
    }
  }
  return (
    <figure class="fenn-figure" id={id} tabIndex={id ? -1 : undefined}>
      {content}
      {caption}
    </figure>
  );
}

function footnoteReference(node: ContentNode, env: RenderEnv, words: Words): VNode {
  const identifier = text(node.identifier) ?? text(node.label) ?? '';
  const n = env.footnotes.get(identifier);
  if (n === undefined) return <sup class="fenn-footnote-ref">{nonEmpty(node.label) ?? '*'}</sup>;
  return (
    <sup class="fenn-footnote-ref">
      <a
        href={env.link(undefined, `fn-${identifier}`)}
        id={`fnref-${identifier}`}
        aria-label={words.t('render.note', { n })}
      >
        {n}
      </a>
    </sup>
  );
}

const OWN_ANCHOR_KINDS = new Set(['section', 'equation', 'figure']);

function crossReference(node: ContentNode, env: RenderEnv, words: Words): ComponentChildren {
  const target = isNode(node.target) ? node.target : undefined;
  if (!target) return children(node, env, words);
  const kind = text(target.kind) ?? '';
  const label = text(target.label) ?? '';
  const anchor = OWN_ANCHOR_KINDS.has(kind) ? label : `${kind}-${label}`;
  const number = target.number ?? target.enumerator;
  let content: ComponentChildren;
  if (childNodes(node).length > 0) content = children(node, env, words);
  else if (kind === 'exercise' && number !== undefined) content = words.t('exercise.label', { number: String(number) });
  else if ((kind === 'figure' || kind === 'explore') && number !== undefined)
    content = words.t('figure.label', { number: String(number) });
  else content = String(target.enumerator ?? target.title ?? target.label ?? '');
  if (kind === 'equation' && nonEmpty(target.tex)) {
    const n = String(target.enumerator ?? label);
    return <FormulaRef tex={target.tex as string} n={n} href={env.link(text(target.file), anchor)} content={content} />;
  }
  return (
    <a class="fenn-link fenn-ref" href={env.link(text(target.file), anchor)}>
      {content}
    </a>
  );
}

function computedValue(node: ContentNode, env: RenderEnv, words: Words): ComponentChildren {
  const expr = text(node.expr) ?? '';
  const got = env.resolver?.(expr);
  if (!got || !got.ok) {
    const failed = got !== undefined;
    return (
      <code
        class={failed ? 'fenn-x fenn-x--error' : 'fenn-x'}
        title={failed ? `${words.t('render.couldNotEvaluate')}: ${got.error ?? ''}` : undefined}
      >
        {expr}
      </code>
    );
  }
  const items = env.tex.splitTexList(got.tex);
  if (items) {
    return items.map((item, i) => (
      <Fragment key={i}>
        {i > 0 ? ' ' : null}
        <MathElement tex={listItemTex(item, words)} display={false} />
      </Fragment>
    ));
  }
  return <MathElement tex={words.tex(got.tex)} display={false} />;
}

/** One piece of a split list as a formula of its own: its bracket plain, since a lone \\left cannot stand. */
function listItemTex(item: string, words: Words): string {
  const plain = item.replace(/^\\left([[(])/, '$1').replace(/\\right([\])])$/, '$1');
  return words.decimalComma ? words.tex(plain.replace(/,$/, ';')) : plain;
}

function formulaWithValues(node: ContentNode, env: RenderEnv, words: Words): ComponentChildren {
  const made = formulaTex(node, env.resolver, env.tex);
  const display = node.display === true;
  const math = (
    <MathElement
      tex={words.tex(made.tex)}
      display={display}
      label={nonEmpty(node.enumerator)}
      id={display ? nonEmpty(node.label) : undefined}
    />
  );
  if (made.failed.length === 0) return math;
  const title = `${words.t('render.couldNotEvaluate')}: ${made.failed.map((f) => f.expr).join(', ')}`;
  return display ? (
    <div class="fenn-x--error" title={title}>
      {math}
    </div>
  ) : (
    <span class="fenn-x--error" title={title}>
      {math}
    </span>
  );
}
