'use strict';
// Who may read and write which record, as pure functions of the record, the session's person and
// the practice's files. The triggers (access_triggers.js) and `ctl migrate-acl` both use these,
// so a record gets the same ACL whichever way it was written.
//
// Facts (facts.js): therapistFile(tid), patientFile(pid), patientFiles(parentId),
// parentsNaming(tid): the parent ids whose patient files name the therapist.

const { mayReach, isActiveOffice, parseChannel, THERAPIST_FIELDS } = require('./push_rules');

const OFFICE_ROLE = 'office';
const MAX_TEXT = 10000;
// The office's notices to a therapist: written by a parent's phone when it answers a reminder.
const OFFICE_ID = 156;
const OFFICE_NOTICE = /^Appointment for [\s\S]* on [\s\S]* has been (confirmed|declined)$/;
// What the receiver's phone changes on a message: read marks and the confirm, decline and
// survey rows' answers.
const RECEIVER_FIELDS = /^(read|onUpdate|answered|confirmed|answerArray|confirmation[1-9][0-9]?)$/;
const PARENT_PATIENT_FIELDS = ['langPreference', 'onUpdate'];
// A family's records that its phone writes again: the image link of a signature, the day's
// transcript of a conversation.
const FAMILY_UPDATES = {
  Covid19Sig: ['imgFile'],
  QVStatusUpdate: ['statusUpdate', 'endTime', 'DatePosted', 'UTCDatePosted', 'onUpdate'],
};

class Refusal extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}
const FORBIDDEN = 119;
const INVALID = 142;
const refuse = (message, code = FORBIDDEN) => {
  throw new Refusal(code, message);
};

const roleName = person => `${person.kind}${person.id}`;
const positiveId = v => (Number.isInteger(Number(v)) && Number(v) > 0 ? Number(v) : 0);

// { read: [role names], write: [role names], everybody: bool } -> the REST form of an ACL.
function acl({ read = [], write = [], everybody = false }) {
  const out = {};
  if (everybody) out['*'] = { read: true };
  for (const name of read) out[`role:${name}`] = { ...out[`role:${name}`], read: true };
  for (const name of write) out[`role:${name}`] = { ...out[`role:${name}`], write: true };
  return out;
}

const namedTherapists = file =>
  file ? [...new Set(THERAPIST_FIELDS.map(f => positiveId(file[f])).filter(Boolean))] : [];
const isCurrent = file => Number(file.discharged) !== 1;

// --- messages ---------------------------------------------------------------------------------

// The two people of a message. The office's notices name both in senderID/receiverID, both
// therapists; the others name a parent and a therapist in parentSenderID/parentReceiverID, and
// which is which comes from the writer's session or else from the practice's files.
async function messageParties(record, facts, senderKind) {
  if (record.parentSenderID === undefined && record.parentReceiverID === undefined) {
    const sender = positiveId(record.senderID);
    const receiver = positiveId(record.receiverID);
    return sender && receiver ? { sender: { kind: 'therapist', id: sender }, receiver: { kind: 'therapist', id: receiver } } : null;
  }
  const sender = positiveId(record.parentSenderID);
  const receiver = positiveId(record.parentReceiverID);
  if (!sender || !receiver) return null;
  const kind = senderKind || (await senderKindFromFiles(sender, receiver, facts));
  const other = kind === 'parent' ? 'therapist' : 'parent';
  return { sender: { kind, id: sender }, receiver: { kind: other, id: receiver } };
}

async function senderKindFromFiles(sender, receiver, facts) {
  const senderIsTherapist = Boolean(await facts.therapistFile(sender));
  const receiverIsTherapist = Boolean(await facts.therapistFile(receiver));
  if (senderIsTherapist !== receiverIsTherapist) return senderIsTherapist ? 'therapist' : 'parent';
  // Both ids are therapist ids (or neither): the one with children is the parent.
  if ((await facts.patientFiles(sender)).length) return 'parent';
  return (await facts.patientFiles(receiver)).length ? 'therapist' : 'parent';
}

const messageAcl = parties =>
  parties ? acl({ read: [roleName(parties.sender), roleName(parties.receiver)], write: [roleName(parties.receiver)] }) : acl({});

// A partner the session's list would show: reachable as for a push.
const mayWrite = (sender, receiver, facts) => mayReach(sender, receiver, facts);

// A new message from a client: its parties, once it passes.
async function checkedNewMessage(record, sender, facts) {
  if (record.text !== undefined && typeof record.text !== 'string') refuse('text must be a text', INVALID);
  if (typeof record.text === 'string' && [...record.text].length > MAX_TEXT) {
    refuse(`text is longer than ${MAX_TEXT} characters`, INVALID);
  }
  const notice = record.parentSenderID === undefined && record.parentReceiverID === undefined;
  if (notice) {
    if (sender.kind !== 'parent' || positiveId(record.senderID) !== OFFICE_ID || !OFFICE_NOTICE.test(record.text || '')) {
      refuse('a message names its sender in parentSenderID');
    }
    const therapist = { kind: 'therapist', id: positiveId(record.receiverID) };
    if (!therapist.id || !(await mayWrite(sender, therapist, facts))) {
      refuse(`the office notice goes to a therapist of ${roleName(sender)}`);
    }
    return messageParties(record, facts);
  }
  if (record.senderID !== undefined || record.receiverID !== undefined) {
    refuse('a message names its people in parentSenderID and parentReceiverID only');
  }
  if (Number(record.parentSenderID) !== sender.id) refuse(`parentSenderID must be the session's own id ${sender.id}`);
  const parties = await messageParties(record, facts, sender.kind);
  if (!parties) refuse('parentReceiverID must name somebody', INVALID);
  if (!(await mayWrite(sender, parties.receiver, facts))) {
    refuse(`${roleName(sender)} may not write to ${roleName(parties.receiver)}`);
  }
  return parties;
}

