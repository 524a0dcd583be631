'use strict';
// Cloud Code triggers that hold every request without the master key to the access rules
// (access_rules.js) and give each record its ACL (record_acl.js). Master-key requests (the
// practice's own systems, the seed) may write anything; their records get the computed ACL too,
// unless the request sets one itself.

const rules = require('./access_rules');
const { recordAcl, BY_PATIENT } = require('./record_acl');
const { senderOf } = require('./push_rules');
const { THERAPIST_FIELDS } = require('./push_rules');
const { MESSAGE_CLASSES, FAMILY_CLASSES, LOG_CLASSES, PATIENT_RECORD_CLASSES } = require('../schema/definitions');

const master = { useMasterKey: true };
const PAGE = 1000;

function registerAccessTriggers(Parse, facts) {
  const asParseError = fn => async request => {
    try {
      return await fn(request);
    } catch (err) {
      if (err instanceof rules.Refusal) throw new Parse.Error(err.code, err.message);
      throw err;
    }
  };
  // The session's person, or a refusal: every class here needs one.
  const personOf = request => {
    const person = senderOf(request.user);
    if (!person) throw new rules.Refusal(Parse.Error.OPERATION_FORBIDDEN, 'this session is no parent or therapist');
    return person;
  };
  const changed = request => request.object.dirtyKeys().filter(k => k !== 'updatedAt');
  const setAcl = (object, restAcl) => object.setACL(new Parse.ACL(restAcl));
  // A master-key write gets the computed ACL unless it names one.
  const masterAcl = async (className, request) => {
    if (request.object.dirty('ACL') && request.object.getACL()) return;
    setAcl(request.object, await recordAcl(className, request.object.toJSON(), facts));
  };
  const on = (className, fn) => Parse.Cloud.beforeSave(className, asParseError(fn));

  for (const className of MESSAGE_CLASSES) {
    on(className, async request => {
      if (request.master) {
        const parties = ['parentSenderID', 'parentReceiverID', 'senderID', 'receiverID'];
        if (!request.original || parties.some(f => request.object.dirty(f)) || !request.object.getACL()) {
          await masterAcl(className, request);
        }
        return;
      }
      const person = personOf(request);
      if (request.original) {
        rules.checkMessageUpdate(request.original.toJSON(), changed(request), person);
        return;
      }
      const parties = await rules.checkedNewMessage(request.object.toJSON(), person, facts);
      setAcl(request.object, rules.messageAcl(parties));
    });
  }

  on('PatientFile', async request => {
    if (request.master) return masterAcl('PatientFile', request);
    personOf(request);
    rules.checkPatientFileUpdate(changed(request));
    const lang = request.object.get('langPreference');
    if (lang !== undefined && typeof lang !== 'string') throw new rules.Refusal(142, 'langPreference must be a text');
    return undefined;
  });

  // A patient's file decides who reads the patient's records and the files of its therapists:
  // when the people it names change, theirs are given again.
  Parse.Cloud.afterSave('PatientFile', async request => {
    const before = request.original ? request.original.toJSON() : {};
    const after = request.object.toJSON();
    const people = ['parentID', 'discharged', ...THERAPIST_FIELDS];
    if (request.original && people.every(f => before[f] === after[f])) return;
    const tids = new Set([...rules.namedTherapists(before), ...rules.namedTherapists(after)]);
    const therapists = await new Parse.Query('TherapistFile').containedIn('ID', [...tids]).limit(PAGE).find(master);
    const records = [];
    for (const className of BY_PATIENT) {
      records.push(...(await new Parse.Query(className).equalTo('pid', Number(after.ID)).limit(PAGE).find(master)));
    }
    await giveAcls([...therapists, ...records], facts);
  });

  on('TherapistFile', async request => {
    // Closed to clients by its class permissions; only the master key writes here.
    if (request.master) await masterAcl('TherapistFile', request);
  });

  // Without a session only the version record: the update check runs before sign-in.
  Parse.Cloud.beforeFind('TherapistFile', request => {
    if (request.master || request.user) return undefined;
    const { where = {}, ...rest } = request.query.toJSON();
    return Parse.Query.fromJSON('TherapistFile', { ...rest, where: { $and: [where, { ID: 0 }] } });
  });

  // A therapist's parent list is for that therapist and the office.
  Parse.Cloud.afterFind('TherapistFile', async request => {
    if (request.master) return request.objects;
    const person = senderOf(request.user);
    const office = person ? await isOffice(request.user) : false;
    for (const file of request.objects) {
      if (!rules.seesParentList(file.toJSON(), person, office)) file.unset('parentIDs');
    }
    return request.objects;
  });

  const isOffice = async user =>
    Boolean(
      await new Parse.Query(Parse.Role).equalTo('name', rules.OFFICE_ROLE).equalTo('users', user).first(master),
    );

  for (const className of PATIENT_RECORD_CLASSES) {
    on(className, async request => {
      if (request.master) await masterAcl(className, request);
    });
  }

  for (const className of FAMILY_CLASSES) {
    on(className, async request => {
      if (request.master) return masterAcl(className, request);
      const person = personOf(request);
      if (request.original) {
        rules.checkFamilyUpdate(className, changed(request));
        return undefined;
      }
      const record = request.object.toJSON();
      const file = record.pid === undefined ? null : await facts.patientFile(Number(record.pid));
      rules.checkFamilyRecord(record, person, file);
      return setAcl(request.object, await recordAcl(className, record, facts));
    });
  }

  for (const className of LOG_CLASSES) {
    on(className, async request => {
      if (request.master) return masterAcl(className, request);
      const person = personOf(request);
      const record = request.object.toJSON();
      rules.checkLog(record, person);
      if (!request.original) setAcl(request.object, rules.logAcl(record));
      else if (request.object.dirty('ACL')) throw new rules.Refusal(119, 'a log keeps its ACL');
      return undefined;
    });
  }

  Parse.Cloud.beforeSave(
    Parse.Installation,
    asParseError(request => {
      if (request.master) return;
      if (!request.original || request.object.dirty('channels')) {
        rules.checkChannels(request.object.get('channels'), request.user ? senderOf(request.user) : null);
      }
    }),
  );

  // The ids and names a session's user carries are set by signIn alone: a phone that edits its own
  // user record must not become somebody else.
  const IDENTITY_FIELDS = ['username', 'parentID', 'therapistID', 'signInName', 'name', 'firstName', 'ACL'];
  Parse.Cloud.beforeSave(Parse.User, request => {
    if (request.master) return;
    const touched = IDENTITY_FIELDS.filter(f => request.object.dirty(f));
    if (touched.length) throw new Parse.Error(Parse.Error.OPERATION_FORBIDDEN, `${touched.join(', ')} cannot be set`);
  });
}

// Each object's ACL as the rules give it now, saved with the master key where it differs.
// Answers how many changed.
async function giveAcls(objects, facts) {
  const Parse = globalThis.Parse;
  const stale = [];
  for (const object of objects) {
    const want = await recordAcl(object.className, object.toJSON(), facts);
    if (want === undefined) continue;
    const have = object.getACL() ? object.getACL().toJSON() : null;
    if (!sameAcl(have, want)) {
      object.setACL(new Parse.ACL(want));
      stale.push(object);
    }
  }
  // Saved with the master key and the ACL named, which the triggers keep.
  if (stale.length) await Parse.Object.saveAll(stale, master);
  return stale.length;
}

const canonical = a => JSON.stringify(Object.keys(a || {}).sort().map(k => [k, !!a[k].read, !!a[k].write]));
const sameAcl = (a, b) => canonical(a) === canonical(b);

module.exports = { registerAccessTriggers, giveAcls };
