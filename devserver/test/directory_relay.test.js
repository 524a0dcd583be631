'use strict';
// The directory behind the backend's functions, over the demo directory's own answer texts: what
// each caller gets, and that nothing else leaves the backend.
const test = require('node:test');
const assert = require('node:assert/strict');
const answers = require('../directory_answers');
const { readDirectory, nameKey } = require('../directory');
const { createDirectoryFunctions } = require('../cloud/directory_relay');
const { directoryPerson } = require('../cloud/sign_in');

const { ParseError } = require('./parse_error');

const people = readDirectory();
const ok = text => ({ status: 200, text });
// The directory as the devserver serves it; `parentList` may be replaced by another answer.
function directoryAnswering(parentList = ok(answers.parentList(people))) {
  return {
    parentList: async () => parentList,
    therapist: async name => {
      const t = people.therapists.find(p => nameKey(p.username) === nameKey(name));
      return ok(t ? answers.therapistRecord(t) : '<therapist></therapist>');
    },
    therapistList: async () => ok(answers.therapistList(people)),
  };
}
const visitors = { visit1: { username: 'ana.pena', parentID: 501 } };
const visitorOf = async code => visitors[code] || null;
const facts = {
  officeFiles: async () => [156, 157, 158, 159].map(ID => ({ ID, office: 1 })),
  patientFiles: async parentId => (parentId === 501 ? [{ ID: 1001, parentID: 501, ptTID1: 12, ptTID2: 14, sid1: 16 }] : []),
};
const fns = (directory = directoryAnswering()) => createDirectoryFunctions({ directory, facts, visitorOf, ParseError });
const text = async (fn, params, user) => (await fn({ params, user })).text;

test('the parent list holds only the caller, with a password only when it was the caller\'s', async () => {
  const { directoryParentList } = fns();
  const ana = '<parent><username>ana.pena</username><pid>1001</pid><parentid>501</parentid><password>demo1234</password></parent>';
  const cases = [
    ['the right password', { username: 'ana.pena', password: 'demo1234' }, `<parents>${ana}</parents>`],
    ['another letter case', { username: 'ANA.PENA', password: 'demo1234' }, `<parents>${ana}</parents>`],
    ['a wrong password', { username: 'ana.pena', password: 'demo12345' }, '<parents><parent><username>ana.pena</username></parent></parents>'],
    [
      'one entry whose password differs (a child entry keeps an old one)',
      { username: 'marta.lopez', password: 'viejo123' },
      '<parents><parent><username>marta.lopez</username></parent><parent><username>marta.lopez</username><pid>1008</pid><parentid>504</parentid><password>viejo123</password></parent></parents>',
    ],
    ['a visitor: the parent\'s entries, no password', { visitorCode: 'visit1' }, '<parents><parent><username>ana.pena</username><pid>1001</pid><parentid>501</parentid></parent></parents>'],
    ['a visitor code not valid today', { visitorCode: 'visit0' }, '<parents></parents>'],
    ['a therapist\'s name', { username: 'lucia', password: 'demo1234' }, '<parents></parents>'],
    ['no name', {}, '<parents></parents>'],
  ];
  for (const [what, params, want] of cases) assert.equal(await text(directoryParentList, params), want, what);
});

test('the account record form is passed on only to its own caller', async () => {
  const anaRecord = ok(answers.accountRecord(people.parents[0]));
  const { directoryParentList } = fns(directoryAnswering(anaRecord));
  const cases = [
    [{ username: 'ana.pena', password: 'demo1234' }, { password: 'demo1234', pids: [1001], parentid: 501 }],
    [{ username: 'ana.pena', password: 'wrong' }, {}],
    [{ visitorCode: 'visit1' }, { pids: [1001], parentid: 501 }],
  ];
  for (const [params, want] of cases) assert.deepEqual(JSON.parse(await text(directoryParentList, params)), want, JSON.stringify(params));
  const begona = fns(directoryAnswering(ok(answers.accountRecord(people.parents[1]))));
  assert.equal(await text(begona.directoryParentList, { visitorCode: 'visit1' }), '{}', "another parent's record for Ana's visitor");
});

