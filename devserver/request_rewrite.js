'use strict';
// Express middleware in front of the Parse Server mount: turns array equalities in the app's
// queries and pushes into the containment form (see where_rewrite.js), and remembers what the
// client sent with a push so the kept push shows the request as the app made it.

const { rewriteWhere, scalarEqualityKeys } = require('./where_rewrite');

// Parse Server copies unknown top-level push body keys to the adapter untouched, also through
// its push queue, so the client's own request travels with the push under this key.
const CLIENT_PUSH_KEY = 'qmvClientPush';
const MAX_PUSH_BODY = 1024 * 1024;

function classForPath(rest) {
  const m = /^\/classes\/([^/?]+)$/.exec(rest);
  if (m) return decodeURIComponent(m[1]);
  if (rest === '/installations') return '_Installation';
  if (rest === '/users') return '_User';
  if (rest === '/roles') return '_Role';
  return null;
}

async function rewriteFor(schema, className, where) {
  const keys = scalarEqualityKeys(where);
  if (keys.size === 0) return { where, changed: false };
  const isArrayField = await schema.arrayFieldTest(className, keys);
  return rewriteWhere(where, isArrayField);
}

function readBody(req) {
  // The request log, when on, has read the stream already.
  if (req.rawBody) return Promise.resolve(req.rawBody.toString('utf8'));
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', chunk => {
      size += chunk.length;
      if (size > MAX_PUSH_BODY) {
        reject(Object.assign(new Error('push body too large'), { status: 413 }));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

function parseError(res, status, message) {
  res.status(status).json({ code: 107, error: message });
}

function createRequestRewrite({ mountPath, schema, log }) {
  const prefix = mountPath === '/' ? '' : mountPath;

  async function rewriteQueryString(req, className) {
    const q = req.url.indexOf('?');
    if (q < 0) return;
    const parts = req.url.slice(q + 1).split('&');
    let i = parts.findIndex(p => p.startsWith('where='));
    let where = {};
    if (i >= 0) {
      try {
        where = JSON.parse(decodeURIComponent(parts[i].slice(6).replace(/\+/g, ' ')));
      } catch {
        return; // Parse Server answers malformed queries itself
      }
    }
    let { where: next, changed } = await rewriteFor(schema, className, where);
    // On PostgreSQL a count without any condition is the planner's row estimate, which is 0
    // for a table never analysed; any condition makes it a real count(*).
    const counting = parts.some(p => p === 'count=1' || p === 'count=true');
    if (counting && next && typeof next === 'object' && Object.keys(next).length === 0) {
      next = { objectId: { $exists: true } };
      changed = true;
    }
    if (!changed) return;
    const part = 'where=' + encodeURIComponent(JSON.stringify(next));
    if (i < 0) i = parts.push(part) - 1;
    else parts[i] = part;
    req.url = req.url.slice(0, q + 1) + parts.join('&');
  }

  async function rewritePush(req, res) {
    const text = await readBody(req);
    let body;
    try {
      body = text === '' ? {} : JSON.parse(text);
    } catch {
      parseError(res, 400, 'invalid JSON');
      return false;
    }
    if (body && typeof body === 'object' && !Array.isArray(body)) {
      const client = {};
      if (body.where !== undefined) client.where = structuredClone(body.where);
      if (body.channels !== undefined) client.channels = structuredClone(body.channels);
      if (client.where === undefined && Array.isArray(body.channels)) {
        // What Parse Server itself makes of a channels push, for readers who only look at where.
        client.where = { channels: { $in: body.channels } };
      }
      if (body.data !== undefined) client.data = structuredClone(body.data);
      body[CLIENT_PUSH_KEY] = client;
      if (body.where && typeof body.where === 'object') {
        body.where = (await rewriteFor(schema, '_Installation', body.where)).where;
      }
    }
    // A consumed request counts as parsed for Parse Server's own body parsers.
    req.body = body;
    return true;
  }

  return async function requestRewrite(req, res, next) {
    try {
      if (!req.path.startsWith(prefix + '/')) return next();
      const rest = req.path.slice(prefix.length);
      // The app sends its client key under this name; Parse Server only reads X-Parse-Client-Key.
      if (req.headers['x-parse-rest-client-key'] && !req.headers['x-parse-client-key']) {
        req.headers['x-parse-client-key'] = req.headers['x-parse-rest-client-key'];
      }
      if (req.method === 'GET') {
        const className = classForPath(rest);
        if (className) await rewriteQueryString(req, className);
      } else if (req.method === 'POST' && rest === '/push') {
        if (!(await rewritePush(req, res))) return undefined;
      }
      return next();
    } catch (err) {
      log(`request rewrite failed: ${err.message}`);
      if (err.status === 413) return parseError(res, 413, err.message);
      return next();
    }
  };
}

module.exports = { createRequestRewrite, CLIENT_PUSH_KEY };
