// SPDX-License-Identifier: GPL-3.0-or-later
// What the table shows, worked out apart from the page: the other side's presence, the end of
// a resigned or claimed match from each side, the rematch asked and offered, the win offered
// to claim only once the side to move has been away for the server's time, and each seat's
// colour. The texts are the page's own Italian ones.
//   node --test tests/web/table_view_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { cleanName, freshTable, tableView } from '../../web/table_view.js';

const x = JSON.parse(readFileSync(new URL('../../web/texts.json', import.meta.url))).table;
const DAY = 24 * 3600;
const NOW = 1_800_000_000;

function table(changes) {
  return {
    ...freshTable(), match: 'm1', seat: 'player', colours: { player: 0, computer: 1 }, names: { player: 'Anna', computer: 'Bruno' },
    claimAfter: 3 * DAY, ...changes,
  };
}
const position = (changes = {}) => ({ match: 'm1', opener: 'player', next: 'computer', state: 'open', ...changes });
const away = (seen) => ({ computer: { seat: 'computer', here: false, event: 'left', seen } });

test('the win is offered to claim only when the other side is to move and away long enough', () => {
  const cases = [
    ['away 3 days, their turn', table({ presence: away(NOW - 3 * DAY), joined: true }), position(), true],
    ['away a second less', table({ presence: away(NOW - 3 * DAY + 1), joined: true }), position(), false],
    ['away, but my turn', table({ presence: away(NOW - 4 * DAY), joined: true }), position({ next: 'player' }), false],
    ['there', table({ presence: { computer: { seat: 'computer', here: true, event: 'back', seen: null } } }), position(), false],
    ['the match over', table({ presence: away(NOW - 4 * DAY), state: 'resigned', result: 'player' }), position(), false],
    ['a watcher', table({ seat: null, watching: true, presence: away(NOW - 4 * DAY) }), position(), false],
  ];
  for (const [what, t, p, claim] of cases) assert.equal(tableView(t, p, x, NOW).claim, claim, what);
});

test('the other side\'s presence said by name, and the link hidden once it has come', () => {
  const cases = [
    [{ presence: { computer: { here: false, event: 'now', seen: NOW } }, joined: false }, "Bruno NON HA ANCORA APERTO IL LINK.", false],
    [{ presence: { computer: { here: true, event: 'joined' } }, joined: true }, "Bruno HA APERTO IL LINK: E' QUI.", true],
    [{ presence: { computer: { here: false, event: 'left', seen: NOW } }, joined: true }, "Bruno SE N'E' ANDATO.", true],
    [{ presence: { computer: { here: true, event: 'back' } }, joined: true }, "Bruno E' TORNATO.", true],
    [{ presence: { computer: { here: true, event: 'now' } }, joined: true, names: { player: 'Anna' } }, "IL TUO AMICO E' QUI.", true],
  ];
  for (const [changes, said, hidden] of cases) {
    const view = tableView(table(changes), position(), x, NOW);
    assert.equal(view.presence, said);
    assert.equal(view.hideLink, hidden, said);
  }
});

test('a resignation and a claim told from each side and to a watcher; the rematch asked and offered', () => {
  const resigned = { state: 'resigned', result: 'player', by: 'computer' };
  assert.equal(tableView(table(resigned), position(), x, NOW).end, 'Bruno HA ABBANDONATO: HAI VINTO!');
  assert.equal(tableView(table({ ...resigned, seat: 'computer' }), position(), x, NOW).end, 'HAI ABBANDONATO LA PARTITA.');
  assert.equal(tableView(table({ ...resigned, seat: null, watching: true }), position(), x, NOW).end, 'Bruno HA ABBANDONATO.');
  const claimed = { state: 'claimed', result: 'computer', by: 'computer' };
  assert.equal(tableView(table(claimed), position(), x, NOW).end, 'Bruno HA RECLAMATO LA VITTORIA.');
  assert.equal(tableView(table({ ...claimed, seat: 'computer' }), position(), x, NOW).end, 'HAI RECLAMATO LA VITTORIA.');
  const over = position({ state: 'over', next: null });
  assert.deepEqual([tableView(table({}), over, x, NOW)].map((v) => [v.rematch, v.rematchNote]), [[true, '']]);
  assert.deepEqual([tableView(table({ asked: ['computer'] }), over, x, NOW)].map((v) => [v.rematch, v.rematchNote]), [[true, 'Bruno CHIEDE LA RIVINCITA.']]);
  assert.deepEqual([tableView(table({ asked: ['player'] }), over, x, NOW)].map((v) => [v.rematch, v.rematchNote]), [[false, 'RIVINCITA CHIESTA: ASPETTO Bruno.']]);
  assert.equal(tableView(table({}), position(), x, NOW).rematch, false, 'no rematch while the match is open');
});

test('each seat one colour: the page\'s own side drawn in the opener\'s colour only when it opens', () => {
  // The page draws its own side as "player": its colour swapped when the server gives it 1.
  assert.equal(tableView(table({}), position(), x, NOW).swapped, false);
  assert.equal(tableView(table({ seat: 'computer' }), position(), x, NOW).swapped, true);
  assert.equal(tableView(table({ seat: 'computer', colours: { player: 1, computer: 0 } }), position({ opener: 'computer' }), x, NOW).swapped, false);
  // A watcher's page draws the seat that did not open as its own.
  const watcher = tableView(table({ seat: null, watching: true }), position(), x, NOW);
  assert.deepEqual(watcher.sides.map((s) => [s.seat, s.drawn, s.label]), [['computer', 'player', 'Bruno'], ['player', 'computer', 'Anna']]);
  assert.equal(watcher.swapped, true);
  const mine = tableView(table({ names: { computer: 'Bruno' } }), position(), x, NOW).sides;
  assert.deepEqual(mine.map((s) => s.label), ['TU', 'Bruno']);
});

test('a name as the server takes it: no control characters, at most 20 characters', () => {
  assert.equal(cleanName('  Anna\u0007\n '), 'Anna');
  assert.equal(cleanName('x'.repeat(25)), 'x'.repeat(20));
  assert.equal(cleanName('😀'.repeat(21)), '😀'.repeat(20));
  assert.equal(cleanName(null), '');
  assert.equal(cleanName('A\u2028B\ud800C'), 'ABC');
});
