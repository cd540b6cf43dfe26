// SPDX-License-Identifier: GPL-3.0-or-later
// The server as a newcomer and an operator meet it: its first page before the site is built,
// where it keeps its store when told nothing, -h, the origins it refuses, and how it holds up
// when connections that never become WebSockets pile up or the descriptors run out.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { connect } from 'node:net';
import { once } from 'node:events';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawn, spawnSync } from 'node:child_process';
import WebSocket from 'ws';
import { serverBinary } from './lib.mjs';

function tempDir() {
  return mkdtempSync(join(tmpdir(), 'travolinde-network-'));
}

// The real program on a free port; `nofile` lowers its descriptor limit as `ulimit -n` does.
async function start(args, { env = process.env, cwd, nofile, binary = serverBinary } = {}) {
  const command = nofile ? ['sh', ['-c', `ulimit -n ${nofile} && exec "$0" "$@"`, binary, '--port', '0', ...args]]
    : [binary, ['--port', '0', ...args]];
  const child = spawn(...command, { env, cwd, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => { log += chunk; });
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`server did not start:\n${log}`)), 10000);
    const look = () => {
      const found = /listening on http:\/\/[^:]+:(\d+)/.exec(log);
      if (found) { clearTimeout(timer); resolve(Number(found[1])); }
    };
    child.stderr.on('data', look);
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`server ended with ${code}:\n${log}`)); });
  });
  return {
    child, port, log: () => log, base: `http://127.0.0.1:${port}`,
    async stop() {
      if (child.exitCode !== null) return child.exitCode;
      child.kill('SIGTERM');
      const [code] = await once(child, 'exit');
      return code;
    },
  };
}

// A raw TCP connection that sends nothing; resolves once connected.
async function idle(port) {
  const socket = connect(port, '127.0.0.1');
  socket.on('error', () => {});
  socket.closedByServer = false;
  socket.on('end', () => { socket.closedByServer = true; });
  socket.on('close', () => { socket.closedByServer = true; });
  await once(socket, 'connect');
  return socket;
}

