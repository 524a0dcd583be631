'use strict';
// Cloud Code's own requests to this Parse Server, over its REST API with the devserver's master
// key: the same road (and the same array-equality rewrite and kept pushes) as a client's request.

const settings = require('../settings').load();

async function masterRequest(method, route, body) {
  // Parse.serverURL is this process's own Parse Server, whichever port it serves.
  const res = await fetch(`${Parse.serverURL}/${route}`, {
    method,
    headers: {
      'X-Parse-Application-Id': settings.appId,
      'X-Parse-Master-Key': settings.masterKey,
      'Content-Type': 'application/json',
    },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(10000),
  });
  const answer = await res.json().catch(() => ({}));
  // The route only: a body may hold a password or a session token.
  if (!res.ok) throw new Error(`${method} ${route} answered HTTP ${res.status}: ${answer.error || ''}`);
  return answer;
}

module.exports = { masterRequest };
