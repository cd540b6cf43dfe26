// SPDX-License-Identifier: GPL-3.0-or-later
// What the page keeps in the browser: the settings, the match in progress (its deal and its
// letters, enough to play it again to the same position) and a small history. Storage can be
// full or refused (a private window): the page then plays on and only forgets.

const PREFIX = 'travolinde.';

export function load(name, fallback) {
  try {
    const text = localStorage.getItem(PREFIX + name);
    if (text === null) return fallback;
    const value = JSON.parse(text);
    return value && typeof value === 'object' ? value : fallback;
  } catch {
    return fallback;
  }
}

export function save(name, value) {
  try {
    if (value === null) localStorage.removeItem(PREFIX + name);
    else localStorage.setItem(PREFIX + name, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}
