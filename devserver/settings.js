'use strict';
// The app and the devserver must agree on ports and keys, so both read the same settings file
// and nothing here carries a default for a key.

const fs = require('fs');
const path = require('path');

const repoRoot = path.resolve(__dirname, '..');

function resolveFromRepo(p) {
  return path.isAbsolute(p) ? p : path.resolve(repoRoot, p);
}

function need(value, name, file) {
  if (value === undefined || value === null || value === '') {
    throw new Error(`${file}: missing "${name}"`);
  }
  return value;
}

function load() {
  const file = resolveFromRepo(process.env.QMV_SETTINGS || 'config/local.json');
  const raw = JSON.parse(fs.readFileSync(file, 'utf8'));
  const backend = raw.backend || {};
  const push = raw.push || {};
  const directory = raw.directory || {};
  const devserver = raw.devserver || {};

  const backendUrl = new URL(need(backend.url, 'backend.url', file));
  const gatewayUrl = new URL(need(push.gatewayUrl, 'push.gatewayUrl', file));
  const directoryUrl = new URL(need(directory.url, 'directory.url', file));
  // Where this devserver serves its demo directory: where the backend reads it, unless a test
  // puts a directory of its own in between (devserver.directoryServedAt).
  const servedUrl = devserver.directoryServedAt ? new URL(devserver.directoryServedAt) : directoryUrl;
  // Parse Server wants its serverURL without the trailing slash the app uses as a base.
  const mountPath = backendUrl.pathname.replace(/\/+$/, '') || '/';
  const serverURL = backendUrl.origin + (mountPath === '/' ? '' : mountPath);

  const stateDir = resolveFromRepo(process.env.QMV_STATE_DIR || '.state/devserver');
  // A load run seeds its own generated practice instead of the demo one.
  const seedDir = resolveFromRepo(process.env.QMV_SEED_DIR || 'devserver/seed');

  return {
    file,
    repoRoot,
    stateDir,
    seedDir,
    appId: need(backend.applicationId, 'backend.applicationId', file),
    restAPIKey: need(backend.restApiKey, 'backend.restApiKey', file),
    // The devserver's own key: the app's settings may leave theirs empty and push through the
    // signed-in sender's session instead.
    masterKey: need(devserver.masterKey, 'devserver.masterKey', file),
    clientKey: need(backend.restClientKey, 'backend.restClientKey', file),
    backendUrl: backendUrl.href,
    serverURL,
    mountPath,
    backendHost: backendUrl.hostname,
    backendPort: Number(backendUrl.port || 80),
    gatewayUrl: gatewayUrl.href,
    gatewayHost: gatewayUrl.hostname,
    gatewayPort: Number(gatewayUrl.port || 80),
    directoryUrl: directoryUrl.href,
    directoryServedUrl: servedUrl.href,
    directoryHost: servedUrl.hostname,
    directoryPort: Number(servedUrl.port || 80),
    // Requests append "webapi/..." to the directory URL, so the service lives below its path.
    directoryPath: servedUrl.pathname.endsWith('/') ? servedUrl.pathname : `${servedUrl.pathname}/`,
    directoryApiKey: need(directory.apiKey, 'directory.apiKey', file),
    databasePort: Number(need(devserver.databasePort, 'devserver.databasePort', file)),
  };
}

module.exports = { load, repoRoot };

// ctl sources this output, so only values without secrets are printed and all are shell-quoted.
if (require.main === module) {
  const s = load();
  const q = v => `'${String(v).replace(/'/g, `'\\''`)}'`;
  const out = {
    SETTINGS_FILE: s.file,
    STATE_DIR: s.stateDir,
    BACKEND_URL: s.backendUrl,
    BACKEND_HOST: s.backendHost,
    BACKEND_PORT: s.backendPort,
    GATEWAY_URL: s.gatewayUrl,
    GATEWAY_PORT: s.gatewayPort,
    DIRECTORY_URL: s.directoryServedUrl,
    DB_PORT: s.databasePort,
  };
  for (const [k, v] of Object.entries(out)) process.stdout.write(`${k}=${q(v)}\n`);
}
