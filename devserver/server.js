'use strict';
// The local backend process: Parse Server behind the app's REST base URL, the push gateway and
// the practice directory. Started and stopped by ./ctl, which also owns PostgreSQL.

const fs = require('fs');
const path = require('path');
const express = require('express');
const { ParseServer } = require('parse-server');
const FSFilesAdapter = require('@parse/fs-files-adapter');

const settings = require('./settings').load();
const { createSchemaCache } = require('./schema_cache');
const { createRequestRewrite } = require('./request_rewrite');
const { createRequestLog } = require('./request_log');
const { keepMatchedParams } = require('./router_params');
const { createKeptPushes } = require('./kept_pushes');
const { KeepingPushAdapter, handOver, forwardTo } = require('./push_adapter');
const { createGateway } = require('./gateway');
const { createDevices } = require('./devices');
const { createDirectory } = require('./directory');
const { definitions } = require('./schema/definitions');

// Keys never reach this log: only our own short messages and Parse Server warnings go here.
function log(message) {
  process.stderr.write(`${new Date().toISOString()} ${message}\n`);
}

function listen(app, host, port, name) {
  return new Promise((resolve, reject) => {
    const server = app.listen(port, host);
    server.once('listening', () => resolve(server));
    server.once('error', err => reject(new Error(`${name} cannot listen on ${host}:${port}: ${err.message}`)));
  });
}

// Parse Server with the request rewrite in front, listening on the port. serverURL is this
// process's own address: cloud code and the schema lookups call back into it.
async function startBackend(port, pushAdapter) {
  const serverURL = `http://${settings.backendHost}:${port}${settings.mountPath === '/' ? '' : settings.mountPath}`;
  const parse = new ParseServer({
    appId: settings.appId,
    masterKey: settings.masterKey,
    restAPIKey: settings.restAPIKey,
    clientKey: settings.clientKey,
    serverURL,
    databaseURI: `postgres://postgres@127.0.0.1:${settings.databasePort}/qmv`,
    masterKeyIps: ['127.0.0.1', '::1'],
    cloud: path.join(__dirname, 'cloud', 'main.js'),
    filesAdapter: new FSFilesAdapter(),
    fileUpload: { enableForPublic: false, enableForAnonymousUser: false, enableForAuthenticatedUser: true },
    allowClientClassCreation: false,
    // The project's classes, their indexes and permissions, applied at every start. The schemas
    // API stays open to the master key, so `ctl apply-schema` can be tried against this server;
    // indexes a practice added by hand are kept.
    schema: { definitions, lockSchemas: false, strict: false, keepUnknownIndexes: true },
    allowHeaders: ['X-Parse-REST-Client-Key'],
    push: { adapter: pushAdapter },
    logsFolder: path.join(settings.stateDir, 'logs'),
    logLevel: 'warn',
    // A session's roles, read for every request it makes, change only at a sign-in.
    cacheTTL: 60000,
    // Parse Server logs a failed function's or trigger's input, which for signIn or a user record
    // holds a password: those lines stay below the logged level. The caller hears what failed.
    logLevels: { cloudFunctionError: 'verbose', triggerBeforeError: 'verbose' },
    verbose: false,
  });
  await parse.start();

  const schema = createSchemaCache({ serverURL, appId: settings.appId, masterKey: settings.masterKey, log });
  const app = express();
  app.disable('x-powered-by');
  if (process.env.QMV_REQUEST_LOG) app.use(createRequestLog(process.env.QMV_REQUEST_LOG, { mountPath: settings.mountPath }));
  app.use(createRequestRewrite({ mountPath: settings.mountPath, schema, log }));
  app.use(settings.mountPath, parse.app);
  return { parse, server: await listen(app, settings.backendHost, port, 'backend') };
}

// `--parse-only PORT`: one more Parse Server on the same database and files, for a backend of
// several processes; its pushes go to the gateway of the process that ctl start started.
function parseOnlyPort() {
  const i = process.argv.indexOf('--parse-only');
  if (i < 0) return null;
  const port = Number(process.argv[i + 1]);
  if (!Number.isInteger(port) || port <= 0 || port > 65535) throw new Error('--parse-only needs a port');
  return port;
}

async function main() {
  const stateDir = settings.stateDir;
  fs.mkdirSync(path.join(stateDir, 'logs'), { recursive: true });
  // The files adapter stores below the working directory, which puts uploads into the state folder.
  process.chdir(stateDir);

  keepMatchedParams();
  let parse;
  let servers;
  const extraPort = parseOnlyPort();
  if (extraPort !== null) {
    const backend = await startBackend(extraPort, new KeepingPushAdapter(forwardTo(settings.gatewayUrl, settings.masterKey)));
    parse = backend.parse;
    servers = [backend.server];
    log(`parse server up on port ${extraPort}, pushes handed to ${settings.gatewayUrl}`);
  } else {
    const kept = createKeptPushes(path.join(stateDir, 'pushes.jsonl'));
    const devices = createDevices({ file: path.join(stateDir, 'devices.json') });
    const backend = await startBackend(settings.backendPort, new KeepingPushAdapter(push => handOver(push, kept, devices)));
    parse = backend.parse;
    servers = [
      backend.server,
      await listen(createGateway(kept, devices, { masterKey: settings.masterKey }), settings.gatewayHost, settings.gatewayPort, 'push gateway'),
      await listen(
        createDirectory({
          basePath: settings.directoryPath,
          apiKey: settings.directoryApiKey,
          file: path.join(settings.seedDir, 'directory.json'),
        }),
        settings.directoryHost,
        settings.directoryPort,
        'directory',
      ),
    ];
    log(`devserver up: backend ${settings.backendUrl}, push gateway ${settings.gatewayUrl}, directory ${settings.directoryUrl}`);
  }

  let stopping = false;
  const stop = async signal => {
    if (stopping) return;
    stopping = true;
    log(`stopping on ${signal}`);
    for (const s of servers) {
      s.close();
      s.closeAllConnections();
    }
    try {
      await parse.handleShutdown();
    } catch (err) {
      log(`shutdown: ${err.message}`);
    }
    process.exit(0);
  };
  process.on('SIGTERM', () => stop('SIGTERM'));
  process.on('SIGINT', () => stop('SIGINT'));
}

main().catch(err => {
  log(`devserver failed to start: ${err && err.message ? err.message : err}`);
  process.exit(1);
});
