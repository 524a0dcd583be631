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

async function sessionOf(credential) {
  const signedIn = await api('POST', 'functions/signIn', credential, { master: false });
  assert.equal(signedIn.status, 200, JSON.stringify(signedIn.body));
  return signedIn.body.result.sessionToken;
}
const as = token => ({ master: false, headers: { 'X-Parse-Session-Token': token } });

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

test('an upload with a session is downloadable and can be attached to a record; without one it is refused', async () => {
  const bytes = crypto.randomBytes(300);
  const upload = headers =>
    fetch(`${s.backendUrl}files/sig.png`, {
      method: 'POST',
      headers: { 'X-Parse-Application-Id': s.appId, 'X-Parse-REST-API-Key': s.restAPIKey, 'Content-Type': 'image/png', ...headers },
      body: bytes,
    });
  assert.equal((await upload({})).status, 400);
  const up = await upload({ 'X-Parse-Session-Token': await sessionOf({ username: 'ana.pena', password: 'demo1234' }) });
  assert.equal(up.status, 201);
  const file = await up.json();
  const down = Buffer.from(await (await fetch(file.url)).arrayBuffer());
  assert.ok(down.equals(bytes), 'downloaded bytes differ');

  const rec = await api('POST', 'classes/LiveCheck', { run });
  await api('PUT', `classes/LiveCheck/${rec.body.objectId}`, { imgFile: { __type: 'File', name: file.name, url: file.url } });
  const q = await api('GET', `classes/LiveCheck?${where({ run })}`);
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
  const ana = as(await sessionOf({ username: 'ana.pena', password: 'demo1234' }));
  const begona = as(await sessionOf({ username: 'begona.ramirez', password: 'demo1234' }));
  const find = async (cls, w, who) => (await api('GET', `classes/${cls}?${where(w)}`, undefined, who)).body.results;
  const [version] = await find('TherapistFile', { ID: 0 }, { master: false });
  assert.equal(version.latestMessengerUpdate, 1.56);

  const visitor = await api('POST', 'functions/directoryParentList', { visitorCode: 'visit1' }, { master: false });
  assert.match(visitor.body.result.text, /<username>ana.pena<\/username><pid>1001<\/pid>/);
  const expired = await api('POST', 'functions/directoryParentList', { visitorCode: 'visit0' }, { master: false });
  assert.equal(expired.body.result.text, '<parents></parents>');

  const offices = await find('TherapistFile', { office: 1, officeShow: 1 }, ana);
  assert.deepEqual(offices.filter(o => o.notActive !== true).map(o => o.ID).sort(), [156, 157]);
  assert.deepEqual((await find('PatientFile', { ID: 1003 }, begona))[0].ptTID1_1, 12);

  const today = localDay(0);
  const preemptive = await find('BackupVisit', { parentID: 501, type: 30, VDate: { $gte: today } }, ana);
  assert.deepEqual(preemptive.map(v => v.preEmpDateString).sort(), [localDay(10), localDay(40), localDay(40)]);
  const days = await find('PatientCalDay', { parentID: 501, makeupType: 1, VDate: { $gte: localDay(-30) } }, ana);
  assert.equal(days.length, 8);
  assert.equal(days[0].NSStartTime.__type, 'Date');
  assert.ok(days.some(d => (d.preEmpDates || []).includes(`${localDay(10)},${localDay(16)},Spring Break`)));
});

test('the backend lets each session read and write only its own family\'s and patients\' records', async () => {
  const ana = as(await sessionOf({ username: 'ana.pena', password: 'demo1234' }));
  const lucia = as(await sessionOf({ username: 'lucia', password: 'demo1234' }));
  const carmen = as(await sessionOf({ username: 'carmen', password: 'demo1234' }));
  const none = { master: false };
  const text = (from, to, extra = {}) => ({ parentSenderID: from, parentReceiverID: to, text: `live ${run}`, MDate: localDay(0), read: false, ...extra });
  const sent = await api('POST', 'classes/Message', text(501, 12), ana);
  assert.equal(sent.status, 201, JSON.stringify(sent.body));
  const id = sent.body.objectId;
  const cases = [
    ['no session counts messages', 'GET', 'classes/Message?count=1&limit=0', undefined, none, 101],
    ['no session lists visitor codes', 'GET', 'classes/VisitorCode', undefined, none, 119],
    ['no session sees an office file', 'GET', `classes/TherapistFile?${where({ ID: 157 })}`, undefined, none, []],
    ['a parent lists visitor codes', 'GET', 'classes/VisitorCode', undefined, ana, 119],
    ['a parent lists users', 'GET', 'users', undefined, ana, 119],
    ['a client creates a class', 'POST', `classes/Live${run}`, { a: 1 }, ana, 119],
    ['a client adds a field', 'POST', 'classes/Message', text(501, 12, { [`f${run}`]: 1 }), ana, 119],
    ['a parent writes as another', 'POST', 'classes/Message', text(502, 12), ana, 119],
    ['a parent writes to a stranger', 'POST', 'classes/Message', text(501, 18), ana, 119],
    ['a text over 10,000 characters', 'POST', 'classes/Message', text(501, 12, { text: 'x'.repeat(10001) }), ana, 142],
    ['another therapist reads it', 'GET', `classes/Message/${id}`, undefined, carmen, 101],
    ['the sender marks it read', 'PUT', `classes/Message/${id}`, { read: true }, ana, 101],
    ['the receiver rewrites it', 'PUT', `classes/Message/${id}`, { text: 'changed' }, lucia, 119],
    ['the receiver deletes it', 'DELETE', `classes/Message/${id}`, undefined, lucia, 119],
    ['the receiver marks it read', 'PUT', `classes/Message/${id}`, { read: true, onUpdate: 1.56 }, lucia, 200],
    ['a parent signs for another family', 'POST', 'classes/Covid19Sig', { pid: 1002, parentID: 501 }, ana, 119],
    ['a device takes another parent\'s channel', 'POST', 'installations', { deviceType: 'ios', installationId: crypto.randomUUID(), channels: ['parent502'] }, ana, 119],
    ['a device without a session takes a person\'s channel', 'POST', 'installations', { deviceType: 'ios', installationId: crypto.randomUUID(), channels: ['parent501'] }, none, 119],
  ];
  for (const [what, method, route, body, who, want] of cases) {
    const r = await api(method, route, body, who);
    if (Array.isArray(want)) assert.deepEqual(r.body.results, want, what);
    else if (want === 200) assert.equal(r.status, 200, `${what}: ${JSON.stringify(r.body)}`);
    else assert.equal(r.body.code, want, `${what}: ${JSON.stringify(r.body)}`);
  }
  const seen = async who => (await api('GET', `classes/Message?${where({ text: `live ${run}` })}`, undefined, who)).body.results.length;
  assert.deepEqual([await seen(ana), await seen(lucia), await seen(carmen)], [1, 1, 0]);
  const lists = await api('POST', 'functions/directoryTherapistList', {}, ana);
  assert.deepEqual([...lists.body.result.text.matchAll(/<tid>(\d+)</g)].map(m => Number(m[1])), [5, 12, 14, 16, 156, 157, 158, 159]);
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
