// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle of the day under Node's WebAssembly, as the page's worker asks for it: the time
// each day of two months takes, its solving included, a fresh small table each time.
//   NODE_PATH=/usr/share/nodejs node tests/web/puzzle_day_wasm.mjs "$PWD/build/web/site"
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
const site = process.argv[2];
const code = readFileSync(`${site}/travolinde.js`, 'utf8');
const context = { self: {}, importScripts() {}, location: { href: `file://${site}/` }, console, performance, WebAssembly, setTimeout, clearTimeout, TextDecoder, URL };
context.self = context;
vm.createContext(context);
vm.runInContext(code + '\nthis.createTravolinde = createTravolinde;', context);
const module = await context.createTravolinde({ wasmBinary: readFileSync(`${site}/travolinde.wasm`), locateFile: (f) => `${site}/${f}` });
const call = (y, m, d) => module.UTF8ToString(module._tv_puzzle_day(y, m, d));
let slowest = 0, total = 0, n = 0, first = null;
for (const [y, m] of [[2027, 3], [2027, 7]]) for (let d = 1; d <= 28; d++) {
  const t = performance.now();
  const json = call(y, m, d);
  const ms = performance.now() - t;
  if (!json) throw new Error(`no puzzle ${y}-${m}-${d}, failure ${module._tv_failure()}`);
  if (!first) first = json;
  slowest = Math.max(slowest, ms); total += ms; n++;
}
console.log(JSON.stringify({ days: n, mean_ms: +(total / n).toFixed(1), slowest_ms: +slowest.toFixed(1) }));
console.log(first.slice(0, 300));
