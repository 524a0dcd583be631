'use strict';
// Who may push what to whom, for phones that hold no master key. A push is accepted only
//  - from a signed-in person (a session whose user carries a parent or therapist id),
//  - in one of the forms the app sends, naming no one but its sender, and
//  - to the sender's own channel, or between a parent and a therapist who care for one child:
//    the therapist's file lists the parent, or a current patient file of the parent names the
//    therapist. The practice's offices (office files that are active) speak with every parent,
//    and every parent may write to the developer.
// Anything else is refused with an error saying which rule it broke.

const { nameKey } = require('../directory');

// The places of a patient file that name the child's therapists.
const THERAPIST_FIELDS = [
  'ptTID1', 'ptTID1_1', 'ptTID1_2', 'ptTID1_3', 'ptTID1_4', 'ptTID2', 'ptTID2_1', 'ptTID2_2', 'ptTID2_3',
  'sid1', 'sid1_1', 'sid1_2', 'sid1_3', 'sid1_4', 'sid2', 'sid2_1', 'sid2_2', 'sid2_3',
];
const SOUND = 'tts_voice_message.mp3';
const SIGNATURE_ERROR = 'ERROR\nPlease send the signature again\nPor favor manda la firma otra vez';

class PushRefused extends Error {}

function senderOf(user) {
  if (!user) return null;
  const get = key => (typeof user.get === 'function' ? user.get(key) : user[key]);
  const parentId = Number(get('parentID')) || 0;
  const therapistId = Number(get('therapistID')) || 0;
  if (parentId <= 0 && therapistId <= 0) return null;
  return {
    kind: parentId > 0 ? 'parent' : 'therapist',
    id: parentId > 0 ? parentId : therapistId,
    names: [get('signInName'), get('name'), get('firstName')].filter(n => typeof n === 'string' && n !== ''),
  };
}

function parseChannel(channel) {
  const m = typeof channel === 'string' ? /^(parent|therapist)([1-9][0-9]{0,15})$/.exec(channel) : null;
  return m ? { kind: m[1], id: Number(m[2]) } : null;
}

const isOwn = (sender, target) => sender.kind === target.kind && sender.id === target.id;
const names = (sender, name) => sender.names.some(n => nameKey(n) === nameKey(name));

// The channel the push goes to, once its body is one the app sends with nobody else's name in it.
function checkedTarget(body, sender) {
  const plain = value => value !== null && typeof value === 'object' && !Array.isArray(value);
  if (!plain(body) || !plain(body.where) || !plain(body.data)) throw new PushRefused('a push needs where and data');
  const extra = Object.keys(body).filter(k => k !== 'where' && k !== 'data');
  const whereKeys = Object.keys(body.where);
  if (extra.length || whereKeys.length !== 1 || whereKeys[0] !== 'channels') {
    throw new PushRefused('a push goes to one channel: where holds channels only');
  }
  const target = parseChannel(body.where.channels);
  if (!target) throw new PushRefused('the channel is not a parent or therapist channel');
  const { alert, sound, badge, ...rest } = body.data;
  if (Object.keys(rest).length || (sound !== undefined && sound !== SOUND) || (badge !== undefined && badge !== 'Increment')) {
    throw new PushRefused('the push data holds more than an alert, its sound and the badge');
  }
  if (alert === undefined) {
    if (!isOwn(sender, target)) throw new PushRefused('a push without text goes to the own channel only');
    return target;
  }
  if (typeof alert !== 'string') throw new PushRefused('the alert is not a text');
  let m;
  if ((m = /^([\s\S]+) sent you a message$/.exec(alert))) {
    if (!names(sender, m[1])) throw new PushRefused('the message push names another sender');
  } else if ((m = /^([\s\S]*)'s signature was sent from Tamsorn Text$/.exec(alert))) {
    if (m[1] !== '' && !names(sender, m[1])) throw new PushRefused('the signature push names another signer');
  } else if (/^Appointment at [\s\S]* has been (confirmed|declined)$/.test(alert)) {
    if (sender.kind !== 'parent') throw new PushRefused('only a parent answers an appointment');
  } else if (alert === SIGNATURE_ERROR) {
    if (!isOwn(sender, target)) throw new PushRefused('the signature error goes to the own channel only');
  } else {
    throw new PushRefused('the alert is not one the app sends');
  }
  return target;
}

// An office of the practice that speaks with every parent.
const isActiveOffice = therapistFile =>
  Boolean(therapistFile) && Number(therapistFile.office) === 1 && therapistFile.notActive !== true;

// The developer's account, offered to every parent.
const DEVELOPER_ID = 5;

const listsParent = (therapistFile, parentId) =>
  Array.isArray(therapistFile.parentIDs) && therapistFile.parentIDs.some((v, i) => i % 2 === 1 && Number(v) === parentId);

// facts.therapistFile(tid) -> the TherapistFile record or null;
// facts.patientFiles(parentId) -> the parent's PatientFile records.
async function mayReach(sender, target, facts) {
  if (isOwn(sender, target)) return true;
  if (sender.kind === target.kind) return false;
  const parentId = sender.kind === 'parent' ? sender.id : target.id;
  const therapistId = sender.kind === 'parent' ? target.id : sender.id;
  if (therapistId === DEVELOPER_ID && sender.kind === 'parent') return true;
  const therapist = await facts.therapistFile(therapistId);
  const current = (await facts.patientFiles(parentId)).filter(f => Number(f.discharged) !== 1);
  // Any parent may write to the office; the office writes to the families it serves now.
  if (isActiveOffice(therapist)) return sender.kind === 'parent' || current.length > 0;
  if (therapist && listsParent(therapist, parentId)) return true;
  return current.some(f => THERAPIST_FIELDS.some(k => Number(f[k]) === therapistId));
}

// The function's handler; send(body) hands an accepted push to the backend's push endpoint.
function createSendPush({ facts, send, ParseError }) {
  return async request => {
    if (!request.user) throw new ParseError(ParseError.SESSION_MISSING, 'sign in first: a push needs a session');
    const sender = senderOf(request.user);
    if (!sender) throw new ParseError(ParseError.OPERATION_FORBIDDEN, 'this user is no parent or therapist');
    try {
      const target = checkedTarget(request.params, sender);
      if (!(await mayReach(sender, target, facts))) {
        throw new PushRefused(`${sender.kind}${sender.id} may not push to ${target.kind}${target.id}`);
      }
    } catch (err) {
      if (err instanceof PushRefused) throw new ParseError(ParseError.OPERATION_FORBIDDEN, `push refused: ${err.message}`);
      throw err;
    }
    await send({ where: request.params.where, data: request.params.data });
    return { sent: true };
  };
}

module.exports = {
  createSendPush, senderOf, parseChannel, isOwn, checkedTarget, mayReach, isActiveOffice, DEVELOPER_ID, THERAPIST_FIELDS,
};
