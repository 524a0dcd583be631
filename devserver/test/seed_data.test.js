'use strict';
// The directory and the backend seed describe one practice; these checks keep them telling the
// same story when either is edited.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { isFailure } = require('./directory_reading');

const dir = path.join(__dirname, '..', 'seed');
const read = name => JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8'));
const directory = read('directory.json');
const classFiles = fs.readdirSync(dir).filter(f => /^\d+-.*\.json$/.test(f)).map(read);
const objectsOf = cls =>
  classFiles.filter(f => f.className === cls).flatMap(f => f.objects.map(o => ({ ...(f.defaults || {}), ...o })));

const THERAPIST_FIELDS = [
  'ptTID1', 'ptTID1_1', 'ptTID1_2', 'ptTID1_3', 'ptTID1_4', 'ptTID2', 'ptTID2_1', 'ptTID2_2', 'ptTID2_3',
  'sid1', 'sid1_1', 'sid1_2', 'sid1_3', 'sid1_4', 'sid2', 'sid2_1', 'sid2_2', 'sid2_3',
];
const parentById = new Map(directory.parents.map(p => [p.parentid, p]));
const childParent = new Map(directory.parents.flatMap(p => p.children.map(c => [c.pid, p.parentid])));
const therapistIds = new Set(directory.therapists.map(t => t.tid));

test('no directory value holds a text the app takes for a failure', () => {
  assert.ok(!isFailure(JSON.stringify(directory)));
  const names = [...directory.parents.map(p => p.username), ...directory.therapists.map(t => t.username)];
  assert.equal(new Set(names.map(n => n.normalize('NFC').toLowerCase())).size, names.length, 'user names are unique');
});

test('every patient file is a directory child of the same parent, naming directory therapists', () => {
  const files = objectsOf('PatientFile');
  // A patient whose parent is not on file yet (parentID 0 or none) has no directory entry.
  const linked = files.filter(f => f.parentID > 0);
  assert.deepEqual(linked.map(f => f.ID).sort(), [...childParent.keys()].sort());
  for (const f of files) {
    assert.equal(f.parentID > 0 ? f.parentID : undefined, childParent.get(f.ID), `patient ${f.ID}`);
    for (const field of THERAPIST_FIELDS) {
      assert.ok(f[field] === 0 || therapistIds.has(f[field]), `patient ${f.ID} ${field}=${f[field]}`);
    }
  }
});

test('a therapist file lists the parents of the patients that name it', () => {
  const patients = objectsOf('PatientFile');
  for (const t of objectsOf('TherapistFile').filter(t => t.ID !== 0)) {
    assert.ok(therapistIds.has(t.ID), `therapist file ${t.ID} is in the directory`);
    const pairs = [];
    for (let i = 0; i < t.parentIDs.length; i += 2) pairs.push([t.parentIDs[i], t.parentIDs[i + 1]]);
    for (const [name, id] of pairs.filter(([, id]) => id > 0)) {
      assert.equal(name, parentById.get(id) && parentById.get(id).name, `therapist ${t.ID} parent ${id}`);
    }
    // Office entries and the developer write to every family.
    if (t.office === 1 || t.ID === 5) continue;
    const treated = new Set(
      patients.filter(p => THERAPIST_FIELDS.some(f => p[f] === t.ID)).map(p => p.parentID),
    );
    assert.deepEqual(pairs.map(([, id]) => id).filter(id => id > 0).sort(), [...treated].sort(), `therapist ${t.ID}`);
  }
});

test('visitor codes, calendar days and visits belong to directory parents and patients', () => {
  for (const v of objectsOf('VisitorCode')) {
    assert.equal(parentById.get(v.parentID).username, v.username, v.visitorCode);
  }
  for (const r of [...objectsOf('PatientCalDay'), ...objectsOf('BackupVisit')]) {
    assert.equal(childParent.get(r.pid), r.parentID, r.seedKey);
  }
  for (const v of objectsOf('BackupVisit')) assert.ok(therapistIds.has(v.tid), v.seedKey);
});
