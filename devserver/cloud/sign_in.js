'use strict';
// The backend's half of signing in. The phone names the person it has just signed in on the login
// screen (user name and password, or a visitor code); the backend checks that against the same
// directory, over HTTP with its own key, and only then issues a session whose user carries the
// person's ids and belongs to the person's roles. Those ids and roles are what the access rules
// and the push function trust: a phone cannot set them (see access_triggers.js).

const crypto = require('crypto');
const { tagValue, tagNumber, signInFailed } = require('./directory_text');
const { callerEntries, callerOf, samePassword, UNREADABLE } = require('./directory_relay');

const SESSION_MS = 365 * 24 * 3600 * 1000;

class Unreadable extends Error {}

// The directory's texts keep XML's escapes; the user record holds the names themselves.
const unescaped = text =>
  text === undefined ? undefined : text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');

// The parent's full name, which the app never reads: by tagValue's rule "name>" would be found at
// the end of "<username>" first.
const fullName = piece => /<name>([^<]*)<\/name>/.exec(piece)?.[1];

async function read(request) {
  const answer = await request();
  if (signInFailed(answer)) throw new Unreadable(UNREADABLE);
  return answer.text;
}

// The parent the caller stands for in a parent list answer, or null.
function parentOf(text, caller) {
  const found = callerEntries(text, caller);
  const username = caller.visitor ? caller.visitor.username : caller.username;
  if (found.form === 'list') {
    const entry = found.entries.find(e => e.matches);
    const id = entry && tagNumber(entry.piece, 'parentid');
    if (!(id > 0)) return null;
    const name = unescaped(tagValue(entry.piece, 'username')) || username;
    return { kind: 'parent', id, username: name, name: unescaped(fullName(entry.piece)) || name };
  }
  if (found.form === 'account' && found.matches && Number(found.record.parentid) > 0) {
    return { kind: 'parent', id: Number(found.record.parentid), username, name: username };
  }
  return null;
}

// The directory's person for a sign-in's parameters, or null; throws Unreadable when the
// directory gives no usable answer.
async function directoryPerson(directory, params, visitorOf) {
  const caller = await callerOf(params, visitorOf);
  if (!caller) return null;
  if (!caller.visitor && (caller.username === '' || typeof caller.password !== 'string' || caller.password === '')) return null;
  const parent = parentOf(await read(directory.parentList), caller);
  if (parent || caller.visitor) return parent;
  const record = await read(() => directory.therapist(caller.username));
  const tid = tagNumber(record, 'tid');
  if (!samePassword(tagValue(record, 'passwd'), caller.password) || !(tid > 0)) return null;
  const firstName = unescaped(tagValue(record, 'firstName')) || '';
  return {
    kind: 'therapist',
    id: tid,
    username: unescaped(tagValue(record, 'username')) || caller.username,
    name: `${firstName} ${unescaped(tagValue(record, 'lastName')) || ''}`.trim(),
    firstName,
  };
}

function userFields(person) {
  return {
    parentID: person.kind === 'parent' ? person.id : 0,
    therapistID: person.kind === 'therapist' ? person.id : 0,
    signInName: person.username,
    name: person.name,
    firstName: person.firstName || '',
  };
}

// One backend user per person, found by a name made of the person's ids, readable and writable by
// itself only, and a new session for it. `request(method, route, body)` is a master-key request
// to this server. Answers the user's objectId and the session token.
async function issueSession(person, request) {
  const username = `${person.kind}${person.id}`;
  const find = async () =>
    (await request('GET', `users?where=${encodeURIComponent(JSON.stringify({ username }))}`)).results[0];
  let user = await find();
  if (!user) {
    // Nobody signs in with this password: the session below is the only way in.
    const password = crypto.randomBytes(24).toString('hex');
    try {
      user = await request('POST', 'users', { username, password, ...userFields(person) });
    } catch (err) {
      // Two phones of one person signing in at once: the other one created the user.
      user = await find();
      if (!user) throw err;
    }
  }
  const ownOnly = { [user.objectId]: { read: true, write: true } };
  await request('PUT', `users/${user.objectId}`, { ...userFields(person), ACL: ownOnly });
  const sessionToken = `r:${crypto.randomBytes(24).toString('hex')}`;
  await request('POST', 'classes/_Session', {
    sessionToken,
    user: { __type: 'Pointer', className: '_User', objectId: user.objectId },
    createdWith: { action: 'login', authProvider: 'directory' },
    restricted: false,
    expiresAt: { __type: 'Date', iso: new Date(Date.now() + SESSION_MS).toISOString() },
  });
  return { userId: user.objectId, sessionToken };
}

// The function's handler: { sessionToken } for a person the directory knows, else an error that
// tells nothing about which part was wrong. keepRoles(userId, person) puts the user into the
// person's roles (roles.js).
function createSignIn({ directory, visitorOf, request, keepRoles, ParseError }) {
  return async req => {
    let person;
    try {
      person = await directoryPerson(directory, req.params || {}, visitorOf);
    } catch (err) {
      if (err instanceof Unreadable) throw new ParseError(ParseError.SCRIPT_FAILED, UNREADABLE);
      throw err;
    }
    if (!person) throw new ParseError(ParseError.OBJECT_NOT_FOUND, 'Invalid username/password.');
    const { userId, sessionToken } = await issueSession(person, request);
    await keepRoles(userId, person);
    return { sessionToken };
  };
}

module.exports = { createSignIn, directoryPerson };
