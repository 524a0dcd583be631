'use strict';
// The request log's lines: canonical (sorted keys, JSON parameters parsed) so two runs compare,
// and never a secret.

const test = require('node:test');
const assert = require('node:assert');
const { canonical, queryText } = require('../request_log');

test('a body is written with sorted keys and its secrets replaced, at any depth', () => {
  const body = {
    username: 'ana.pena',
    password: 'demo1234',
    requests: [{ body: { sessionToken: 'r:abc', text: 'hi', deviceToken: 'ios-1' } }],
    masterKey: 'k',
  };
  assert.strictEqual(
    JSON.stringify(canonical(body)),
    '{"masterKey":"<secret>","password":"<secret>","requests":[{"body":{"deviceToken":"<secret>",' +
      '"sessionToken":"<secret>","text":"hi"}}],"username":"ana.pena"}',
  );
});

test('a query is written with sorted parameters, JSON ones canonical, secrets replaced', () => {
  const search = new URLSearchParams({
    where: '{"read":false,"MDate":{"$gte":"2027-01-01"}}',
    limit: '100',
    password: 'demo1234',
    username: 'ana.pena',
  }).toString();
  assert.strictEqual(
    queryText(search),
    '?limit=100&password=<secret>&username=ana.pena&where={"MDate":{"$gte":"2027-01-01"},"read":false}',
  );
  assert.strictEqual(queryText(''), '');
  assert.strictEqual(queryText('where=%7Bnot%20json'), '?where={not json');
});
