'use strict';
// The practice directory web API the app signs in with: read-only answers built from
// seed/directory.json, which is read at each request so an edited file counts at once.

const fs = require('fs');
const path = require('path');
const express = require('express');
const answers = require('./directory_answers');
const { sameKey } = require('./same_key');

const DEFAULT_FILE = path.join(__dirname, 'seed', 'directory.json');

// Typed names may arrive in another letter case or with ñ as n plus a combining tilde.
function nameKey(text) {
  return String(text).normalize('NFC').toLowerCase();
}

function readDirectory(file = DEFAULT_FILE) {
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

function createDirectory({ basePath, apiKey, file = DEFAULT_FILE }) {
  const read = () => readDirectory(file);
  // What the parent list request answers instead of the list, so that the account record form
  // and failure texts can be tried (the parent list request carries no user name).
  let parentListOverride = null;

  const app = express();
  app.disable('x-powered-by');
  app.disable('etag');
  const send = (res, status, type, body) => res.status(status).type(type).send(body);
  const xml = (res, body) => send(res, 200, 'text/xml; charset=utf-8', body);

  app.get(`${basePath}health`, (req, res) => res.json({ status: 'ok' }));

  const api = express.Router();
  api.use((req, res, next) => {
    if (sameKey(req.query.apiKey, apiKey)) return next();
    return send(res, 403, 'text/plain; charset=utf-8', 'Access denied: missing or wrong apiKey');
  });

  api.get('/webapi/parents/patientdetails', (req, res) => {
    const directory = read();
    if (!parentListOverride) return xml(res, answers.parentList(directory));
    if (parentListOverride.text !== undefined) {
      return send(res, 200, 'text/plain; charset=utf-8', parentListOverride.text);
    }
    const parent = directory.parents.find(p => nameKey(p.username) === nameKey(parentListOverride.account));
    return send(res, 200, 'application/json; charset=utf-8', parent ? answers.accountRecord(parent) : '{}');
  });

  api.get('/webapi/therapists/username/:username', (req, res) => {
    const wanted = nameKey(req.params.username);
    const therapist = read().therapists.find(t => nameKey(t.username) === wanted);
    // An empty record, not an error text: the app then reports wrong credentials.
    xml(res, therapist ? answers.therapistRecord(therapist) : '<therapist></therapist>');
  });

  api.get('/webapi/therapists', (req, res) => xml(res, answers.therapistList(read())));

  api.put('/control/parent-list', express.json(), (req, res) => {
    const body = req.body || {};
    if (typeof body.text === 'string') parentListOverride = { text: body.text };
    else if (typeof body.account === 'string') parentListOverride = { account: body.account };
    else return res.status(400).json({ error: 'expected {"account": username} or {"text": answer}' });
    return res.json({ parentList: parentListOverride });
  });

  api.delete('/control/parent-list', (req, res) => {
    parentListOverride = null;
    res.json({ parentList: 'list' });
  });

  app.use(basePath.replace(/\/$/, '') || '/', api);
  app.use((req, res) => send(res, 404, 'text/plain; charset=utf-8', '404 Not Found'));
  // A malformed percent-encoding, for one; the text counts as a failure answer in the app.
  app.use((err, req, res, next) => {
    void next;
    send(res, err.status || 500, 'text/plain; charset=utf-8', `Request failed: ${err.status || 500}`);
  });
  return app;
}

module.exports = { createDirectory, readDirectory, nameKey };
