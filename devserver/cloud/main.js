'use strict';
// Cloud Code of the local backend.

const settings = require('../settings').load();
const { masterRequest } = require('./backend_calls');
const { createSignIn } = require('./sign_in');
const { createSendPush } = require('./push_rules');
const { createRefreshOtherDevices } = require('./other_devices');
const { createFacts } = require('./facts');
const { createRoles } = require('./roles');
const { createDirectoryClient } = require('./directory_client');
const { createDirectoryFunctions } = require('./directory_relay');
const { registerAccessTriggers } = require('./access_triggers');
const { createMigrateAcl } = require('./migrate_acl');

// Functions the app's tests call to prove that cloud functions reach the server and back.
Parse.Cloud.define('hello', () => 'Hello from QMV devserver');

Parse.Cloud.define('echo', req => ({ echoed: req.params }));

const facts = createFacts(Parse);
const keepRoles = createRoles(Parse, facts);
// The practice the directory serves, with the backend's key: the demo one, a load run's, a real one.
const directory = createDirectoryClient({ url: settings.directoryUrl, apiKey: settings.directoryApiKey });

registerAccessTriggers(Parse, facts);

function today() {
  const d = new Date();
  const two = n => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

// The parent a visitor code valid today stands for, or null.
async function visitorOf(code) {
  const found = await new Parse.Query('VisitorCode')
    .equalTo('visitorCode', code)
    .greaterThanOrEqualTo('validDate', today())
    .first({ useMasterKey: true });
  return found && found.get('username') ? { username: found.get('username'), parentID: found.get('parentID') } : null;
}

Parse.Cloud.define('signIn', createSignIn({ directory, visitorOf, request: masterRequest, keepRoles, ParseError: Parse.Error }));

const relay = createDirectoryFunctions({ directory, facts, visitorOf, ParseError: Parse.Error });
for (const [name, handler] of Object.entries(relay)) Parse.Cloud.define(name, handler);

Parse.Cloud.define(
  'sendPush',
  createSendPush({ facts, send: body => masterRequest('POST', 'push', body), ParseError: Parse.Error }),
);

// An installation takes pushes only with a device token (Parse Server's own rule for a push).
const othersExist = async (channel, installationId) =>
  Boolean(
    await new Parse.Query(Parse.Installation)
      .containsAll('channels', [channel])
      .notEqualTo('installationId', installationId)
      .exists('deviceToken')
      .first({ useMasterKey: true }),
  );
Parse.Cloud.define(
  'refreshOtherDevices',
  createRefreshOtherDevices({ othersExist, send: body => masterRequest('POST', 'push', body), ParseError: Parse.Error }),
);

Parse.Cloud.define('migrateAcl', createMigrateAcl(Parse, () => createFacts(Parse), keepRoles), { requireMaster: true });
