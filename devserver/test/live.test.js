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

function localDay(offset) {
  const d = new Date();
  d.setHours(12, 0, 0, 0);
  d.setDate(d.getDate() + offset);
  const two = n => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

test('the directory answers its three requests with the key, and "Access denied" without', async () => {
  const get = async (route, key) => {
    const res = await fetch(`${s.directoryUrl}webapi/${route}?apiKey=${key}`, { signal: AbortSignal.timeout(10000) });
    return { status: res.status, text: await res.text() };
  };
  const parents = await get('parents/patientdetails', s.directoryApiKey);
  assert.ok(parents.text.startsWith('<parents>') && parents.text.includes('<username>ana.pena</username>'));
  const therapist = await get(`therapists/username/${encodeURIComponent('Begoña')}`, s.directoryApiKey);
  assert.match(therapist.text, /<tid>14<\/tid><firstName>Begoña<\/firstName>/);
  assert.ok((await get('therapists', s.directoryApiKey)).text.includes('<tid>156</tid>'));
  for (const route of ['parents/patientdetails', 'therapists/username/lucia', 'therapists']) {
    const denied = await get(route, 'x'.repeat(20));
    assert.equal(denied.status, 403);
    assert.ok(denied.text.includes('Access denied'), denied.text);
  }
});

test('the seed answers the queries of sign-in, update check, list building and calendar', async () => {
  const find = async (cls, w) => (await api('GET', `classes/${cls}?${where(w)}`, undefined, { master: false })).body.results;
  const [version] = await find('TherapistFile', { ID: 0 });
  assert.equal(version.latestMessengerUpdate, 1.56);

  const today = localDay(0);
  assert.equal((await find('VisitorCode', { visitorCode: 'visit1', validDate: { $gte: today } }))[0].username, 'ana.pena');
  assert.deepEqual(await find('VisitorCode', { visitorCode: 'visit0', validDate: { $gte: today } }), []);

  const offices = await find('TherapistFile', { office: 1, officeShow: 1 });
  assert.deepEqual(offices.filter(o => o.notActive !== true).map(o => o.ID).sort(), [156, 157]);
  assert.deepEqual((await find('PatientFile', { ID: 1003 }))[0].ptTID1_1, 12);

  const preemptive = await find('BackupVisit', { parentID: 501, type: 30, VDate: { $gte: today } });
  assert.deepEqual(preemptive.map(v => v.preEmpDateString).sort(), [localDay(10), localDay(40), localDay(40)]);
  const days = await find('PatientCalDay', { parentID: 501, makeupType: 1, VDate: { $gte: localDay(-30) } });
  assert.equal(days.length, 8);
  assert.equal(days[0].NSStartTime.__type, 'Date');
  assert.ok(days.some(d => (d.preEmpDates || []).includes(`${localDay(10)},${localDay(16)},Spring Break`)));
});

test('a push reaches the device gateway queue of the installation token', async () => {
  const reg = await fetch(`${s.gatewayUrl}devices`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ platform: 'android', deviceId: `device-${run}` }),
  });
  const { token, seq } = await reg.json();
  const channel = `therapist${run}`;
  const created = await api('POST', 'installations', {
    deviceType: 'android', deviceToken: token, channels: [channel], installationId: crypto.randomUUID(),
  });
  assert.equal(created.status, 201, JSON.stringify(created.body));

  const polled = fetch(`${s.gatewayUrl}devices/${token}/notifications?after=${seq}&wait=15000`, {
    signal: AbortSignal.timeout(20000),
  });
  const alert = `gateway ${run}`;
  await api('POST', 'push', { where: { channels: channel }, data: { alert, badge: 'Increment', sound: 'tts_voice_message.mp3' } });
  const got = await (await polled).json();
  assert.deepEqual(got.map(n => [n.alert, n.badge, n.sound, n.data.alert]), [[alert, 1, 'tts_voice_message.mp3', alert]]);
});

test('a phone without the master key signs in, pushes as itself only, and cannot change who it is', async () => {
  const signIn = await api('POST', 'functions/signIn', { username: 'ana.pena', password: 'demo1234' }, { master: false });
  assert.equal(signIn.status, 200);
  const session = { master: false, headers: { 'X-Parse-Session-Token': signIn.body.result.sessionToken } };
  const wrong = await api('POST', 'functions/signIn', { username: 'ana.pena', password: 'wrong' }, { master: false });
  assert.equal(wrong.body.code, 101);

  const push = (channel, alert) => ({ where: { channels: channel }, data: { alert, sound: 'tts_voice_message.mp3', badge: 'Increment' } });
  const own = await api('POST', 'functions/sendPush', { where: { channels: 'parent501' }, data: {} }, session);
  assert.deepEqual(own.body, { result: { sent: true } });
  const cases = [
    [push('therapist12', 'ana.pena sent you a message'), { master: false }, 206],
    [push('therapist12', 'lucia sent you a message'), session, 119],
    [push('therapist18', 'ana.pena sent you a message'), session, 119],
  ];
  for (const [body, as, code] of cases) assert.equal((await api('POST', 'functions/sendPush', body, as)).body.code, code);

  const me = await api('GET', 'users/me', undefined, session);
  const edit = await api('PUT', `users/${me.body.objectId}`, { therapistID: 12 }, session);
  assert.equal(edit.body.code, 119);
});
