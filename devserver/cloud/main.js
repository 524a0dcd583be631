'use strict';
// Cloud Code of the local backend.

const path = require('path');
const { readDirectory } = require('../directory');
const settings = require('../settings').load();
const { masterRequest } = require('./backend_calls');
const { createSignIn } = require('./sign_in');
const { createSendPush } = require('./push_rules');

// Functions the app's tests call to prove that cloud functions reach the server and back.
Parse.Cloud.define('hello', () => 'Hello from QMV devserver');

Parse.Cloud.define('echo', req => ({ echoed: req.params }));

// The ids and names a session's user carries are set by signIn alone: a phone that edits its own
// user record must not become somebody else.
const IDENTITY_FIELDS = ['parentID', 'therapistID', 'signInName', 'name', 'firstName'];
Parse.Cloud.beforeSave(Parse.User, request => {
  if (request.master) return;
  const changed = IDENTITY_FIELDS.filter(f => request.object.dirty(f));
  if (changed.length) throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, `${changed.join(', ')} cannot be set`);
});

function today() {
  const d = new Date();
  const two = n => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

async function visitorUsername(code) {
  const found = await new Parse.Query('VisitorCode')
    .equalTo('visitorCode', code)
    .greaterThanOrEqualTo('validDate', today())
    .first({ useMasterKey: true });
  return found ? found.get('username') : null;
}

Parse.Cloud.define(
  'signIn',
  createSignIn({
    // The practice the directory serves: the demo one, or a load run's generated one.
    readDirectory: () => readDirectory(path.join(settings.seedDir, 'directory.json')),
    visitorUsername,
    request: masterRequest,
    ParseError: Parse.Error,
  }),
);

const facts = {
  therapistFile: async tid => {
    const found = await new Parse.Query('TherapistFile').equalTo('ID', tid).first({ useMasterKey: true });
    return found ? found.toJSON() : null;
  },
  patientFiles: async parentId =>
    (await new Parse.Query('PatientFile').equalTo('parentID', parentId).limit(1000).find({ useMasterKey: true })).map(f =>
      f.toJSON(),
    ),
};

Parse.Cloud.define(
  'sendPush',
  createSendPush({ facts, send: body => masterRequest('POST', 'push', body), ParseError: Parse.Error }),
);
