'use strict';
// The phones' side of the push gateway: each device has a token and a queue of the
// notifications addressed to it, which it fetches by long polling. Queues live in memory; the
// tokens also go to a file, so that a restarted gateway queues for its phones at once instead of
// dropping what comes before each of them polls again.

const crypto = require('crypto');
const fs = require('fs');

const QUEUE_LIMIT = 200;
const DEFAULT_WAIT_MS = 25000;
const MAX_WAIT_MS = 30000;

// A device keeps its token across gateway and app restarts because the token is derived from
// what identifies the device, not stored.
function tokenFor(platform, deviceId) {
  const digest = crypto.createHash('sha256').update(`${platform}\n${deviceId}`).digest('hex');
  return `${platform}-${digest.slice(0, 40)}`;
}

// The tokens a file holds; none when it is missing or torn.
function readTokens(file) {
  try {
    const saved = JSON.parse(fs.readFileSync(file, 'utf8'));
    return Array.isArray(saved.tokens) ? saved.tokens.filter(t => typeof t === 'string') : [];
  } catch {
    return [];
  }
}

function writeTokens(file, tokens) {
  const tmp = `${file}.tmp`;
  fs.writeFileSync(tmp, JSON.stringify({ tokens }));
  fs.renameSync(tmp, file);
}

function createDevices({ now = Date.now, file } = {}) {
  const queues = new Map(); // token -> { items: [], waiters: Set<(items) => void> }
  // Starting from the clock keeps numbers growing across restarts, so a phone polling with the
  // last number it saw before a restart still gets what comes after it.
  let lastSeq = now();

  const newQueue = () => ({ items: [], waiters: new Set() });
  if (file) for (const token of readTokens(file)) queues.set(token, newQueue());

  function queueOf(token) {
    let q = queues.get(token);
    if (!q) {
      q = newQueue();
      queues.set(token, q);
      if (file) writeTokens(file, [...queues.keys()]);
    }
    return q;
  }

  function register(platform, deviceId) {
    const token = tokenFor(platform, deviceId);
    const q = queueOf(token);
    const newest = q.items.length ? q.items[q.items.length - 1].seq : 0;
    return { token, seq: newest };
  }

  // Only devices that registered or polled get notifications; other installations' tokens
  // (tests' made-up ones) would only fill memory.
  function deliver(token, payload) {
    const q = queues.get(token);
    if (!q) return false;
    const data = payload || {};
    q.items.push({
      seq: ++lastSeq,
      alert: typeof data.alert === 'string' ? data.alert : '',
      badge: typeof data.badge === 'number' ? data.badge : null,
      sound: typeof data.sound === 'string' ? data.sound : '',
      data,
    });
    if (q.items.length > QUEUE_LIMIT) q.items.splice(0, q.items.length - QUEUE_LIMIT);
    for (const wake of [...q.waiters]) wake();
    return true;
  }

  // Calls answer once: at once when something newer than `after` is queued, else when something
  // arrives or after waitMs with []. The returned function drops the wait (client went away).
  function poll(token, after, waitMs, answer) {
    const q = queueOf(token);
    const newer = () => q.items.filter(n => n.seq > after);
    const ready = newer();
    if (ready.length || waitMs <= 0) {
      answer(ready);
      return () => {};
    }
    let timer;
    const wake = () => {
      const items = newer();
      if (!items.length) return;
      done();
      answer(items);
    };
    const done = () => {
      clearTimeout(timer);
      q.waiters.delete(wake);
    };
    timer = setTimeout(() => {
      done();
      answer([]);
    }, waitMs);
    q.waiters.add(wake);
    return done;
  }

  return { register, deliver, poll };
}

function clampWait(text) {
  if (text === undefined) return DEFAULT_WAIT_MS;
  const ms = Number(text);
  if (!Number.isInteger(ms) || ms < 0) return null;
  return Math.min(ms, MAX_WAIT_MS);
}

module.exports = { createDevices, clampWait, QUEUE_LIMIT };
