'use strict';
// The backend's requests one line each, when QMV_REQUEST_LOG names a file: method, path, the query
// with its JSON parameters in canonical form, and the canonical body. Two runs of the same tests
// can then be compared line by line (tools/compare_requests). Secrets never reach the file: the
// values of password, token and key fields are written as <secret>.

const fs = require('fs');
const crypto = require('crypto');

const SECRET_KEY = /pass|token|secret|key/i;
const MAX_BODY = 64 * 1024 * 1024;

// JSON with the keys of every object sorted and every secret replaced.
function canonical(value, key = '') {
  if (SECRET_KEY.test(key) && (typeof value === 'string' || typeof value === 'number')) return '<secret>';
  if (Array.isArray(value)) return value.map(v => canonical(v));
  if (value && typeof value === 'object') {
    const out = {};
    for (const k of Object.keys(value).sort()) out[k] = canonical(value[k], k);
    return out;
  }
  return value;
}

function queryText(search) {
  if (search === '') return '';
  const params = new URLSearchParams(search);
  const parts = [];
  for (const [k, v] of [...params.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
    let shown = SECRET_KEY.test(k) ? '<secret>' : v;
    if (shown === v && /^[[{]/.test(v)) {
      try {
        shown = JSON.stringify(canonical(JSON.parse(v)));
      } catch {
        // not JSON: kept as sent
      }
    }
    parts.push(`${k}=${shown}`);
  }
  return '?' + parts.join('&');
}

function bodyText(buffer, isFile) {
  if (buffer.length === 0) return '';
  if (!isFile) {
    try {
      return JSON.stringify(canonical(JSON.parse(buffer.toString('utf8'))));
    } catch {
      // not JSON: shown as bytes below
    }
  }
  return `<${buffer.length} bytes sha256:${crypto.createHash('sha256').update(buffer).digest('hex').slice(0, 16)}>`;
}

function readAll(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', chunk => {
      size += chunk.length;
      if (size > MAX_BODY) {
        reject(new Error('request body too large to log'));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

// Express middleware in front of everything else. It reads a request's body itself, so it hands
// it on parsed, as Parse Server's own body parsers would (a file upload as bytes), and keeps the
// bytes as req.rawBody for later readers of the stream.
function createRequestLog(file, { mountPath }) {
  const prefix = mountPath === '/' ? '' : mountPath;
  const out = fs.createWriteStream(file, { flags: 'a' });
  return async function requestLog(req, res, next) {
    if (!req.path.startsWith(prefix + '/') || req.path === prefix + '/health') return next();
    const isFile = req.path.startsWith(prefix + '/files/');
    let body = Buffer.alloc(0);
    try {
      body = await readAll(req);
    } catch (err) {
      return next(err);
    }
    req.rawBody = body;
    if (body.length > 0) {
      if (isFile) req.body = body;
      else {
        try {
          req.body = JSON.parse(body.toString('utf8'));
        } catch {
          req.body = {};
        }
      }
    }
    const q = req.originalUrl.indexOf('?');
    const search = q < 0 ? '' : req.originalUrl.slice(q + 1);
    const line = `${req.method} ${req.path.slice(prefix.length)}${queryText(search)} ${bodyText(body, isFile)}`.trimEnd();
    out.write(line + '\n');
    return next();
  };
}

module.exports = { createRequestLog, canonical, queryText };
