'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createKeptPushes } = require('../kept_pushes');

function tempFile(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qmv-kept-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return path.join(dir, 'pushes.jsonl');
}

const phone = token => ({ objectId: `i-${token}`, deviceToken: token, deviceType: 'ios', channels: [] });

test('a restart keeps every push, the parts of one push as one, also after a torn last line', t => {
  const file = tempFile(t);
  const kept = createKeptPushes(file);
  kept.add({ pushStatusId: 's1', where: { channels: 'parent1' }, data: { alert: 'one' }, installations: [phone('a')] });
  kept.add({ pushStatusId: 's2', where: {}, channels: ['therapist2'], data: { alert: 'two' }, installations: [] });
  kept.add({ pushStatusId: 's1', where: { channels: 'parent1' }, data: { alert: 'one' }, installations: [phone('b')] });
  fs.appendFileSync(file, '{"pushStatusId":"s3","whe');

  const again = createKeptPushes(file).list();
  assert.deepEqual(again, kept.list());
  assert.deepEqual(
    again.map(p => [p.pushStatusId, p.data.alert, p.installations.map(i => i.deviceToken)]),
    [['s1', 'one', ['a', 'b']], ['s2', 'two', []]],
  );
  assert.deepEqual(again[1].channels, ['therapist2']);
  assert.ok(!('channels' in again[0]), 'no channels given, none kept');
});

test('clearing empties the list and the file, and later pushes are kept again', t => {
  const file = tempFile(t);
  const kept = createKeptPushes(file);
  kept.add({ pushStatusId: 's1', where: {}, data: { alert: 'before' }, installations: [] });
  kept.clear();
  assert.deepEqual(createKeptPushes(file).list(), []);
  kept.add({ pushStatusId: 's1', where: {}, data: { alert: 'after' }, installations: [] });
  assert.deepEqual(createKeptPushes(file).list().map(p => p.data.alert), ['after']);
});
