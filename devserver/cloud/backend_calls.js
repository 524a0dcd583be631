'use strict';
// Master-key requests to a Parse Server over its REST API: Cloud Code's own to this process (the
// same road, with the same array-equality rewrite and kept pushes, as a client's request), and
// the project's commands' to the backend their settings name.

const settings = require('../settings').load();

// (method, route, body) -> the decoded answer, for the Parse Server at `serverURL`.
function masterRequestTo(serverURL, { timeoutMs = 10000 } = {}) {
  return async (method, route, body) => {
    const res = await fetch(`${serverURL}/${route}`, {
      method,
      headers: {
        'X-Parse-Application-Id': settings.appId,
        'X-Parse-Master-Key': settings.masterKey,
        'Content-Type': 'application/json',
      },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const answer = await res.json().catch(() => ({}));
    // The route only: a body may hold a password or a session token.
    if (!res.ok) throw new Error(`${method} ${route} answered HTTP ${res.status}: ${answer.error || ''}`);
    return answer;
  };
}

// Parse.serverURL is this process's own Parse Server, whichever port it serves.
const masterRequest = (method, route, body) => masterRequestTo(Parse.serverURL)(method, route, body);

module.exports = { masterRequest, masterRequestTo };
