// SPDX-License-Identifier: GPL-3.0-or-later
// Many idle TCP connections held open against one server: /health is asked ten times a second
// all along (while they open, while they are held, while they close), and the server's own CPU
// time is read each second from /proc. Fails when /health takes over 1 s, or the server is busy
// above 20% of a core in any second while they are held.
//
//   node idle.mjs [--connections N] [--hold SECONDS]
// The server runs with its descriptor limit raised to the hard limit (its systemd unit sets
// 65536; a container may allow less: N must stay under it) and
// --max-connections above N; the connections come from 127.0.0.2 up, 10,000 from each address,
// so that no address runs out of ports. This process needs N descriptors of its own
// (`ulimit -n` as root raises it).
import { connect } from 'node:net';
import { once } from 'node:events';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { serverBinary } from './lib.mjs';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) => {
  if (arg.startsWith('--')) pairs.push([arg.slice(2), all[i + 1]]);
  return pairs;
}, []));
const count = Number(args.connections ?? 2000);
const hold = Number(args.hold ?? 10) * 1000;
if (!(count >= 1 && count <= 60000) || !(hold >= 0 && hold <= 25000)) {
  // Held past 30 s the server closes an idle connection that sent no request, by design.
  console.error('idle.mjs: bad arguments (see the head of the file)');
  process.exit(2);
}

const dir = mkdtempSync(join(tmpdir(), 'travolinde-idle-'));
const child = spawn('sh', ['-c', 'ulimit -n "$(ulimit -Hn)" && exec "$0" "$@"', serverBinary, '--port', '0',
  '--store', join(dir, 'idle.sqlite'), '--max-connections', String(count + 1000)],
{ stdio: ['ignore', 'ignore', 'pipe'] });
let log = '';
child.stderr.on('data', (chunk) => { log += chunk; });
const port = await new Promise((resolve, reject) => {
  child.stderr.on('data', () => {
    const found = /listening on http:\/\/[^:]+:(\d+)/.exec(log);
    if (found) resolve(Number(found[1]));
  });
  child.on('exit', (code) => reject(new Error(`server ended with ${code}:\n${log}`)));
});

const ticksPerSecond = 100;
function cpuTicks() {
  const fields = readFileSync(`/proc/${child.pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

// /health ten times a second, one at a time, from a process of its own so that this one's
// busy loop of connections does not delay the answers it times; each line is when it asked
// (ms since the epoch) and how long the answer took (-1: none within 5 s, or not 200).
const prober = spawn(process.execPath, ['--input-type=module', '-e', `
  for (;;) {
    const asked = performance.now();
    const at = Date.now();
    let ms = -1;
    try {
      const response = await fetch('http://127.0.0.1:${port}/health', { signal: AbortSignal.timeout(5000) });
      if ((await response.text()) === 'ok\\n') ms = performance.now() - asked;
    } catch {}
    console.log(at + ' ' + ms);
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, 100 - (performance.now() - asked))));
  }`], { stdio: ['ignore', 'pipe', 'inherit'] });
let probed = '';
prober.stdout.on('data', (chunk) => { probed += chunk; });
let phase = 'opening';
const phaseStarts = { opening: Date.now() };
// The busiest second of each phase, as a share of one core (the server runs on one thread).
const busiest = { opening: 0, holding: 0, closing: 0 };
const seconds = [];
let lastTicks = cpuTicks();
let lastPhase = phase;
const cpuTimer = setInterval(() => {
  const now = cpuTicks();
  // A second in which the phase changed belongs to the newer one: the storm of opening or
  // closing them is not idle.
  if (phase !== lastPhase) lastPhase = phase;
  busiest[lastPhase] = Math.max(busiest[lastPhase], (now - lastTicks) / ticksPerSecond);
  seconds.push(`${lastPhase[0]}${now - lastTicks}`);
  lastTicks = now;
  lastPhase = phase;
}, 1000);

const sockets = [];
let failed = 0;
for (let i = 0; i < count; i += 500) {
  const batch = [];
  for (let j = i; j < Math.min(count, i + 500); j += 1) {
    const socket = connect({ port, host: '127.0.0.1', localAddress: `127.0.0.${2 + Math.floor(j / 10000)}` });
    socket.on('error', () => {});
    batch.push(once(socket, 'connect').then(() => sockets.push(socket), () => { failed += 1; }));
  }
  await Promise.all(batch);
}
phase = 'holding';
phaseStarts.holding = Date.now();
const opened = (phaseStarts.holding - phaseStarts.opening) / 1000;
// The first connections must stay under the server's 30 s for a request's head throughout.
const held = Math.max(0, Math.min(hold, 27000 - 1000 * opened));
await new Promise((resolve) => setTimeout(resolve, held));
const openAtEnd = sockets.filter((s) => !s.destroyed && s.readyState === 'open').length;
phase = 'closing';
phaseStarts.closing = Date.now();
for (const socket of sockets) socket.destroy();
await new Promise((resolve) => setTimeout(resolve, 2000));
prober.kill();
await once(prober, 'exit');
clearInterval(cpuTimer);
const answers = { opening: [], holding: [], closing: [] };
for (const line of probed.trim().split('\n')) {
  const [at, ms] = line.split(' ').map(Number);
  const when = at >= phaseStarts.closing ? 'closing' : at >= phaseStarts.holding ? 'holding' : 'opening';
  answers[when].push(ms < 0 ? Infinity : ms);
}
child.kill('SIGTERM');
await once(child, 'exit');
rmSync(dir, { recursive: true, force: true });

const worst = (list) => Math.max(...list);
const line = (name) => `${name} ${answers[name].length} asked, worst ${worst(answers[name]).toFixed(1)} ms`;
console.log(`${count} idle connections opened in ${opened.toFixed(1)} s (${failed} failed), `
  + `${openAtEnd} still open after ${(held / 1000).toFixed(1)} s more`);
console.log(`/health: ${line('opening')}; ${line('holding')}; ${line('closing')}`);
const share = (name) => `${name} ${(100 * busiest[name]).toFixed(0)}%`;
console.log(`server CPU, busiest second of a core: ${share('opening')}; ${share('holding')}; `
  + `${share('closing')} (opening and closing: all of them as fast as the tool can)`);
if (process.env.TRAVOLINDE_IDLE_SECONDS) console.log(`each second, ticks of 10 ms: ${seconds.join(' ')}`);
const slow = Object.values(answers).flat().some((ms) => ms > 1000);
// Idle is the budget's case: the storms of opening and closing them are shown, not judged.
if (slow || busiest.holding > 0.2 || failed > 0 || openAtEnd < count) {
  console.log('idle.mjs: over budget');
  process.exit(1);
}
