'use strict';
// Pushes the devserver would have delivered, for tests and for the device gateway. Each push is
// appended to the file as one line as it comes, so a restart keeps them and `ctl reset` can clear
// them by deleting the file. A busy day holds thousands of pushes: writing the whole list again
// after each one would make every push cost more than the one before.

const fs = require('fs');

// Parse Server may hand one push to the adapter in several parts (per badge value, locale or
// batch); they share the push status id and are kept as one push.
function keeper() {
  const pushes = [];
  const byStatus = new Map();
  function take({ time, pushStatusId, where, channels, data, installations }) {
    let entry = pushStatusId ? byStatus.get(pushStatusId) : undefined;
    if (!entry) {
      entry = { time, pushStatusId, where };
      if (channels !== undefined) entry.channels = channels;
      entry.data = data;
      entry.installations = [];
      pushes.push(entry);
      if (pushStatusId) byStatus.set(pushStatusId, entry);
    }
    entry.installations.push(...(Array.isArray(installations) ? installations : []));
    return entry;
  }
  function clear() {
    pushes.length = 0;
    byStatus.clear();
  }
  return { pushes, take, clear };
}

function readParts(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch {
    return []; // no file yet
  }
  const parts = [];
  for (const line of text.split('\n')) {
    if (!line) continue;
    try {
      const part = JSON.parse(line);
      if (part && typeof part === 'object' && !Array.isArray(part)) parts.push(part);
    } catch {
      // a line torn by a crash while it was written: the rest still counts
    }
  }
  return parts;
}

function createKeptPushes(file) {
  const kept = keeper();
  for (const part of readParts(file)) kept.take(part);

  function add({ pushStatusId, where, channels, data, installations }) {
    const part = { time: new Date().toISOString(), pushStatusId, where, channels, data, installations };
    fs.appendFileSync(file, `${JSON.stringify(part)}\n`);
    return kept.take(part);
  }

  function list() {
    return kept.pushes;
  }

  function clear() {
    kept.clear();
    fs.writeFileSync(file, '');
  }

  return { add, list, clear };
}

module.exports = { createKeptPushes };
