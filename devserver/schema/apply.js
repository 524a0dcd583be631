'use strict';
// Applies schema/definitions.js to a running backend through its schemas API, with the master key
// of the settings file (QMV_SETTINGS): classes and fields that are missing, indexes that are
// missing or changed, and every class's permissions. A field whose type differs is reported and
// left alone, as are fields and indexes the definitions do not name.
//
// node schema/apply.js

const { definitions } = require('./definitions');
const { masterRequestTo } = require('../cloud/backend_calls');

// Parse Server keeps an index's definition as PostgreSQL jsonb, which does not keep the order of
// its columns: an index is compared by its columns as a set, as Parse Server's own start does.
// The index itself is created with the columns in the order of the definitions.
const sameIndex = (a, b) => {
  const sorted = index => JSON.stringify(Object.entries(index || {}).sort(([x], [y]) => (x < y ? -1 : 1)));
  return sorted(a) === sorted(b);
};

// The requests that bring `remote` (GET schemas' results) to the definitions, in order, and the
// differences left for a person to decide.
function schemaChanges(local, remote) {
  const requests = [];
  const warnings = [];
  for (const want of local) {
    const have = remote.find(s => s.className === want.className);
    const route = `schemas/${want.className}`;
    const clp = want.classLevelPermissions;
    if (!have) {
      requests.push({ method: 'POST', route, body: { className: want.className, fields: want.fields || {}, indexes: want.indexes, classLevelPermissions: clp } });
      continue;
    }
    const fields = {};
    for (const [name, field] of Object.entries(want.fields || {})) {
      const existing = have.fields[name];
      if (!existing) fields[name] = field;
      else if (existing.type !== field.type) warnings.push(`${want.className}.${name} is ${existing.type} here, ${field.type} in the definitions`);
    }
    const added = {};
    const dropped = {};
    for (const [name, index] of Object.entries(want.indexes || {})) {
      const existing = (have.indexes || {})[name];
      if (existing && !sameIndex(existing, index)) dropped[name] = { __op: 'Delete' };
      if (!existing || !sameIndex(existing, index)) added[name] = index;
    }
    if (Object.keys(dropped).length) requests.push({ method: 'PUT', route, body: { className: want.className, indexes: dropped } });
    requests.push({ method: 'PUT', route, body: { className: want.className, fields, indexes: added, classLevelPermissions: clp } });
  }
  return { requests, warnings };
}

async function main() {
  const settings = require('../settings').load();
  const call = masterRequestTo(settings.serverURL, { timeoutMs: 60000 });
  const { results } = await call('GET', 'schemas');
  const { requests, warnings } = schemaChanges(definitions, results);
  for (const r of requests) {
    await call(r.method, r.route, r.body);
    const what = [
      r.method === 'POST' ? 'created' : null,
      Object.keys(r.body.fields || {}).length && r.method === 'PUT' ? `fields ${Object.keys(r.body.fields).join(', ')}` : null,
      Object.keys(r.body.indexes || {}).length ? `indexes ${Object.keys(r.body.indexes).join(', ')}` : null,
    ].filter(Boolean);
    if (what.length) console.log(`${r.body.className}: ${what.join('; ')}`);
  }
  for (const w of warnings) console.warn(`apply-schema: ${w}`);
  console.log(`apply-schema: ${definitions.length} classes applied to ${settings.serverURL}`);
}

if (require.main === module) {
  main().catch(err => {
    console.error(`apply-schema failed: ${err.message}`);
    process.exit(1);
  });
}

module.exports = { schemaChanges };
