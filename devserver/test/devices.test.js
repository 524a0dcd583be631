'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createDevices, clampWait, QUEUE_LIMIT } = require('../devices');
const { createGateway } = require('../gateway');

const kept = { list: () => [], clear() {} };

async function withGateway(fn, devices = createDevices()) {
  const server = createGateway(kept, devices).listen(0, '127.0.0.1');
  await new Promise(r => server.once('listening', r));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const call = async (route, body) => {
    const res = await fetch(base + route, {
      method: body === undefined ? 'GET' : 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(10000),
    });
    return { status: res.status, body: await res.json() };
  };
  try {
    await fn({ devices, call });
  } finally {
    server.closeAllConnections();
    server.close();
  }
}

test('a device keeps its token, and the token tells platform and device apart', () =>
  withGateway(async ({ call }) => {
    const a = await call('devices', { platform: 'ios', deviceId: 'phone-1' });
    assert.equal(a.status, 200);
    assert.deepEqual(a.body, { token: a.body.token, seq: 0 });
    assert.deepEqual((await call('devices', { platform: 'ios', deviceId: 'phone-1' })).body, a.body);
    assert.deepEqual(createDevices().register('ios', 'phone-1').token, a.body.token, 'a restart keeps it');
    const others = [
      (await call('devices', { platform: 'android', deviceId: 'phone-1' })).body.token,
      (await call('devices', { platform: 'ios', deviceId: 'phone-2' })).body.token,
    ];
    assert.ok(!others.includes(a.body.token));
  }));

test('malformed registrations and polls are refused, and the wait is capped', () =>
  withGateway(async ({ call }) => {
    for (const body of [{}, { platform: 'web', deviceId: 'x' }, { platform: 'ios' },
      { platform: 'ios', deviceId: '' }, { platform: 'ios', deviceId: 'x'.repeat(201) }, { platform: 'ios', deviceId: 7 }]) {
      assert.equal((await call('devices', body)).status, 400, JSON.stringify(body));
    }
    for (const q of ['after=x', 'after=-1', 'after=1.5', 'wait=soon', 'wait=-5']) {
      assert.equal((await call(`devices/t/notifications?${q}`)).status, 400, q);
    }
    for (const [given, ms] of [[undefined, 25000], ['0', 0], ['20000', 20000], ['45000', 30000]]) {
      assert.equal(clampWait(given), ms, String(given));
    }
  }));

test('a poll answers at once with what is newer than after, in order', () =>
  withGateway(async ({ devices, call }) => {
    const { token } = devices.register('android', 'p');
    assert.equal(devices.deliver(token, { alert: 'one', badge: 3, sound: 's.mp3', extra: 'x' }), true);
    devices.deliver(token, {});
    const all = (await call(`devices/${token}/notifications?after=0&wait=10000`)).body;
    assert.deepEqual(all.map(n => [n.alert, n.badge, n.sound]), [['one', 3, 's.mp3'], ['', null, '']]);
    assert.deepEqual(all[0].data, { alert: 'one', badge: 3, sound: 's.mp3', extra: 'x' });
    assert.ok(all[1].seq > all[0].seq);
    const rest = (await call(`devices/${token}/notifications?after=${all[0].seq}`)).body;
    assert.deepEqual(rest.map(n => n.seq), [all[1].seq]);
    assert.equal(devices.register('android', 'p').seq, all[1].seq, 'registration tells the newest number');
  }));

test('a waiting poll answers when a notification comes, or [] when the wait ends', async () => {
  await withGateway(async ({ devices, call }) => {
    const { token } = devices.register('ios', 'w');
    const started = Date.now();
    assert.deepEqual((await call(`devices/${token}/notifications?wait=150`)).body, []);
    assert.ok(Date.now() - started >= 140, 'answered before the wait ended');
  });

  const devices = createDevices();
  const { token } = devices.register('ios', 'w');
  const answers = [];
  devices.poll(token, 0, 10000, items => answers.push(items.map(n => n.alert)));
  const dropped = devices.poll(token, 0, 10000, () => assert.fail('a dropped poll answered'));
  dropped();
  assert.deepEqual(answers, []);
  devices.deliver(token, { alert: 'woke' });
  devices.deliver(token, { alert: 'later' });
  assert.deepEqual(answers, [['woke']], 'one answer per poll');
});

