'use strict';
// The practice's files as the access rules ask for them, read with the master key.

const { THERAPIST_FIELDS } = require('./push_rules');

const ALL = 10000;
const master = { useMasterKey: true };
const json = o => (o ? o.toJSON() : null);

function createFacts(Parse) {
  const query = cls => new Parse.Query(cls);
  return {
    therapistFile: async tid => json(await query('TherapistFile').equalTo('ID', tid).first(master)),
    patientFile: async pid => json(await query('PatientFile').equalTo('ID', pid).first(master)),
    patientFiles: async parentId =>
      (await query('PatientFile').equalTo('parentID', parentId).limit(ALL).find(master)).map(json),
    officeFiles: async () => (await query('TherapistFile').equalTo('office', 1).limit(ALL).find(master)).map(json),
    parentsNaming: async tid => {
      const naming = Parse.Query.or(...THERAPIST_FIELDS.map(f => query('PatientFile').equalTo(f, tid)));
      const files = await naming.select('parentID').limit(ALL).find(master);
      return [...new Set(files.map(f => Number(f.get('parentID'))).filter(p => p > 0))].sort((a, b) => a - b);
    },
  };
}

// The same answers once per question: a migration asks about the same people again and again.
function remembered(facts) {
  const kept = new Map();
  return Object.fromEntries(
    Object.entries(facts).map(([name, ask]) => [
      name,
      (...args) => {
        const key = `${name}:${JSON.stringify(args)}`;
        if (!kept.has(key)) kept.set(key, ask(...args));
        return kept.get(key);
      },
    ]),
  );
}

module.exports = { createFacts, remembered };
