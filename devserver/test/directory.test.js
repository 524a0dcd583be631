'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createDirectory } = require('../directory');
const { tagValue, isFailure, parentEntries, therapistEntries } = require('./directory_reading');

const KEY = 'testDirKey0000000001';
const directoryFile = path.join(__dirname, '..', 'seed', 'directory.json');
const people = JSON.parse(fs.readFileSync(directoryFile, 'utf8'));

async function withDirectory(file, fn) {
  const server = createDirectory({ basePath: '/dir/', apiKey: KEY, file }).listen(0, '127.0.0.1');
  await new Promise(r => server.once('listening', r));
  const base = `http://127.0.0.1:${server.address().port}/dir/`;
  const get = async (route, key = KEY, init = {}) => {
    const sep = route.includes('?') ? '&' : '?';
    const res = await fetch(base + route + (key === null ? '' : `${sep}apiKey=${key}`), init);
    return { status: res.status, type: res.headers.get('content-type'), text: await res.text() };
  };
  try {
    await fn(get);
  } finally {
    server.closeAllConnections();
    server.close();
  }
}

const REQUESTS = ['webapi/parents/patientdetails', 'webapi/therapists/username/lucia', 'webapi/therapists'];

test('a missing or wrong apiKey answers "Access denied" on every request', () =>
  withDirectory(directoryFile, async get => {
    for (const route of REQUESTS) {
      for (const key of [null, 'wrongKey000000000001', KEY.slice(0, -1), '']) {
        const r = await get(route, key);
        assert.equal(r.status, 403, `${route} with key ${key}`);
        assert.ok(isFailure(r.text) && r.text.includes('Access denied'), r.text);
      }
    }
  }));

test('the parent list has one entry per child, read as the app reads it', () =>
  withDirectory(directoryFile, async get => {
    const r = await get('webapi/parents/patientdetails');
    assert.equal(r.status, 200);
    assert.ok(r.text.includes('parents'));
    assert.ok(!isFailure(r.text), 'a good answer must not hold a failure marker');
    const entries = parentEntries(r.text);
    const expected = people.parents.flatMap(p =>
      p.children.map(c => ({
        username: p.username,
        pid: String(c.pid),
        parentid: String(p.parentid),
        password: c.password || p.password,
      })),
    );
    assert.deepEqual(entries, expected);
    assert.deepEqual(
      entries.filter(e => e.username === 'begona.ramirez').map(e => e.pid),
      ['1002', '1003', '1004'],
    );
  }));

test('a therapist is found by a percent-encoded user name in any letter case or form', () =>
  withDirectory(directoryFile, async get => {
    const cases = [
      ['lucia', '12'],
      ['LUCIA', '12'],
      [encodeURIComponent('begoña'), '14'], // NFC: n with tilde as one letter
      ['begon%CC%83a', '14'], // NFD: n and a combining tilde
      [encodeURIComponent('Tomás'), '16'],
      [encodeURIComponent('office'), '157'],
    ];
    for (const [name, tid] of cases) {
      const r = await get(`webapi/therapists/username/${name}`);
      assert.equal(r.status, 200, name);
      assert.ok(!isFailure(r.text), r.text);
      assert.equal(tagValue(r.text, 'tid'), tid, name);
      assert.equal(tagValue(r.text, 'passwd'), 'demo1234', name);
    }
    assert.equal(tagValue((await get('webapi/therapists/username/office')).text, 'firstName'), 'Front Office');
  }));

test('an unknown therapist, also one whose name holds a slash, is an empty record', () =>
  withDirectory(directoryFile, async get => {
    for (const name of ['nobody', encodeURIComponent('lucia/x'), encodeURIComponent('ana.pena')]) {
      const r = await get(`webapi/therapists/username/${name}`);
      assert.equal(r.text, '<therapist></therapist>', name);
      assert.equal(tagValue(r.text, 'passwd'), undefined);
    }
  }));

test('the therapist list holds every therapist with its active value, without passwords', () =>
  withDirectory(directoryFile, async get => {
    const r = await get('webapi/therapists');
    assert.ok(!isFailure(r.text));
    assert.ok(!r.text.includes('demo1234'));
    assert.deepEqual(
      therapistEntries(r.text),
      people.therapists.map(t => ({
        tid: String(t.tid), firstName: t.firstName, lastName: t.lastName, active: String(t.active),
      })),
    );
    assert.deepEqual([...new Set(therapistEntries(r.text).map(t => t.active))].sort(), ['0', '1', '2']);
  }));

test('an empty directory answers the empty forms', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qmv-dir-'));
  const file = path.join(dir, 'directory.json');
  fs.writeFileSync(file, JSON.stringify({ parents: [], therapists: [] }));
  await withDirectory(file, async get => {
    assert.equal((await get('webapi/therapists')).text, '<therapists></therapists>');
    assert.equal((await get('webapi/parents/patientdetails')).text, '<parents></parents>');
  });
  fs.rmSync(dir, { recursive: true });
});

test('the parent list answer can be switched to an account record or any text, and back', () =>
  withDirectory(directoryFile, async get => {
    const put = body =>
      get('control/parent-list', KEY, {
        method: 'PUT', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
      });
    assert.equal((await put({})).status, 400);
    assert.equal((await put({ account: 'Begona.Ramirez' })).status, 200);
    const account = await get('webapi/parents/patientdetails');
    assert.match(account.type, /^application\/json/);
    assert.deepEqual(JSON.parse(account.text), { password: 'demo1234', pids: [1002, 1003, 1004], parentid: 502 });

    await put({ text: 'eeeeeee' });
    assert.equal((await get('webapi/parents/patientdetails')).text, 'eeeeeee');
    assert.equal((await get('control/parent-list', 'wrongKey000000000001', { method: 'DELETE' })).status, 403);
    await get('control/parent-list', KEY, { method: 'DELETE' });
    const entryCount = people.parents.reduce((n, p) => n + p.children.length, 0);
    assert.equal(parentEntries((await get('webapi/parents/patientdetails')).text).length, entryCount);
  }));
