'use strict';
// The backend's half of signing in. The phone names the person it has just signed in on the login
// screen (user name and password, or a visitor code); the backend checks that against the same
// directory and visitor codes and only then issues a session whose user carries the person's ids.
// Those ids are what the push function trusts: a phone cannot set them (see main.js).

const crypto = require('crypto');
const { nameKey } = require('../directory');

const SESSION_MS = 365 * 24 * 3600 * 1000;

// A parent signs in with the parent's password or with the one an entry of a child still holds.
function parentPasswords(parent) {
  return [parent.password, ...parent.children.map(c => c.password)].filter(p => typeof p === 'string');
}

function asParent(parent) {
  return { kind: 'parent', id: parent.parentid, username: parent.username, name: parent.name };
}

// The directory's person for a user name and password, or null.
function directoryPerson(directory, { username, password }) {
  if (typeof username !== 'string' || typeof password !== 'string' || password === '') return null;
  const key = nameKey(username);
  const parent = directory.parents.find(p => nameKey(p.username) === key);
  if (parent && parentPasswords(parent).includes(password)) return asParent(parent);
  const therapist = directory.therapists.find(t => nameKey(t.username) === key);
  if (therapist && therapist.password === password) {
    return {
      kind: 'therapist',
      id: therapist.tid,
      username: therapist.username,
      name: `${therapist.firstName} ${therapist.lastName}`,
      firstName: therapist.firstName,
    };
  }
  return null;
}

// The parent a visitor code stands for, or null; `visitorUsername(code)` finds the code's parent
// among the codes still valid today.
async function visitorPerson(directory, code, visitorUsername) {
  if (typeof code !== 'string' || code === '') return null;
  const username = await visitorUsername(code);
  if (!username) return null;
  const parent = directory.parents.find(p => nameKey(p.username) === nameKey(username));
  return parent ? asParent(parent) : null;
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

// One backend user per person, found by a name made of the person's ids, and a new session for it.
// `request(method, route, body)` is a master-key request to this server.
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
  } else {
    await request('PUT', `users/${user.objectId}`, userFields(person));
  }
  const sessionToken = `r:${crypto.randomBytes(24).toString('hex')}`;
  await request('POST', 'classes/_Session', {
    sessionToken,
    user: { __type: 'Pointer', className: '_User', objectId: user.objectId },
    createdWith: { action: 'login', authProvider: 'directory' },
    restricted: false,
    expiresAt: { __type: 'Date', iso: new Date(Date.now() + SESSION_MS).toISOString() },
  });
  return sessionToken;
}

// The function's handler: { sessionToken } for a person the directory knows, else an error that
// tells nothing about which part was wrong.
function createSignIn({ readDirectory, visitorUsername, request, ParseError }) {
  return async req => {
    const params = req.params || {};
    const directory = readDirectory();
    const person =
      params.visitorCode !== undefined
        ? await visitorPerson(directory, params.visitorCode, visitorUsername)
        : directoryPerson(directory, params);
    if (!person) throw new ParseError(ParseError.OBJECT_NOT_FOUND, 'Invalid username/password.');
    return { sessionToken: await issueSession(person, request) };
  };
}

module.exports = { createSignIn, directoryPerson };
