'use strict';
// The empty push that clears a person's notifications on their other phones, once they have
// seen their list on one of them. Only the backend knows whether such a phone exists: without
// one no push is made at all, which spares the push machinery (a push status written and
// completed per push) for the many people who use a single phone.

const { senderOf, parseChannel, isOwn } = require('./push_rules');

// othersExist(channel, installationId) -> whether an installation other than the caller's takes
// pushes on the channel; send(body) hands the push to the backend's push endpoint.
function createRefreshOtherDevices({ othersExist, send, ParseError }) {
  return async request => {
    const { channel, installationId } = request.params || {};
    const target = parseChannel(channel);
    if (!target) throw new ParseError(ParseError.INVALID_VALUE, 'the channel is not a parent or therapist channel');
    if (typeof installationId !== 'string' || installationId === '') {
      throw new ParseError(ParseError.INVALID_VALUE, 'the caller names its own installation');
    }
    // With the master key the caller speaks for the whole backend; a phone only for its person.
    if (!request.master) {
      if (!request.user) throw new ParseError(ParseError.SESSION_MISSING, 'sign in first: a push needs a session');
      const sender = senderOf(request.user);
      if (!sender) throw new ParseError(ParseError.OPERATION_FORBIDDEN, 'this user is no parent or therapist');
      if (!isOwn(sender, target)) {
        throw new ParseError(ParseError.OPERATION_FORBIDDEN, 'push refused: other devices are refreshed on the own channel only');
      }
    }
    if (!(await othersExist(channel, installationId))) return { sent: false };
    await send({ where: { channels: channel, installationId: { $ne: installationId } }, data: {} });
    return { sent: true };
  };
}

module.exports = { createRefreshOtherDevices };
