// SPDX-License-Identifier: GPL-3.0-or-later
// Many idle TCP connections held open against one server: /health is asked ten times a second
// all along (while they open, while they are held, while they close), and the server's own CPU
// time is read each second from /proc. Fails when /health takes over 1 s or the server is busy
// above 20% of a core in any second.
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

// /health ten times a second, one at a time; each answer's time is kept with the phase.
let phase = 'opening';
const answers = { opening: [], holding: [], closing: [] };
let asking = true;
const healthLoop = (async () => {
  while (asking) {
    const asked = performance.now();
    const askedIn = phase;
    let ms;
    try {
      const response = await fetch(`http://127.0.0.1:${port}/health`, { signal: AbortSignal.timeout(5000) });
      await response.text();
      ms = response.status === 200 ? performance.now() - asked : Infinity;
    } catch {
      ms = Infinity;
    }
    answers[askedIn].push(ms);
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, 100 - (performance.now() - asked))));
  }
})();
let busiest = 0;
let lastTicks = cpuTicks();
const cpuTimer = setInterval(() => {
  const now = cpuTicks();
  busiest = Math.max(busiest, (now - lastTicks) / ticksPerSecond);
  lastTicks = now;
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
await new Promise((resolve) => setTimeout(resolve, hold));
const openAtEnd = sockets.filter((s) => !s.destroyed && s.readyState === 'open').length;
phase = 'closing';
for (const socket of sockets) socket.destroy();
await new Promise((resolve) => setTimeout(resolve, 2000));
asking = false;
await healthLoop;
clearInterval(cpuTimer);
child.kill('SIGTERM');
await once(child, 'exit');
rmSync(dir, { recursive: true, force: true });

const worst = (list) => Math.max(...list);
const line = (name) => `${name} ${answers[name].length} asked, worst ${worst(answers[name]).toFixed(1)} ms`;
console.log(`${count} idle connections (${failed} failed to open, ${openAtEnd} open after ${hold / 1000} s)`);
console.log(`/health: ${line('opening')}; ${line('holding')}; ${line('closing')}`);
console.log(`server CPU: busiest second ${(100 * busiest).toFixed(0)}% of a core`);
const slow = Object.values(answers).flat().some((ms) => ms > 1000);
if (slow || busiest > 0.2 || failed > 0 || openAtEnd < count) {
  console.log('idle.mjs: over budget');
  process.exit(1);
}
