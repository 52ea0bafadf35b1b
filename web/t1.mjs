import { mystParse, defaultOptions } from 'myst-parser';
import { VFile } from 'vfile';
const own = ['exercise','answer','hint'].map(name => ({name, arg:{type:String}, body:{type:'myst'}, run(data){ return [{type:'fennRaw', name, arg: data.arg, rawOpts: data.node.options, value: data.node.value, position: data.node.position, children: data.body ?? []}]; }}));
const src = `# Title

::::{exercise} ex-1
:concepts: a, b
:reprint:
:variants: 3
Question text {x}\`a+b\`.

:::{answer} number
:id: a1
:expect: 3
:::

:::{hint} sign
Careful.
:::
::::

:::{exercise} bad
:::{answer}
:::
:::
`;
const saved = defaultOptions.directives;
defaultOptions.directives = [...own, ...saved];
const vfile = new VFile({path:'x.md', value: src});
let tree;
try { tree = mystParse(src, {vfile}); } finally { defaultOptions.directives = saved; }
console.log(JSON.stringify(tree, (k,v)=> k==='position'? `${v.start.line}-${v.end?.line}` : v, 1));
console.log(vfile.messages.map(m=>m.reason + ' @' + m.line));
