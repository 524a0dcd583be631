'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { rewriteWhere, scalarEqualityKeys } = require('../where_rewrite');

const arrays = new Set(['channels', 'tags']);
const isArray = f => arrays.has(f);

test('scalar equality on an array field becomes containment, others stay', () => {
  const input = { channels: 'parent12', name: 'x', n: 3, tags: true };
  const { where, changed } = rewriteWhere(input, isArray);
  assert.equal(changed, true);
  assert.deepEqual(where, { channels: { $all: ['parent12'] }, name: 'x', n: 3, tags: { $all: [true] } });
  assert.deepEqual(input.channels, 'parent12', 'input must not be modified');
});

test('operators, objects, arrays and null on array fields are left alone', () => {
  const input = {
    channels: { $in: ['a'] },
    tags: ['exact'],
    other: null,
    $relatedTo: { key: 'channels' },
    ptr: { __type: 'Pointer', className: 'C', objectId: 'x' },
  };
  const { where, changed } = rewriteWhere(input, f => true);
  assert.equal(changed, false);
  assert.deepEqual(where, input);
});

test('$or, $and and $nor are rewritten recursively', () => {
  const input = { $or: [{ channels: 'a' }, { $and: [{ tags: 'b' }, { day: { $gte: '2026-01-01' } }] }], $nor: [{ channels: 'c' }] };
  const { where, changed } = rewriteWhere(input, isArray);
  assert.equal(changed, true);
  assert.deepEqual(where, {
    $or: [{ channels: { $all: ['a'] } }, { $and: [{ tags: { $all: ['b'] } }, { day: { $gte: '2026-01-01' } }] }],
    $nor: [{ channels: { $all: ['c'] } }],
  });
});

test('scalarEqualityKeys finds nested equality keys only', () => {
  const keys = scalarEqualityKeys({ a: 1, b: { $ne: 2 }, $or: [{ c: 'x' }, { $and: [{ d: false }] }] });
  assert.deepEqual([...keys].sort(), ['a', 'c', 'd']);
});
