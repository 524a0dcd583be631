'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const PromiseRouter = require('parse-server/lib/PromiseRouter').default;
const { keepMatchedParams } = require('../router_params');

test('a batch request is routed to its handler with the params of its path', async () => {
  keepMatchedParams();
  keepMatchedParams(); // a second call changes nothing
  const router = new PromiseRouter();
  router.route('PUT', '/classes/:className/:objectId', req =>
    Promise.resolve({ response: { params: req.params, body: req.body } }));
  const answer = await router.tryRouteRequest('PUT', '/classes/Message/m1', { body: { read: true } });
  assert.deepEqual({ ...answer.response.params }, { className: 'Message', objectId: 'm1' });
  assert.deepEqual(answer.response.body, { read: true });
  assert.throws(() => router.tryRouteRequest('GET', '/classes/Message/m1', {}), /cannot route/);
});
