'use strict';
// The access rules over the demo practice's files: ACLs, message writes, devices, logs.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const rules = require('../cloud/access_rules');
const { recordAcl } = require('../cloud/record_acl');

const seed = name => JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'seed', name), 'utf8'));
const withDefaults = file => file.objects.map(o => ({ ...(file.defaults || {}), ...o }));
const therapistFiles = [...withDefaults(seed('10-version.json')), ...withDefaults(seed('20-therapist-files.json'))];
const patientFiles = [...withDefaults(seed('30-patient-files.json')), ...withDefaults(seed('35-office-patients.json'))];
const facts = {
  therapistFile: async tid => therapistFiles.find(t => t.ID === tid) || null,
  patientFile: async pid => patientFiles.find(p => p.ID === pid) || null,
  patientFiles: async parentId => patientFiles.filter(p => p.parentID === parentId),
  parentsNaming: async tid => [...new Set(patientFiles.filter(p => rules.namedTherapists(p).includes(tid)).map(p => p.parentID))],
};

const ana = { kind: 'parent', id: 501 };
const lucia = { kind: 'therapist', id: 12 };
const carmen = { kind: 'therapist', id: 18 };
const office = { kind: 'therapist', id: 157 };

// The ACL as "who:rw" entries, sorted, to compare at a glance.
const who = restAcl =>
  Object.entries(restAcl)
    .map(([k, v]) => `${k.replace('role:', '')}:${v.read ? 'r' : ''}${v.write ? 'w' : ''}`)
    .sort();

test('each class gets the ACL of the people its record concerns', async () => {
  const cases = [
    ['a text from Lucía to Ana', 'Message', { parentSenderID: 12, parentReceiverID: 501 }, ['parent501:rw', 'therapist12:r']],
    ['its copy, the other way round', 'Message1', { parentSenderID: 501, parentReceiverID: 12 }, ['parent501:r', 'therapist12:rw']],
    ['a broadcast of the practice office', 'Message', { parentSenderID: 156, parentReceiverID: 501 }, ['parent501:rw', 'therapist156:r']],
    ['an office notice to a therapist', 'Message', { senderID: 156, receiverID: 12 }, ['therapist12:rw', 'therapist156:r']],
    ['a message naming nobody', 'Message', { parentSenderID: 12 }, []],
    ['a current patient file', 'PatientFile', patientFiles.find(p => p.ID === 1002), ['office:r', 'parent502:rw', 'therapist12:r', 'therapist18:r', 'therapist9:r']],
    ['a discharged one: no office', 'PatientFile', patientFiles.find(p => p.ID === 1008), ['parent504:rw', 'therapist16:r']],
    ['the version record', 'TherapistFile', therapistFiles[0], ['*:r']],
    ['an office file', 'TherapistFile', therapistFiles.find(t => t.ID === 157), ['*:r']],
    ['a therapist file', 'TherapistFile', therapistFiles.find(t => t.ID === 16), ['office:r', 'parent501:r', 'parent504:r', 'therapist16:r']],
    ['a calendar day', 'PatientCalDay', { parentID: 501, pid: 1001 }, ['office:r', 'parent501:r', 'therapist12:r', 'therapist14:r', 'therapist16:r']],
    ['a visit of a discharged patient', 'BackupVisit', { parentID: 504, pid: 1008 }, ['parent504:r', 'therapist16:r']],
    ['a signature: its image is linked later', 'Covid19Sig', { parentID: 502, pid: 1003 }, ['parent502:rw', 'therapist12:r', 'therapist14:r']],
    ['an answer, not written again', 'Covid19SigConfirmation', { parentID: 502, pid: 1003 }, ['parent502:r', 'therapist12:r', 'therapist14:r']],
    ['a survey answer for no known patient', 'Client2022Survey', { parentID: 502, pid: 9999 }, ['parent502:r']],
    ['an install log', 'InstallLog', { parentID: 0, therapistID: 12 }, ['therapist12:rw']],
    ['a visitor code', 'VisitorCode', { visitorCode: 'visit1', parentID: 501 }, []],
  ];
  for (const [what, className, record, want] of cases) {
    assert.deepEqual(who(await recordAcl(className, record, facts)), want, what);
  }
});

test('a therapist id that is also a parent id is told apart by the files', async () => {
  const both = { ...facts, therapistFile: async id => (id === 501 || id === 12 ? { ID: id } : null) };
  const parties = await rules.messageParties({ parentSenderID: 501, parentReceiverID: 12 }, both);
  assert.deepEqual(parties, { sender: { kind: 'parent', id: 501 }, receiver: { kind: 'therapist', id: 12 } });
});

const text = (from, to, extra = {}) => ({ parentSenderID: from, parentReceiverID: to, text: 'Hola', ...extra });

