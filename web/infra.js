// SPDX-License-Identifier: GPL-3.0-or-later
// What the page needs around the game: the service worker that keeps the release for playing
// offline and brings the next one whole, the note that a new release is waiting, and a
// message with a button to try again whenever something fails (the WebAssembly, the texts, the
// worker, memory), so the page never sits as an empty board that does not answer.
//
// Loaded before the page's own module. The page may also say a failure itself:
//   window.dispatchEvent(new CustomEvent('travolinde:failure', { detail: { reason: 'texts' } }))
// and hears of a new release as the window event 'travolinde:update'.

const FAILURES = {
  wasm: "IMPOSSIBILE CARICARE IL MOTORE DEL GIOCO (WEBASSEMBLY).",
  texts: "IMPOSSIBILE CARICARE I TESTI DEL GIOCO.",
  memory: "MEMORIA INSUFFICIENTE: IL BROWSER NON CONCEDE LA MEMORIA MINIMA PER LA TABELLA.",
  worker: "IL MOTORE DEL GIOCO SI E' FERMATO.",
  fault: "IL MOTORE DEL GIOCO SI E' FERMATO PER UN ERRORE.",
  page: "LA PAGINA NON SI E' CARICATA PER INTERO.",
};
const AGAIN = 'CONTROLLA LA CONNESSIONE E RIPROVA: LA PARTITA IN CORSO E\' CONSERVATA.';

// What a test can read: the failure shown, the release this page runs, whether a newer one
// is waiting.
const infra = { failure: null, release: null, waiting: null };
window.travolindeInfra = infra;

function element(tag, attributes, text) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  if (text) node.textContent = text;
  return node;
}

// Over everything else, as the board behind it no longer answers.
function showFailure(reason, detail) {
  if (infra.failure) return;
  infra.failure = { reason, detail: detail || '' };
  const box = element('div', {
    id: 'failure',
    role: 'alertdialog',
    'aria-modal': 'true',
    'aria-labelledby': 'failure-text',
    style: 'position:fixed;inset:0;z-index:100;display:flex;flex-direction:column;align-items:center;'
      + 'justify-content:center;gap:1rem;padding:1.5rem;text-align:center;'
      + 'background:#f6f3e8;color:#1b1b1b;font:1.05rem/1.4 system-ui,sans-serif',
  });
  box.append(element('p', { id: 'failure-text', style: 'margin:0;font-weight:bold' }, FAILURES[reason] || FAILURES.page));
  box.append(element('p', { style: 'margin:0' }, AGAIN));
  const again = element('button', {
    type: 'button',
    id: 'failure-again',
    style: 'font:inherit;min-height:44px;min-width:44px;padding:0.5rem 1.2rem;border:2px solid #1b1b1b;'
      + 'border-radius:4px;background:#fff;color:#1b1b1b;cursor:pointer',
  }, 'Riprova');
  again.addEventListener('click', () => location.reload());
  box.append(again);
  const place = () => {
    document.body.append(box);
    again.focus();
  };
  if (document.body) place();
  else document.addEventListener('DOMContentLoaded', place);
}

window.addEventListener('travolinde:failure', (event) => showFailure(event.detail && event.detail.reason, event.detail && event.detail.detail));
// The worker's failures, heard without the page's own handler.
if (typeof BroadcastChannel === 'function') {
  new BroadcastChannel('travolinde').addEventListener('message', (event) => {
    if (event.data && event.data.type === 'failed') showFailure(event.data.reason, event.data.detail);
  });
}
// A file of the page that never came (the texts, a module): its load fails, or the code
// waiting on it throws.
// A file the server refused (a 404 of the texts, say): seen in the page's resource timings,
// whichever code asked for it.
if (typeof PerformanceObserver === 'function') {
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        const status = entry.responseStatus || 0;
        if (status < 400 || !entry.name.startsWith(location.origin)) continue;
        showFailure(/texts\.json/.test(entry.name) ? 'texts' : 'page', `${entry.name}: ${status}`);
      }
    }).observe({ type: 'resource', buffered: true });
  } catch {
    // An older browser: the errors below still say it.
  }
}
// Past its start the page goes on: a stray error then is the page's own to say.
const starting = () => !(window.travolinde && window.travolinde.ready);
const failureOf = (text) => (/json|texts/i.test(text) ? 'texts' : 'page');
window.addEventListener('error', (event) => {
  const target = event.target;
  if (target && target !== window && (target.src || target.href)) showFailure('page', target.src || target.href);
  else if (starting()) showFailure(failureOf(String(event.message)), event.message);
}, true);
window.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason;
  const text = String(reason && (reason.message || reason));
  if (starting()) showFailure(failureOf(text), text);
});

// ------------------------------------------------------------------ releases

// The note that a new release is waiting: the page goes on as it is until the person asks.
function showUpdate(release) {
  if (infra.waiting === release || release === infra.release) return;
  infra.waiting = release;
  window.dispatchEvent(new CustomEvent('travolinde:update', { detail: { release } }));
  let note = document.getElementById('update-note');
  if (!note) {
    note = element('div', {
      id: 'update-note',
      role: 'status',
      style: 'margin:0.3rem;display:flex;gap:0.8rem;'
        + 'align-items:center;justify-content:center;flex-wrap:wrap;padding:0.4rem 0.8rem;border:2px solid #1b1b1b;'
        + 'border-radius:4px;background:#fff;color:#1b1b1b;font:1rem/1.3 system-ui,sans-serif',
    });
    note.append(element('span', {}, 'NUOVA VERSIONE PRONTA.'));
    const load = element('button', {
      type: 'button',
      id: 'update-load',
      style: 'font:inherit;min-height:44px;min-width:44px;padding:0.3rem 1rem;border:2px solid #1b1b1b;'
        + 'border-radius:4px;background:#fff;color:#1b1b1b;cursor:pointer',
    }, 'Aggiorna');
    load.addEventListener('click', () => location.reload());
    note.append(load);
    // In the flow at the top, over nothing the person may be about to tap.
    document.body.prepend(note);
  }
}

async function startReleases() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const container = navigator.serviceWorker;
  container.addEventListener('message', (event) => {
    const data = event.data || {};
    if (data.type === 'release') infra.release = data.release;
    if (data.type === 'release-ready' && infra.release && data.release !== infra.release) showUpdate(data.release);
  });
  try {
    // Never through the browser's cache: a new service worker is seen at the next load.
    await container.register('sw.js', { updateViaCache: 'none' });
  } catch {
    return; // the page plays on without playing offline
  }
  // Which release this page runs, as the service worker served it.
  if (container.controller) container.controller.postMessage({ type: 'which-release' });
  else container.addEventListener('controllerchange', () => container.controller.postMessage({ type: 'which-release' }), { once: true });
  // A long session looks for the next release whenever the page comes back into view.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && container.controller) container.controller.postMessage({ type: 'look-for-release' });
  });
}

startReleases();
