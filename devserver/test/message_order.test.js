'use strict';
// The app shows a conversation sorted by `createdAt`, which the backend sets when the seed
// creates a message: seed files in name order, each file's objects in order. So within every
// conversation the seed must create the messages in the order of their `dateTime`.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const dir = path.join(__dirname, '..', 'seed');
// The files of the demo conversations, in the order the seed loads them.
const messageFiles = ['70-messages.json', '80-conversations.json'].map(f => ({
  name: f,
  ...JSON.parse(fs.readFileSync(path.join(dir, f), 'utf8')),
}));

// In creation order, with the file's defaults.
const messages = messageFiles.flatMap(f =>
  f.objects.map(o => ({ file: f.name, ...(f.defaults || {}), ...o })),
);

function conversationOf(m) {
  const parent = m.parentSenderID !== undefined;
  const ids = parent ? [m.parentSenderID, m.parentReceiverID] : [m.senderID, m.receiverID];
  return `${parent ? 'parent' : 'plain'} ${ids.sort((a, b) => a - b).join('-')}`;
}

const minutesOf = ({ day, time }) => {
  const [h, m] = time.split(':').map(Number);
  return day * 24 * 60 + h * 60 + m;
};

test('every seeded message has a time on the day of its MDate', () => {
  for (const m of messages) {
    assert.ok(m.dateTime && m.dateTime.__dateTime, `${m.seedKey} has a dateTime`);
    assert.equal(m.dateTime.__dateTime.day, m.MDate.__day, `${m.seedKey}: dateTime and MDate`);
  }
});

test('each conversation is created in the order of its messages\' times', () => {
  const latest = new Map();
  for (const m of messages) {
    const conversation = conversationOf(m);
    const at = minutesOf(m.dateTime.__dateTime);
    const before = latest.get(conversation);
    assert.ok(
      !before || before.at <= at,
      `${m.file} ${m.seedKey} (${JSON.stringify(m.dateTime.__dateTime)}) is created after ` +
        `${before && before.key}, a later message of ${conversation}`,
    );
    latest.set(conversation, { at, key: `${m.file} ${m.seedKey}` });
  }
});