test('the therapist record only for the right password, the list only of the people a session may see', async () => {
  const { directoryTherapist, directoryTherapistList } = fns();
  assert.equal(
    await text(directoryTherapist, { username: 'Lucia', password: 'demo1234' }),
    '<therapist><tid>12</tid><firstName>Lucía</firstName><passwd>demo1234</passwd></therapist>',
  );
  for (const params of [{ username: 'lucia', password: 'nope' }, { username: 'lucia' }, { username: 'nobody', password: 'demo1234' }, { username: '..', password: 'x' }]) {
    assert.equal(await text(directoryTherapist, params), '<therapist></therapist>', JSON.stringify(params));
  }
  const tids = list => [...list.matchAll(/<tid>(\d+)<\/tid>/g)].map(m => Number(m[1]));
  const ana = { parentID: 501, therapistID: 0 };
  const carmen = { parentID: 0, therapistID: 18 };
  assert.deepEqual(tids(await text(directoryTherapistList, {}, ana)), [5, 12, 14, 16, 156, 157, 158, 159]);
  assert.deepEqual(tids(await text(directoryTherapistList, {}, carmen)), [18, 156, 157, 158, 159]);
  const list = await text(directoryTherapistList, {}, carmen);
  assert.ok(list.startsWith('<therapists><therapist><tid>18</tid><firstName>Carmen</firstName><lastName>Ortiz</lastName><active>1</active></therapist>'), list);
  assert.ok(!list.includes('passwd') && !list.includes('username'), list);
  await assert.rejects(directoryTherapistList({ params: {} }), { code: 206 });
});

test('a directory that fails by the app\'s rules is error 141 for every function and the sign-in', async () => {
  const failures = [
    ['no answer', { status: 0, text: '' }, true],
    ['HTTP 500', { status: 500, text: '<parents></parents>' }, true],
    ['an error text', ok('Error: database down'), true],
    ['"Access denied"', ok('Access denied: missing or wrong apiKey'), true],
    ['"failed"', ok('Request failed: 400'), true],
    ['"404 Not Found"', ok('404 Not Found'), true],
    ['"eeeeeee", a failure for the sign-in requests only', ok('eeeeeee'), false],
    ['a page that is neither XML nor JSON, a failure for the sign-in requests only', ok('Service Unavailable'), false],
  ];
  for (const [what, answer, forTheList] of failures) {
    const failing = { parentList: async () => answer, therapist: async () => answer, therapistList: async () => answer };
    const f = fns(failing);
    const unreadable = { code: 141, message: 'the directory could not be read' };
    await assert.rejects(f.directoryParentList({ params: { username: 'ana.pena', password: 'demo1234' } }), unreadable, what);
    await assert.rejects(f.directoryTherapist({ params: { username: 'lucia', password: 'demo1234' } }), unreadable, what);
    await assert.rejects(directoryPerson(failing, { username: 'lucia', password: 'demo1234' }, visitorOf), /could not be read/, what);
    const list = f.directoryTherapistList({ params: {}, user: { parentID: 501 } });
    if (forTheList) await assert.rejects(list, unreadable, what);
    else assert.equal((await list).text, '<therapists></therapists>', what);
  }
});

test('sign-in names the directory person only for a password the directory holds', async () => {
  const directory = directoryAnswering();
  const cases = [
    [{ username: 'ana.pena', password: 'demo1234' }, { kind: 'parent', id: 501, name: 'Ana Peña' }],
    [{ username: 'marta.lopez', password: 'viejo123' }, { kind: 'parent', id: 504, name: 'Marta López' }],
    [{ username: 'LUCIA', password: 'demo1234' }, { kind: 'therapist', id: 12, name: 'Lucía Ramírez' }],
    [{ username: 'bego\u006e\u0303a', password: 'demo1234' }, { kind: 'therapist', id: 14, name: 'Begoña Sánchez' }],
    [{ visitorCode: 'visit1' }, { kind: 'parent', id: 501, name: 'Ana Peña' }],
    [{ visitorCode: 'visit0' }, null],
    [{ username: 'ana.pena', password: 'demo12345' }, null],
    [{ username: 'ana.pena', password: '' }, null],
    [{ username: 'nobody', password: 'demo1234' }, null],
    [{ username: 'ana.pena' }, null],
  ];
  for (const [params, want] of cases) {
    const person = await directoryPerson(directory, params, visitorOf);
    assert.deepEqual(person && { kind: person.kind, id: person.id, name: person.name }, want, JSON.stringify(params));
  }
  const fromRecord = await directoryPerson(directoryAnswering(ok(answers.accountRecord(people.parents[1]))), { username: 'begona.ramirez', password: 'demo1234' }, visitorOf);
  assert.deepEqual([fromRecord.kind, fromRecord.id], ['parent', 502]);
});
