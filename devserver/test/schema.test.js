'use strict';
// The schema the backend runs with: it holds every field the demo practice is seeded with, with
// the seed's types, and apply-schema brings another backend to it without touching what it lacks.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { definitions } = require('../schema/definitions');
const { schemaChanges } = require('../schema/apply');

const seedDir = path.join(__dirname, '..', 'seed');
const typeOf = value => {
  if (Array.isArray(value)) return 'Array';
  if (value && typeof value === 'object') {
    if (value.__at) return 'Date';
    if (value.__file) return 'File';
    if (value.__op) return null;
    return 'String'; // the seed's day, date-time, file address and id texts
  }
  return { number: 'Number', string: 'String', boolean: 'Boolean' }[typeof value];
};

test('every field of the seed is in the schema with its type', () => {
  for (const file of fs.readdirSync(seedDir).filter(f => /^\d+-.*\.json$/.test(f))) {
    const { className, defaults = {}, objects } = JSON.parse(fs.readFileSync(path.join(seedDir, file), 'utf8'));
    const fields = definitions.find(d => d.className === className).fields;
    for (const object of objects) {
      for (const [name, value] of Object.entries({ ...defaults, ...object })) {
        // The seed's own bookkeeping, not part of the practice's data.
        if (name === 'seedKey' || name === '_ref' || typeOf(value) === null) continue;
        assert.equal(fields[name] && fields[name].type, typeOf(value), `${file}: ${className}.${name}`);
      }
    }
  }
});

test('apply-schema creates what is missing and changes only what differs', () => {
  const local = [
    { className: 'Message', fields: { text: { type: 'String' }, read: { type: 'Boolean' } }, indexes: { unread: { read: 1, MDate: 1 }, by_text: { text: 1 } }, classLevelPermissions: { find: {} } },
    { className: 'VisitorCode', fields: { visitorCode: { type: 'String' } }, classLevelPermissions: { find: {} } },
  ];
  const remote = [
    { className: 'Message', fields: { text: { type: 'Number' }, extra: { type: 'String' } }, indexes: { unread: { read: 1 }, by_text: { text: 1 }, own: { extra: 1 } } },
  ];
  const { requests, warnings } = schemaChanges(local, remote);
  assert.deepEqual(requests, [
    { method: 'PUT', route: 'schemas/Message', body: { className: 'Message', indexes: { unread: { __op: 'Delete' } } } },
    { method: 'PUT', route: 'schemas/Message', body: { className: 'Message', fields: { read: { type: 'Boolean' } }, indexes: { unread: { read: 1, MDate: 1 } }, classLevelPermissions: { find: {} } } },
    { method: 'POST', route: 'schemas/VisitorCode', body: { className: 'VisitorCode', fields: { visitorCode: { type: 'String' } }, indexes: undefined, classLevelPermissions: { find: {} } } },
  ]);
  assert.deepEqual(warnings, ['Message.text is Number here, String in the definitions']);
});
