'use strict';
// The push function for phones without the master key, over the demo practice's files.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { createSendPush } = require('../cloud/push_rules');

const { ParseError } = require('./parse_error');

const seed = name => JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'seed', name), 'utf8'));
const withDefaults = file => file.objects.map(o => ({ ...(file.defaults || {}), ...o }));
const therapistFiles = withDefaults(seed('20-therapist-files.json'));
const patientFiles = [...withDefaults(seed('30-patient-files.json')), ...withDefaults(seed('35-office-patients.json'))];
const facts = {
  therapistFile: async tid => therapistFiles.find(t => t.ID === tid) || null,
  patientFiles: async pid => patientFiles.filter(p => p.parentID === pid),
};

const ana = { parentID: 501, therapistID: 0, signInName: 'ana.pena', name: 'Ana Peña' };
const lucia = { parentID: 0, therapistID: 12, signInName: 'lucia', name: 'Lucía Ramírez', firstName: 'Lucía' };
const office = { parentID: 0, therapistID: 157, signInName: 'office', name: 'Front Office Desk' };
const message = (channel, sender) => ({
  where: { channels: channel },
  data: { alert: `${sender} sent you a message`, sound: 'tts_voice_message.mp3', badge: 'Increment' },
});

async function call(user, params) {
  const sent = [];
  const handler = createSendPush({ facts, send: async body => sent.push(body), ParseError });
  try {
    await handler({ user, params });
    return { sent };
  } catch (err) {
    return { sent, code: err.code, error: err.message };
  }
}

test('pushes the app sends between people who care for one child go out', async () => {
  const cases = [
    ['parent to a therapist of her child', ana, message('therapist12', 'ana.pena')],
    ['therapist to a parent on her file', lucia, message('parent501', 'Lucia')],
    ['office to a parent of the practice not on its file', office, message('parent601', 'office')],
    ['parent to the developer', ana, message('therapist5', 'ana.pena')],
    ['the empty refresh to the own channel', ana, { where: { channels: 'parent501' }, data: {} }],
    ['an appointment answer from a parent', ana, { where: { channels: 'therapist12' }, data: { alert: 'Appointment at 3:00 PM has been confirmed', sound: 'tts_voice_message.mp3', badge: 'Increment' } }],
    ['a signature push without a signer name', ana, { where: { channels: 'therapist12' }, data: { alert: "'s signature was sent from Tamsorn Text", badge: 'Increment' } }],
  ];
  for (const [what, user, params] of cases) {
    const answer = await call(user, params);
    assert.equal(answer.error, undefined, what);
    assert.deepEqual(answer.sent, [params], what);
  }
});

test('a push without session, from somebody else or to a stranger is refused and not sent', async () => {
  const cases = [
    ['no session', undefined, message('therapist12', 'ana.pena'), 206, /sign in first/],
    ['a user who is no parent or therapist', { username: 'someone' }, message('therapist12', 'x'), 119, /no parent or therapist/],
    ['a message naming another sender', ana, message('therapist12', 'lucia'), 119, /names another sender/],
    ['a signature naming another signer', ana, { where: { channels: 'therapist12' }, data: { alert: "Lucía's signature was sent from Tamsorn Text" } }, 119, /another signer/],
    ['a therapist of no child of hers', ana, message('therapist18', 'ana.pena'), 119, /parent501 may not push to therapist18/],
    ['a parent not on her file', lucia, message('parent601', 'lucia'), 119, /therapist12 may not push to parent601/],
    ['another parent', ana, message('parent502', 'ana.pena'), 119, /may not push to parent502/],
    ['an inactive office', { parentID: 0, therapistID: 159, signInName: 'records' }, message('parent601', 'records'), 119, /therapist159 may not push to parent601/],
    ['the office to a family whose children are all discharged', office, message('parent701', 'office'), 119, /therapist157 may not push to parent701/],
    ['every device at once', ana, { where: { deviceType: 'ios' }, data: { alert: 'ana.pena sent you a message' } }, 119, /channels only/],
    ['a text the app never sends', ana, { where: { channels: 'therapist12' }, data: { alert: 'Your visit is cancelled' } }, 119, /not one the app sends/],
    ['the signature error to someone else', ana, { where: { channels: 'therapist12' }, data: { alert: 'ERROR\nPlease send the signature again\nPor favor manda la firma otra vez' } }, 119, /own channel only/],
  ];
  for (const [what, user, params, code, error] of cases) {
    const answer = await call(user, params);
    assert.equal(answer.code, code, what);
    assert.match(answer.error, error, what);
    assert.deepEqual(answer.sent, [], what);
  }
});
