'use strict';
// Parse Server on PostgreSQL fails on `{"channels": "x"}` when `channels` is an Array column
// (internal error; a push with such a where dies while incrementing badges), although MongoDB
// semantics, which the app relies on, mean "the array contains x". `{"$all": ["x"]}` is the
// containment form that the Postgres adapter does support, so equalities are rewritten to it
// before Parse Server sees them.

function isPlainScalar(value) {
  return typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean';
}

const NESTED_LISTS = ['$or', '$and', '$nor'];

// isArrayField(key) -> true when the field is known to be Array-typed in the queried class.
// Returns a new where object (the input is left untouched) and whether anything changed.
function rewriteWhere(where, isArrayField) {
  if (!where || typeof where !== 'object' || Array.isArray(where)) {
    return { where, changed: false };
  }
  let changed = false;
  const out = {};
  for (const [key, value] of Object.entries(where)) {
    if (NESTED_LISTS.includes(key) && Array.isArray(value)) {
      out[key] = value.map(sub => {
        const r = rewriteWhere(sub, isArrayField);
        changed = changed || r.changed;
        return r.where;
      });
    } else if (!key.startsWith('$') && isPlainScalar(value) && isArrayField(key)) {
      out[key] = { $all: [value] };
      changed = true;
    } else {
      out[key] = value;
    }
  }
  return { where: out, changed };
}

// Field names compared by plain scalar equality anywhere in the where, so callers can tell
// whether schema knowledge is needed at all.
function scalarEqualityKeys(where, acc = new Set()) {
  if (!where || typeof where !== 'object' || Array.isArray(where)) return acc;
  for (const [key, value] of Object.entries(where)) {
    if (NESTED_LISTS.includes(key) && Array.isArray(value)) {
      for (const sub of value) scalarEqualityKeys(sub, acc);
    } else if (!key.startsWith('$') && isPlainScalar(value)) {
      acc.add(key);
    }
  }
  return acc;
}

module.exports = { rewriteWhere, scalarEqualityKeys };