test('a client writes a message only as itself to a partner its list shows', async () => {
  const allowed = [
    ['a parent to a therapist of her child', ana, text(501, 12)],
    ['a parent to an active office', ana, text(501, 156)],
    ['a parent to the developer', ana, text(501, 5)],
    ['a therapist to a parent on her file', lucia, text(12, 504)],
    ['the office to any parent', office, text(157, 650)],
    ['10,000 characters (ñ counts once)', ana, text(501, 12, { text: 'ñ'.repeat(10000) })],
    ["a parent's office notice to her child's therapist", ana, { senderID: 156, receiverID: 14, text: 'Appointment for Sofía Peña on Monday 3:00 PM has been declined' }],
  ];
  for (const [what, person, record] of allowed) await assert.doesNotReject(rules.checkedNewMessage(record, person, facts), what);

  const refused = [
    ['another sender id', ana, text(502, 12), 119, /own id 501/],
    ['a therapist of no child of hers', ana, text(501, 18), 119, /parent501 may not write to therapist18/],
    ['an inactive office', ana, text(501, 159), 119, /may not write/],
    ['a parent not on her file', carmen, text(18, 501), 119, /therapist18 may not write to parent501/],
    ['receiver 0', ana, text(501, 0), 142, /must name somebody/],
    ['no receiver', ana, { parentSenderID: 501, text: 'x' }, 142, /must name somebody/],
    ['10,001 characters', ana, text(501, 12, { text: 'x'.repeat(10001) }), 142, /longer than 10000/],
    ['a text that is no text', ana, text(501, 12, { text: 5 }), 142, /must be a text/],
    ['both field pairs', ana, text(501, 12, { receiverID: 18 }), 119, /parentSenderID and parentReceiverID only/],
    ['a notice with another text', ana, { senderID: 156, receiverID: 12, text: 'Hola' }, 119, /names its sender/],
    ['a notice from a therapist', lucia, { senderID: 156, receiverID: 14, text: 'Appointment for X on Y has been confirmed' }, 119, /names its sender/],
    ['a notice to a stranger', ana, { senderID: 156, receiverID: 18, text: 'Appointment for X on Y has been confirmed' }, 119, /therapist of parent501/],
  ];
  for (const [what, person, record, code, message] of refused) {
    await assert.rejects(rules.checkedNewMessage(record, person, facts), err => err.code === code && message.test(err.message), what);
  }
});

test('only the receiver changes a message, and only its read marks and answers', () => {
  const toAna = { parentSenderID: 156, parentReceiverID: 501 };
  const notice = { senderID: 156, receiverID: 12 };
  const allowed = [
    [toAna, ['read', 'onUpdate'], ana],
    [toAna, ['answered', 'confirmed', 'read', 'onUpdate', 'confirmation3', 'answerArray'], ana],
    [notice, ['read', 'onUpdate'], lucia],
  ];
  for (const [original, changed, person] of allowed) assert.doesNotThrow(() => rules.checkMessageUpdate(original, changed, person));
  const refused = [
    [toAna, ['read'], lucia, /only the receiver/],
    [{ parentSenderID: 501, parentReceiverID: 12 }, ['read'], ana, /only the receiver/],
    [toAna, ['read', 'text'], ana, /not text/],
    [toAna, ['ACL'], ana, /not ACL/],
    [toAna, ['parentReceiverID'], ana, /not parentReceiverID/],
  ];
  for (const [original, changed, person, message] of refused) {
    assert.throws(() => rules.checkMessageUpdate(original, changed, person), err => err.code === 119 && message.test(err.message), changed.join());
  }
});

test('a family record names its own parent and child; a device only its own channels', () => {
  const sofia = patientFiles.find(p => p.ID === 1001);
  const mateo = patientFiles.find(p => p.ID === 1002);
  assert.doesNotThrow(() => rules.checkFamilyRecord({ parentID: 501, pid: 1001 }, ana, sofia));
  assert.throws(() => rules.checkFamilyRecord({ parentID: 501, pid: 1002 }, ana, mateo), /no child of parent501/);
  assert.throws(() => rules.checkFamilyRecord({ parentID: 502, pid: 1002 }, ana, mateo), /own id 501/);
  assert.throws(() => rules.checkFamilyRecord({ parentID: 12 }, lucia, null), /only a parent/);
  assert.throws(() => rules.checkFamilyUpdate('Covid19Sig', ['imgFile', 'pid']), /no change of pid/);
  assert.throws(() => rules.checkFamilyUpdate('Client2022Survey', ['box1']), /no change of box1/);
  assert.throws(() => rules.checkPatientFileUpdate(['langPreference', 'ptTID1']), /not ptTID1/);

  const channels = [
    [['parent501', 'parent501ios'], ana, null],
    [['therapist12android', 'therapist12'], lucia, null],
    [[], null, null],
    [['news'], null, null],
    [['parent502'], ana, /parent502 is not a channel of parent501/],
    [['parent5010'], ana, /not a channel of parent501/],
    [['therapist501'], ana, /not a channel/],
    [['parent0'], ana, /not a channel/],
    [['parent501'], null, /without a session/],
    ['parent501', ana, /must be a list/],
  ];
  for (const [list, person, refusal] of channels) {
    if (refusal) assert.throws(() => rules.checkChannels(list, person), refusal, JSON.stringify(list));
    else assert.doesNotThrow(() => rules.checkChannels(list, person), JSON.stringify(list));
  }
  assert.doesNotThrow(() => rules.checkLog({ parentID: 501, therapistID: 0 }, ana));
  assert.throws(() => rules.checkLog({ parentID: 0, therapistID: 12 }, ana), /therapistID must be/);
});

test('an office account is in the office role only while its file is an active office', () => {
  assert.deepEqual(rules.rolesOf(office, therapistFiles.find(t => t.ID === 157)), ['therapist157', 'office']);
  assert.deepEqual(rules.rolesOf({ kind: 'therapist', id: 159 }, therapistFiles.find(t => t.ID === 159)), ['therapist159']);
  assert.deepEqual(rules.rolesOf(ana, null), ['parent501']);
});
