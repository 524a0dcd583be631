'use strict';
// The directory behind the backend: the phone asks these functions instead of the directory, and
// each answer holds no password but the one the caller gave and nobody the caller may not see.
// The texts keep the directory's form, so the phone reads them by the same rules.

const { split, tagValue, tagNumber, userEntries, failed, signInFailed } = require('./directory_text');
const { senderOf, DEVELOPER_ID } = require('./push_rules');
const { namedTherapists } = require('./access_rules');

const UNREADABLE = 'the directory could not be read';
const NO_PARENTS = '<parents></parents>';
const NO_THERAPIST = '<therapist></therapist>';

class DirectoryUnreadable extends Error {
  constructor() {
    super(UNREADABLE);
  }
}

const samePassword = (stored, given) => typeof stored === 'string' && stored !== '' && stored === given;
const element = (name, value) => `<${name}>${value ?? ''}</${name}>`;

function accountRecord(text) {
  try {
    const record = JSON.parse(text);
    return record && typeof record === 'object' && !Array.isArray(record) ? record : null;
  } catch {
    return null;
  }
}

// Who asks: { username, password } of a sign-in, or { visitor: { username, parentID } } for a
// visitor code that is valid today.
const callerName = caller => (caller.visitor ? caller.visitor.username : caller.username);

// The parent list answer, read as the app reads it: { form: 'list', entries: [{ piece, matches }] }
// of the caller's user name, or { form: 'account', record, matches }, or { form: 'other' }.
// `matches`: the entry's password is the caller's (always, for a visitor).
function callerEntries(text, caller) {
  if (text.includes('parents')) {
    return {
      form: 'list',
      entries: userEntries(text, callerName(caller)).map(piece => ({
        piece,
        matches: caller.visitor ? true : samePassword(tagValue(piece, 'password'), caller.password),
      })),
    };
  }
  const record = accountRecord(text);
  if (!record) return { form: 'other' };
  // The account form names no user: a visitor's code says which parent it must be.
  const matches = caller.visitor
    ? Number(record.parentid) > 0 && Number(record.parentid) === Number(caller.visitor.parentID)
    : samePassword(record.password, caller.password);
  return { form: 'account', record, matches };
}

// directoryParentList's text for a directory answer; null when the answer is a failure.
function parentListAnswer(answer, caller) {
  if (signInFailed(answer)) return null;
  const found = callerEntries(answer.text, caller);
  if (found.form === 'list') {
    const entries = found.entries.map(({ piece, matches }) => {
      const username = element('username', tagValue(piece, 'username'));
      if (!matches) return `<parent>${username}</parent>`;
      const ids = element('pid', tagValue(piece, 'pid')) + element('parentid', tagValue(piece, 'parentid'));
      return `<parent>${username}${ids}${caller.visitor ? '' : element('password', caller.password)}</parent>`;
    });
    return `<parents>${entries.join('')}</parents>`;
  }
  if (found.form === 'account') {
    if (!found.matches) return '{}';
    const { pids, parentid } = found.record;
    return JSON.stringify(caller.visitor ? { pids, parentid } : { password: caller.password, pids, parentid });
  }
  return NO_PARENTS;
}

// directoryTherapist's text; null when the answer is a failure.
function therapistAnswer(answer, { password }) {
  if (signInFailed(answer)) return null;
  const { text } = answer;
  if (!samePassword(tagValue(text, 'passwd'), password)) return NO_THERAPIST;
  return `<therapist>${element('tid', tagValue(text, 'tid'))}${element('firstName', tagValue(text, 'firstName'))}${element('passwd', password)}</therapist>`;
}

// directoryTherapistList's text with only the entries of the given therapist ids; null on failure.
function therapistListAnswer(answer, visible) {
  if (failed(answer)) return null;
  const entries = split(answer.text, 'therapist>')
    .filter(piece => piece.includes('<active>') && visible.has(tagNumber(piece, 'tid')))
    .map(piece => `<therapist>${['tid', 'firstName', 'lastName', 'active'].map(t => element(t, tagValue(piece, t))).join('')}</therapist>`);
  return `<therapists>${entries.join('')}</therapists>`;
}

// The therapists a session's list may name: a parent's children's therapists, the offices and the
// developer; a therapist only themselves and the offices.
async function visibleTherapists(person, facts) {
  const offices = (await facts.officeFiles()).map(f => Number(f.ID));
  if (person.kind === 'therapist') return new Set([person.id, ...offices]);
  const files = await facts.patientFiles(person.id);
  return new Set([...files.flatMap(namedTherapists), ...offices, DEVELOPER_ID]);
}

// The caller of a parent list or sign-in: null for a visitor code that is not valid today.
async function callerOf(params, visitorOf) {
  if (params.visitorCode !== undefined) {
    const visitor = typeof params.visitorCode === 'string' && params.visitorCode !== '' ? await visitorOf(params.visitorCode) : null;
    return visitor ? { visitor } : null;
  }
  return { username: typeof params.username === 'string' ? params.username : '', password: params.password };
}

// directory: directory_client.js; visitorOf(code) -> { username, parentID } or null.
function createDirectoryFunctions({ directory, facts, visitorOf, ParseError }) {
  const answered = text => {
    if (text === null) throw new ParseError(ParseError.SCRIPT_FAILED, UNREADABLE);
    return { text };
  };
  return {
    directoryParentList: async req => {
      const caller = await callerOf(req.params || {}, visitorOf);
      if (!caller || callerName(caller) === '') return { text: NO_PARENTS };
      return answered(parentListAnswer(await directory.parentList(), caller));
    },
    directoryTherapist: async req => {
      const { username, password } = req.params || {};
      if (typeof username !== 'string') return { text: NO_THERAPIST };
      return answered(therapistAnswer(await directory.therapist(username), { password }));
    },
    directoryTherapistList: async req => {
      if (!req.user) throw new ParseError(ParseError.SESSION_MISSING, 'sign in first: the therapist list needs a session');
      const person = senderOf(req.user);
      if (!person) throw new ParseError(ParseError.OPERATION_FORBIDDEN, 'this user is no parent or therapist');
      const answer = await directory.therapistList();
      return answered(therapistListAnswer(answer, await visibleTherapists(person, facts)));
    },
  };
}

module.exports = {
  createDirectoryFunctions, callerEntries, callerOf, parentListAnswer, therapistAnswer, therapistListAnswer,
  visibleTherapists, samePassword, DirectoryUnreadable, UNREADABLE,
};