test('only devices that registered or polled get notifications, the last ones kept', () => {
  const devices = createDevices();
  assert.equal(devices.deliver('never-seen', { alert: 'x' }), false);
  const { token } = devices.register('ios', 'q');
  for (let i = 0; i < QUEUE_LIMIT + 5; i++) devices.deliver(token, { alert: `n${i}` });
  let got;
  devices.poll(token, 0, 0, items => (got = items));
  assert.equal(got.length, QUEUE_LIMIT);
  assert.equal(got[0].alert, 'n5');
  assert.equal(got[got.length - 1].alert, `n${QUEUE_LIMIT + 4}`);
});

test('a later gateway process numbers after the earlier one', () => {
  let clock = 1000;
  const first = createDevices({ now: () => clock });
  const { token } = first.register('ios', 'r');
  for (let i = 0; i < 3; i++) first.deliver(token, {});
  let before;
  first.poll(token, 0, 0, items => (before = items));
  clock = 2000;
  const second = createDevices({ now: () => clock });
  second.register('ios', 'r');
  second.deliver(token, { alert: 'after restart' });
  let after;
  second.poll(token, before[before.length - 1].seq, 0, items => (after = items));
  assert.deepEqual(after.map(n => n.alert), ['after restart']);
});

function tempFile(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qmv-devices-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return path.join(dir, 'devices.json');
}

test('a restarted gateway keeps its phones and queues what arrives before they poll again', async t => {
  const file = tempFile(t);
  let lastSeen;
  let token;
  await withGateway(async ({ call }) => {
    ({ token, seq: lastSeen } = (await call('devices', { platform: 'ios', deviceId: 'kept' })).body);
    await call(`devices/${encodeURIComponent('android-polled-only')}/notifications?wait=0`);
  }, createDevices({ file }));

  await withGateway(async ({ devices, call }) => {
    assert.equal(devices.deliver(token, { alert: 'while it was away' }), true);
    assert.equal(devices.deliver('android-polled-only', { alert: 'also kept' }), true);
    assert.equal(devices.deliver('never-seen', { alert: 'x' }), false);
    const got = (await call(`devices/${token}/notifications?after=${lastSeen}&wait=0`)).body;
    assert.deepEqual(got.map(n => n.alert), ['while it was away']);
  }, createDevices({ file }));
});

test('a devices file that cannot be read starts the gateway without phones', t => {
  const file = tempFile(t);
  for (const content of ['', '{"torn', '{"tokens": 7}', '[1, null, {}]']) {
    fs.writeFileSync(file, content);
    const devices = createDevices({ file });
    assert.equal(devices.deliver('1', {}), false, content);
    const { token } = devices.register('ios', 'fresh');
    assert.equal(createDevices({ file }).deliver(token, {}), true, `${content}: written anew`);
  }
});

test('another Parse Server hands its pushes over only with the master key, to the phone named', async () => {
  const added = [];
  const keeping = { list: () => added, clear() {}, add: entry => added.push(entry) };
  const devices = createDevices();
  const server = createGateway(keeping, devices, { masterKey: 'the-key' }).listen(0, '127.0.0.1');
  await new Promise(r => server.once('listening', r));
  const deliver = key =>
    fetch(`http://127.0.0.1:${server.address().port}/deliveries`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...(key ? { 'X-Parse-Master-Key': key } : {}) },
      body: JSON.stringify({ kept: { where: {} }, deliveries: [{ token, data: { alert: 'hi' } }] }),
      signal: AbortSignal.timeout(10000),
    });
  const { token } = devices.register('ios', 'phone-1');
  const other = devices.register('ios', 'phone-2').token;
  try {
    assert.equal((await deliver()).status, 403);
    assert.equal((await deliver('a-wrong-key')).status, 403);
    assert.equal(added.length, 0);
    assert.equal((await deliver('the-key')).status, 200);
    assert.equal(added.length, 1);
    const heard = await new Promise(r => devices.poll(token, 0, 0, r));
    assert.deepEqual(heard.map(n => n.alert), ['hi']);
    assert.deepEqual(await new Promise(r => devices.poll(other, 0, 0, r)), []);
  } finally {
    server.closeAllConnections();
    server.close();
  }
});