async function health(base, timeout = 2000) {
  const response = await fetch(`${base}/health`, { signal: AbortSignal.timeout(timeout) });
  return [response.status, await response.text()];
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// User and system time of a process, in clock ticks (100 a second on Linux).
function cpuTicks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

describe('the first start', () => {
  test('without a site, / explains what is missing and the command that builds it, in the browser\'s language', async () => {
    const dir = tempDir();
    mkdirSync(join(dir, 'empty'));
    // A copy of the program stands where no site is beside it.
    const binary = join(dir, 'travolinde-server');
    copyFileSync(serverBinary, binary);
    spawnSync('chmod', ['+x', binary]);
    for (const [args, site] of [[['--site', join(dir, 'empty')], join(dir, 'empty')], [[], '(none)']]) {
      const server = await start(['--store', join(dir, 's.sqlite'), ...args], { binary });
      try {
        assert.match(server.log(), new RegExp(` site=${site.replace(/[.()]/g, '\\$&')}\\n`));
        const cases = [
          ['/', undefined, 'it'], ['/', 'it-IT,it;q=0.9', 'it'], ['/index.html', 'en-GB,en;q=0.9', 'en'],
          ['/', 'de-DE, en;q=0.5', 'en'], ['/', 'fr', 'it'],
        ];
        for (const [path, language, expected] of cases) {
          const headers = language ? { 'Accept-Language': language } : {};
          const response = await fetch(server.base + path, { headers });
          const body = await response.text();
          const what = `${path} ${language}`;
          assert.equal(response.status, 404, what);
          assert.match(response.headers.get('content-type'), /^text\/html/, what);
          assert.equal(response.headers.get('vary'), 'Accept-Language', what);
          assert.match(body, new RegExp(`<html lang="${expected}">`), what);
          assert.match(body, /cmake --preset web &amp;&amp; cmake --build --preset web/, what);
          assert.match(body, expected === 'en' ? /the page is missing/ : /manca la pagina/, what);
        }
        // Other files are plainly not there.
        const script = await fetch(`${server.base}/main.js`);
        assert.equal(script.status, 404);
        assert.match(script.headers.get('content-type'), /^text\/plain/);
      } finally {
        await server.stop();
      }
    }
    rmSync(dir, { recursive: true, force: true });
  });

  test('the default store is in the user\'s state folder, said on the first log line, none in the working folder', async () => {
    const dir = tempDir();
    const work = join(dir, 'work');
    mkdirSync(work);
    const cases = [
      [{ HOME: join(dir, 'home') }, join(dir, 'home', '.local', 'state', 'travolinde', 'travolinde-server.sqlite')],
      [{ HOME: join(dir, 'home'), XDG_STATE_HOME: join(dir, 'xdg') }, join(dir, 'xdg', 'travolinde', 'travolinde-server.sqlite')],
    ];
    for (const [vars, store] of cases) {
      const env = { PATH: process.env.PATH, ...vars };
      const server = await start([], { env, cwd: work });
      try {
        const first = server.log().split('\n')[0];
        assert.match(first, /listening on /);
        assert.ok(first.includes(` store=${store} `), first);
        assert.ok(existsSync(store), store);
      } finally {
        assert.equal(await server.stop(), 0);
      }
      assert.deepEqual(readdirSync(work), []);
    }
    // With no folder to put it in, the server says so rather than choosing one.
    const none = spawnSync(serverBinary, ['--port', '0'], { env: { PATH: process.env.PATH }, cwd: work, encoding: 'utf8' });
    assert.equal(none.status, 1);
    assert.match(none.stderr, /--store/);
    assert.deepEqual(readdirSync(work), []);
    rmSync(dir, { recursive: true, force: true });
  });

  test('-h is --help', () => {
    const long = spawnSync(serverBinary, ['--help'], { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
    const short = spawnSync(serverBinary, ['-h'], { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
    assert.equal(short.status, 0, short.stderr);
    assert.equal(short.stdout, long.stdout);
    assert.match(short.stdout, /^Uso: travolinde-server/);
  });
});

describe('the front door', () => {
  test('a page whose origin begins or ends like the server\'s host is refused; its own opens', async () => {
    const dir = tempDir();
    const server = await start(['--store', join(dir, 's.sqlite')]);
    try {
      const url = `ws://127.0.0.1:${server.port}/ws`;
      for (const origin of [`http://127.0.0.1:${server.port}.evil.example`, `http://evil.example:${server.port}`,
        `http://evil127.0.0.1:${server.port}`]) {
        const foreign = new WebSocket(url, { headers: { Origin: origin } });
        const [error] = await once(foreign, 'error');
        assert.match(String(error.message), /403/, origin);
      }
      const own = new WebSocket(url, { headers: { Origin: server.base } });
      await once(own, 'open');
      own.close();
      assert.match(server.log(), /websocket refused: origin http:\/\/evil\.example:/);
    } finally {
      await server.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('connections that never become WebSockets count: past the limit the oldest is closed', async () => {
    const dir = tempDir();
    const server = await start(['--store', join(dir, 's.sqlite'), '--max-connections', '4']);
    try {
      const sockets = [];
      for (let i = 0; i < 8; i += 1) {
        sockets.push(await idle(server.port));
        await sleep(30); // accepted in this order
      }
      await sleep(300);
      assert.deepEqual(sockets.map((s) => s.closedByServer), [true, true, true, true, false, false, false, false]);
      assert.deepEqual(await health(server.base), [200, 'ok\n']);
      const page = new WebSocket(`ws://127.0.0.1:${server.port}/ws`);
      await once(page, 'open');
      page.close();
      for (const socket of sockets) socket.destroy();
    } finally {
      await server.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('out of descriptors: no spinning, one log line a second at most, /health once they close', async () => {
    const dir = tempDir();
    const server = await start(['--store', join(dir, 's.sqlite')], { nofile: 40 });
    try {
      const sockets = [];
      for (let i = 0; i < 80; i += 1) sockets.push(await idle(server.port));
      await sleep(300);
      const before = cpuTicks(server.child.pid);
      const lines = () => server.log().split('\n').filter((line) => line.includes('accept failed')).length;
      const linesBefore = lines();
      await sleep(2000);
      const ticks = cpuTicks(server.child.pid) - before;
      // Out of descriptors the server cannot take the connections: it must say so and wait.
      assert.ok(linesBefore >= 1, server.log());
      assert.ok(lines() - linesBefore <= 3, `${lines() - linesBefore} lines in 2 s`);
      assert.ok(ticks <= 40, `${ticks} ticks of CPU in 2 s (20% is 40)`);
      assert.match(server.log(), /accept failed: Too many open files; accepting again in 50 ms/);
      for (const socket of sockets) socket.destroy();
      const asked = performance.now();
      assert.deepEqual(await health(server.base, 3000), [200, 'ok\n']);
      assert.ok(performance.now() - asked < 1000, `/health after ${performance.now() - asked} ms`);
    } finally {
      assert.equal(await server.stop(), 0);
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