// A client's change of a stored message: only its receiver, only the answer fields.
function checkMessageUpdate(original, changed, person) {
  const receivers = [positiveId(original.parentReceiverID), positiveId(original.receiverID)];
  if (!receivers.includes(person.id)) refuse('only the receiver changes a message');
  const others = changed.filter(f => !RECEIVER_FIELDS.test(f));
  if (others.length) refuse(`the receiver changes only read marks and answers, not ${others.join(', ')}`);
}

// --- the practice's files ---------------------------------------------------------------------

// A patient's file: the parent, the therapists it names and, while current, the office; the
// parent may change the language preference.
function patientFileAcl(file) {
  const parent = positiveId(file.parentID);
  const read = namedTherapists(file).map(id => `therapist${id}`);
  if (parent) read.push(`parent${parent}`);
  if (isCurrent(file)) read.push(OFFICE_ROLE);
  return acl({ read, write: parent ? [`parent${parent}`] : [] });
}

function checkPatientFileUpdate(changed) {
  const others = changed.filter(f => !PARENT_PATIENT_FIELDS.includes(f));
  if (others.length) refuse(`a parent changes only ${PARENT_PATIENT_FIELDS.join(' and ')} of a patient file, not ${others.join(', ')}`);
}

// A record of one patient (calendar day, visit, signature, answer): the family and the therapists
// the patient's file names; the office too for the calendar's records; `write` for the family's
// own updates.
function patientRecordAcl(record, file, { office = false, write = false } = {}) {
  const parent = positiveId(record.parentID);
  const read = namedTherapists(file).map(id => `therapist${id}`);
  if (parent) read.push(`parent${parent}`);
  if (office && file && isCurrent(file)) read.push(OFFICE_ROLE);
  return acl({ read, write: write && parent ? [`parent${parent}`] : [] });
}

// A family record from a phone: its own parent id and one of its own patients.
function checkFamilyRecord(record, person, file) {
  if (person.kind !== 'parent') refuse('only a parent writes the records of a family');
  if (positiveId(record.parentID) !== person.id) refuse(`parentID must be the session's own id ${person.id}`);
  if (record.pid !== undefined && (!file || positiveId(file.parentID) !== person.id)) {
    refuse(`patient ${record.pid} is no child of ${roleName(person)}`);
  }
}

function checkFamilyUpdate(className, changed) {
  const allowed = FAMILY_UPDATES[className] || [];
  const others = changed.filter(f => !allowed.includes(f));
  if (others.length) refuse(`${className} takes no change of ${others.join(', ')}`);
}

// A therapist's file: the version record and the offices' files for everybody (a session-less
// query sees only the version record), any other for that therapist, the office and the parents
// whose children's files name the therapist.
function therapistFileAcl(file, parentsNaming) {
  if (Number(file.ID) === 0 || Number(file.office) === 1) return acl({ everybody: true });
  const id = positiveId(file.ID);
  return acl({ read: [...(id ? [`therapist${id}`] : []), OFFICE_ROLE, ...parentsNaming.map(p => `parent${p}`)] });
}

// Whether a session's person sees a therapist file's parent list: that therapist and the office.
const seesParentList = (file, person, isOffice) =>
  isOffice || (person && person.kind === 'therapist' && person.id === positiveId(file.ID));

// --- devices ----------------------------------------------------------------------------------

// A channel naming a person (parent501, therapist12ios) belongs to that person alone; without a
// session only channels that name nobody.
function checkChannels(channels, person) {
  if (channels === undefined || channels === null) return;
  if (!Array.isArray(channels)) refuse('channels must be a list', INVALID);
  for (const channel of channels) {
    if (typeof channel !== 'string') refuse('a channel is a text', INVALID);
    const m = /^(parent|therapist)([0-9]+)/.exec(channel);
    if (!m) continue;
    const named = parseChannel(`${m[1]}${m[2]}`);
    if (!person) refuse(`without a session no channel names a person: ${channel}`);
    if (!named || named.kind !== person.kind || named.id !== person.id) {
      refuse(`${channel} is not a channel of ${roleName(person)}`);
    }
  }
}

// An install log from a phone names the session's own person, or nobody.
function checkLog(record, person) {
  const own = (field, kind) => {
    const id = Number(record[field] || 0);
    if (id !== 0 && !(person.kind === kind && person.id === id)) refuse(`${field} must be the session's own id or 0`);
  };
  own('parentID', 'parent');
  own('therapistID', 'therapist');
}

// A log is read back and written again by its own person's phone, which looks it up before it
// updates it (a log it cannot find it replaces), and read by the practice.
function logAcl(record) {
  const parent = positiveId(record.parentID);
  const therapist = positiveId(record.therapistID);
  const owner = parent ? `parent${parent}` : therapist ? `therapist${therapist}` : null;
  return acl({ read: owner ? [owner] : [], write: owner ? [owner] : [] });
}

// The roles a person belongs to: their own, and the office's for an active office's account.
function rolesOf(person, therapistFile) {
  const roles = [roleName(person)];
  if (person.kind === 'therapist' && isActiveOffice(therapistFile)) roles.push(OFFICE_ROLE);
  return roles;
}

module.exports = {
  Refusal, OFFICE_ROLE, MAX_TEXT, acl, roleName, namedTherapists,
  messageParties, messageAcl, checkedNewMessage, checkMessageUpdate,
  patientFileAcl, checkPatientFileUpdate, patientRecordAcl, checkFamilyRecord, checkFamilyUpdate,
  therapistFileAcl, seesParentList, checkChannels, checkLog, logAcl, rolesOf,
};
