'use strict';
// Knows which fields of which class are Array-typed, so the where rewrite follows the real
// schema instead of a list of names. Asks Parse Server's own schema endpoint; asks again only
// when a query names a field it has not seen (the app may just have created it) or the copy is old.

const MAX_AGE_MS = 5000;

// Parse Server creates this column itself; pushes by channel must work before any schema answer.
const BUILT_IN = { _Installation: { channels: 'Array' } };

function createSchemaCache({ serverURL, appId, masterKey, log }) {
  let classes = new Map(); // className -> Map(field -> type)
  let fetchedAt = 0;
  let inflight = null;

  function typeOf(className, field) {
    const fields = classes.get(className);
    if (fields && fields.has(field)) return fields.get(field);
    const builtIn = BUILT_IN[className];
    return builtIn ? builtIn[field] : undefined;
  }

  async function fetchAll() {
    const res = await fetch(`${serverURL}/schemas`, {
      headers: { 'X-Parse-Application-Id': appId, 'X-Parse-Master-Key': masterKey },
      signal: AbortSignal.timeout(5000),
    });
    if (!res.ok) throw new Error(`schema fetch answered HTTP ${res.status}`);
    const body = await res.json();
    const next = new Map();
    for (const schema of body.results || []) {
      const fields = new Map();
      for (const [name, def] of Object.entries(schema.fields || {})) fields.set(name, def.type);
      next.set(schema.className, fields);
    }
    classes = next;
    fetchedAt = Date.now();
  }

  function refresh() {
    if (!inflight) {
      inflight = fetchAll()
        .catch(err => log(`schema lookup failed, using what is known: ${err.message}`))
        .finally(() => {
          inflight = null;
        });
    }
    return inflight;
  }

  // Resolves to a predicate field -> isArray for the class, fresh enough for the given fields.
  async function arrayFieldTest(className, fields) {
    const known = classes.get(className);
    const stale = Date.now() - fetchedAt > MAX_AGE_MS;
    const unknown = [...fields].some(f => !(known && known.has(f)));
    if (stale || unknown) await refresh();
    return field => typeOf(className, field) === 'Array';
  }

  return { arrayFieldTest };
}

module.exports = { createSchemaCache };
