'use strict';
// Talks to a running devserver (`ctl start`) the way the app does. Each run uses fresh names,
// so it needs no reset before or after.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const s = require('../settings').load();

const run = crypto.randomBytes(4).toString('hex');
const appHeaders = {
  'X-Parse-Application-Id': s.appId,
  'X-Parse-REST-API-Key': s.restAPIKey,
  'X-Parse-REST-Client-Key': s.clientKey,
};

async function api(method, route, body, { master = true, headers = {} } = {}) {
  const res = await fetch(s.backendUrl + route, {
    method,
    headers: {
      ...appHeaders,
      ...(master ? { 'X-Parse-Master-Key': s.masterKey } : {}),
      'Content-Type': 'application/json',
      ...headers,
    },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(10000),
  });
  return { status: res.status, body: await res.json() };
}

const where = w => `where=${encodeURIComponent(JSON.stringify(w))}`;

async function keptPushFor(alert) {
  const deadline = Date.now() + 10000;
  for (;;) {
    const pushes = await (await fetch(`${s.gatewayUrl}pushes`)).json();
    const found = pushes.find(p => p.data && p.data.alert === alert);
    if (found) return found;
    assert.ok(Date.now() < deadline, `no kept push with alert ${alert}`);
    await new Promise(r => setTimeout(r, 100)); // polling pace, bounded by the deadline
  }
}

test('array equality works in queries and pushes, and the push is kept as sent', async () => {
  const channel = `parent${run}`;
  const token = `tok-${run}`;
  const created = await api('POST', 'installations', {
    deviceType: 'ios', deviceToken: token, channels: [channel], appName: 'QMV Text', badge: 0,
    installationId: crypto.randomUUID(),
  });
  assert.equal(created.status, 201, JSON.stringify(created.body));

  const byChannel = await api('GET', `installations?${where({ channels: channel })}`);
  assert.equal(byChannel.status, 200, JSON.stringify(byChannel.body));
  assert.deepEqual(byChannel.body.results.map(r => r.deviceToken), [token]);

  const sentWhere = { channels: channel };
  const alert = `hi ${run}`;
  const pushed = await api('POST', 'push', { where: sentWhere, data: { alert, badge: 'Increment', sound: 'default' } });
  assert.deepEqual(pushed.body, { result: true });

  const kept = await keptPushFor(alert);
  assert.deepEqual(kept.where, sentWhere);
  assert.equal(kept.data.badge, 'Increment');
  assert.deepEqual(kept.installations.map(i => [i.deviceToken, i.deviceType, i.badge]), [[token, 'ios', 1]]);

  const after = await api('GET', `installations?${where({ deviceToken: token })}`);
  assert.equal(after.body.results[0].badge, 1);
});

test('a public upload is downloadable and can be attached to a record', async () => {
  const bytes = crypto.randomBytes(300);
  const up = await fetch(`${s.backendUrl}files/sig.png`, {
    method: 'POST',
    headers: { 'X-Parse-Application-Id': s.appId, 'X-Parse-REST-API-Key': s.restAPIKey, 'Content-Type': 'image/png' },
    body: bytes,
  });
  assert.equal(up.status, 201);
  const file = await up.json();
  const down = Buffer.from(await (await fetch(file.url)).arrayBuffer());
  assert.ok(down.equals(bytes), 'downloaded bytes differ');

  const rec = await api('POST', 'classes/LiveCheck', { run });
  await api('PUT', `classes/LiveCheck/${rec.body.objectId}`, { imgFile: { __type: 'File', name: file.name, url: file.url } });
  const q = await api('GET', `classes/LiveCheck?${where({ run })}`, undefined, { master: false });
  assert.equal(q.body.results[0].imgFile.name, file.name);
});

test('a cloud function answers the empty-parameter form the app sends', async () => {
  const r = await api('POST', 'functions/hello', { '': '' }, { master: false });
  assert.deepEqual(r, { status: 200, body: { result: 'Hello from QMV devserver' } });
});

test('a count without conditions is exact, also with the master key', async () => {
  const cls = `CountCheck${run}`;
  for (let n = 0; n < 3; n++) await api('POST', `classes/${cls}`, { n });
  const r = await api('GET', `classes/${cls}?count=1&limit=0`);
  assert.equal(r.body.count, 3);
});
