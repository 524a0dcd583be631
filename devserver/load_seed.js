'use strict';
// A generated practice for a load run, in the form of seed/ (see seed.js): parents with one child
// each, treated by two therapists, every therapist with the parents of their patients, a visit of
// yesterday per parent (the signature's push goes to its therapist) and a visit confirmation per
// parent to answer. The passwords are made for the run and live only in the state folder.
//
// node load_seed.js --parents N --therapists N --out DIR

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const FIRST_THERAPIST_ID = 7001;
const FIRST_PARENT_ID = 80001;
const FIRST_PATIENT_ID = 90001;

function argument(name) {
  const i = process.argv.indexOf(name);
  return i < 0 ? undefined : process.argv[i + 1];
}

function practice(parentCount, therapistCount) {
  const therapists = Array.from({ length: therapistCount }, (_, i) => ({
    tid: FIRST_THERAPIST_ID + i,
    username: `load.therapist.${i + 1}`,
    password: crypto.randomBytes(9).toString('base64url'),
    firstName: 'Load',
    lastName: `Therapist ${i + 1}`,
    active: 1,
  }));
  const parents = Array.from({ length: parentCount }, (_, i) => {
    const first = therapists[i % therapistCount];
    const second = therapists[(i + 1) % therapistCount];
    return {
      username: `load.parent.${i + 1}`,
      name: `Load Parent ${i + 1}`,
      parentid: FIRST_PARENT_ID + i,
      password: crypto.randomBytes(9).toString('base64url'),
      children: [{ pid: FIRST_PATIENT_ID + i, name: `Load Child ${i + 1}` }],
      tids: first === second ? [first.tid] : [first.tid, second.tid],
    };
  });
  return { therapists, parents };
}

function seedFiles({ therapists, parents }) {
  const parentsOf = tid => parents.filter(p => p.tids.includes(tid)).flatMap(p => [p.name, p.parentid]);
  return {
    '10-version.json': {
      className: 'TherapistFile',
      objects: [{ ID: 0, name: 'Messenger version', latestMessengerUpdate: 1.56 }],
    },
    '20-therapist-files.json': {
      className: 'TherapistFile',
      defaults: { office: 0, officeShow: 0, notActive: false },
      objects: therapists.map(t => ({ ID: t.tid, name: `${t.firstName} ${t.lastName}`, parentIDs: parentsOf(t.tid) })),
    },
    '30-patient-files.json': {
      className: 'PatientFile',
      objects: parents.map(p => ({
        ID: p.children[0].pid,
        parentID: p.parentid,
        name: p.children[0].name,
        langPreference: 'english',
        discharged: 0,
        ptTID1: p.tids[0],
        ptTID2: p.tids[1] || 0,
      })),
    },
    '60-backup-visits.json': {
      className: 'BackupVisit',
      objects: parents.map(p => ({
        parentID: p.parentid,
        pid: p.children[0].pid,
        tid: p.tids[0],
        type: 1,
        VDate: { __day: -1 },
      })),
    },
    '70-messages.json': {
      className: 'Message',
      defaults: { read: false, answered: false, onUpdate: 1.56 },
      objects: parents.map(p => ({
        parentSenderID: p.tids[0],
        parentReceiverID: p.parentid,
        pid: p.children[0].pid,
        senderName: `load.therapist.${p.tids[0] - FIRST_THERAPIST_ID + 1}`,
        text: `Visit Confirmation:\n\nPlease confirm ${p.children[0].name}'s visit of yesterday.\naddconfirmdeclinebuttons`,
        signatureConfirmation: 1,
        dateTime: { __dateTime: { day: -1, time: '15:00' } },
        MDate: { __day: -1 },
      })),
    },
  };
}

function main() {
  const parentCount = Number(argument('--parents'));
  const therapistCount = Number(argument('--therapists'));
  const out = argument('--out');
  if (!Number.isInteger(parentCount) || parentCount < 1 || !Number.isInteger(therapistCount) || therapistCount < 1 || !out) {
    throw new Error('usage: node load_seed.js --parents N --therapists N --out DIR');
  }
  const people = practice(parentCount, therapistCount);
  fs.mkdirSync(out, { recursive: true, mode: 0o700 });
  for (const [name, content] of Object.entries(seedFiles(people))) {
    fs.writeFileSync(path.join(out, name), JSON.stringify(content, null, 1));
  }
  const directory = {
    therapists: people.therapists,
    parents: people.parents.map(({ tids, ...parent }) => parent),
  };
  // The directory holds the run's passwords: readable by this account only.
  fs.writeFileSync(path.join(out, 'directory.json'), JSON.stringify(directory, null, 1), { mode: 0o600 });
  console.log(`load seed: ${parentCount} parents, ${therapistCount} therapists in ${out}`);
}

try {
  main();
} catch (err) {
  console.error(`load seed failed: ${err.message}`);
  process.exit(1);
}
