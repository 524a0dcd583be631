'use strict';
// Pushes the devserver would have delivered, for tests and for the device gateway. Written to
// disk after each change so a restart keeps them and `ctl reset` can clear them by deleting
// the file.

const fs = require('fs');

function createKeptPushes(file) {
  let pushes = [];
  try {
    const loaded = JSON.parse(fs.readFileSync(file, 'utf8'));
    if (Array.isArray(loaded)) pushes = loaded;
  } catch {
    // no file yet, or a torn write: start empty
  }

  function save() {
    const tmp = `${file}.tmp`;
    fs.writeFileSync(tmp, JSON.stringify(pushes));
    fs.renameSync(tmp, file);
  }

  // Parse Server may hand one push to the adapter in several parts (per badge value, locale or
  // batch); they share the push status id and are kept as one push.
  function add({ pushStatusId, where, channels, data, installations }) {
    let entry = pushStatusId ? pushes.find(p => p.pushStatusId === pushStatusId) : undefined;
    if (!entry) {
      entry = { time: new Date().toISOString(), pushStatusId, where };
      if (channels !== undefined) entry.channels = channels;
      entry.data = data;
      entry.installations = [];
      pushes.push(entry);
    }
    entry.installations.push(...installations);
    save();
    return entry;
  }

  function list() {
    return pushes;
  }

  function clear() {
    pushes = [];
    save();
  }

  return { add, list, clear };
}

module.exports = { createKeptPushes };
