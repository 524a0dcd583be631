'use strict';
// The refresh of a person's other phones: a push only when another phone of theirs exists, never
// back to the caller's own, and only on the caller's own channel.
const test = require('node:test');
const assert = require('node:assert/strict');
const { createRefreshOtherDevices } = require('../cloud/other_devices');

const { ParseError } = require('./parse_error');

const ana = { parentID: 501, therapistID: 0, signInName: 'ana.pena' };
const lucia = { parentID: 0, therapistID: 12, signInName: 'lucia' };

// installations: [channel, installationId] pairs that take pushes.
async function call(request, installations) {
  const sent = [];
  const handler = createRefreshOtherDevices({
    othersExist: async (channel, id) => installations.some(([c, i]) => c === channel && i !== id),
    send: async body => sent.push(body),
    ParseError,
  });
  try {
    return { sent, result: await handler(request) };
  } catch (err) {
    return { sent, code: err.code, error: err.message };
  }
}

test('the push goes out only when another installation of the own channel exists, and not to the caller', async () => {
  const cases = [
    ['a parent with a second phone', { user: ana }, 'parent501', [['parent501', 'p1'], ['parent501', 'p2']], true],
    ['a therapist with a second phone', { user: lucia }, 'therapist12', [['therapist12', 'p1'], ['therapist12', 'p2']], true],
    ['the master key for any person', { master: true }, 'parent502', [['parent502', 'p1'], ['parent502', 'p3']], true],
    ['the one phone of its person', { user: ana }, 'parent501', [['parent501', 'p1'], ['parent502', 'p2']], false],
    ['no phone at all', { user: ana }, 'parent501', [], false],
  ];
  for (const [what, as, channel, installations, pushed] of cases) {
    const answer = await call({ ...as, params: { channel, installationId: 'p1' } }, installations);
    assert.equal(answer.error, undefined, what);
    assert.deepEqual(answer.result, { sent: pushed }, what);
    const expected = pushed ? [{ where: { channels: channel, installationId: { $ne: 'p1' } }, data: {} }] : [];
    assert.deepEqual(answer.sent, expected, what);
  }
});

test('a refresh without session, of another person or without its own installation is refused', async () => {
  const others = [['parent501', 'p2'], ['parent502', 'p2'], ['therapist12', 'p2']];
  const cases = [
    ['no session', {}, { channel: 'parent501', installationId: 'p1' }, 206, /sign in first/],
    ['a user who is no parent or therapist', { user: { username: 'x' } }, { channel: 'parent501', installationId: 'p1' }, 119, /no parent or therapist/],
    ['another parent', { user: ana }, { channel: 'parent502', installationId: 'p1' }, 119, /own channel only/],
    ['a parent to her therapist', { user: ana }, { channel: 'therapist12', installationId: 'p1' }, 119, /own channel only/],
    ['a channel of no person', { user: ana }, { channel: 'everyone', installationId: 'p1' }, 162, /not a parent or therapist/],
    ['no installation named', { user: ana }, { channel: 'parent501' }, 162, /its own installation/],
  ];
  for (const [what, as, params, code, error] of cases) {
    const answer = await call({ ...as, params }, others);
    assert.equal(answer.code, code, what);
    assert.match(answer.error, error, what);
    assert.deepEqual(answer.sent, [], what);
  }
});
