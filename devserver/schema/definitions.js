'use strict';
// The backend's classes as the app and the practice's own systems write them: fields and types,
// the indexes of the app's frequent queries and the class-level permissions of who may do what
// without the master key. Parse Server applies them at start (server.js, `schema` option);
// `ctl apply-schema` applies the same to another backend through its schemas API.
// Per record, the ACLs and the Cloud Code triggers (cloud/access_triggers.js) narrow this further.

const { THERAPIST_FIELDS } = require('../cloud/push_rules');

const NOBODY = {};
const SIGNED_IN = { requiresAuthentication: true };
const ANYBODY = { '*': true };
const OPERATIONS = ['find', 'get', 'count', 'create', 'update', 'delete'];

// Every operation closed but the ones named; a client never adds a field.
function permissions(open = {}) {
  const clp = Object.fromEntries(OPERATIONS.map(op => [op, open[op] || NOBODY]));
  return { ...clp, addField: NOBODY, protectedFields: { '*': [] } };
}
const readable = (who = SIGNED_IN) => ({ find: who, get: who, count: who });

const type = t => ({ type: t });
const NUMBER = type('Number');
const STRING = type('String');
const BOOLEAN = type('Boolean');
const ARRAY = type('Array');
const numbered = (prefix, count) => Object.fromEntries(Array.from({ length: count }, (_, i) => [`${prefix}${i + 1}`, NUMBER]));

// How many questions the app's survey has: an answer writes box1 … boxN.
const SURVEY_QUESTIONS = 34;
// A message answers at most this many appointments (the app's answerArray starts with eight).
const APPOINTMENTS = 8;

const messageFields = {
  parentSenderID: NUMBER, parentReceiverID: NUMBER,
  // The office's notices to a therapist name both sides here instead.
  senderID: NUMBER, receiverID: NUMBER,
  pid: NUMBER, senderName: STRING, text: STRING, dateTime: STRING, MDate: STRING,
  read: BOOLEAN, onUpdate: NUMBER, group: NUMBER,
  answered: BOOLEAN, confirmed: BOOLEAN, answerArray: ARRAY, ...numbered('confirmation', APPOINTMENTS),
  reminder: NUMBER, saturdayReminder: NUMBER, apptTime: STRING, fromTID: NUMBER, ptName: STRING,
  signatureConfirmation: NUMBER, sigObjID: STRING, imgFile: type('File'), imgURL: STRING,
  survey: NUMBER, questionID: NUMBER,
};
const messageClp = permissions({ ...readable(), create: SIGNED_IN, update: SIGNED_IN });

// What one drawing of an answer row writes into every answer record.
const answerFields = {
  parentID: NUMBER, pid: NUMBER, VDate: STRING, dateTime: STRING, DatePosted: STRING, CDate: STRING, onUpdate: NUMBER,
};
const familyCreates = permissions({ ...readable(), create: SIGNED_IN });
const surveyFields = { ...answerFields, ...numbered('box', SURVEY_QUESTIONS), qvType: NUMBER, aid: NUMBER };
const logFields = {
  installationId: STRING, appName: STRING, deviceType: STRING, deviceToken: STRING,
  parentID: NUMBER, therapistID: NUMBER, MDate: STRING, onUpdate: NUMBER,
};
const logClp = permissions({ get: SIGNED_IN, create: SIGNED_IN, update: SIGNED_IN });

const definitions = [
  {
    className: 'TherapistFile',
    fields: {
      ID: NUMBER, name: STRING, latestMessengerUpdate: NUMBER, office: NUMBER, officeShow: NUMBER,
      notActive: BOOLEAN, parentIDs: ARRAY,
    },
    indexes: { therapist_id: { ID: 1 } },
    // Without a session only the version record answers (beforeFind).
    classLevelPermissions: permissions(readable(ANYBODY)),
  },
  {
    className: 'PatientFile',
    fields: {
      ID: NUMBER, parentID: NUMBER, name: STRING, langPreference: STRING, discharged: NUMBER, onUpdate: NUMBER,
      ...Object.fromEntries(THERAPIST_FIELDS.map(f => [f, NUMBER])),
    },
    indexes: { patient_id: { ID: 1 }, patient_parent: { parentID: 1 } },
    classLevelPermissions: permissions({ ...readable(), update: SIGNED_IN }),
  },
  {
    className: 'VisitorCode',
    fields: { visitorCode: STRING, validDate: STRING, username: STRING, parentID: NUMBER },
    indexes: { visitor_code: { visitorCode: 1 } },
    classLevelPermissions: permissions(),
  },
  {
    className: 'PatientCalDay',
    fields: {
      parentID: NUMBER, pid: NUMBER, VDate: STRING, NSStartTime: type('Date'), preEmpDates: ARRAY, makeupType: NUMBER,
    },
    classLevelPermissions: permissions(readable()),
  },
  {
    className: 'BackupVisit',
    fields: { parentID: NUMBER, pid: NUMBER, tid: NUMBER, type: NUMBER, VDate: STRING, preEmpDateString: STRING },
    indexes: { visit_parent_date: { parentID: 1, VDate: 1 } },
    classLevelPermissions: permissions(readable()),
  },
  {
    className: 'Message',
    fields: messageFields,
    indexes: {
      message_unread: { parentReceiverID: 1, read: 1, MDate: 1 },
      // A conversation's newest page and its older pages: the window's few messages, sorted.
      message_conversation: { parentSenderID: 1, parentReceiverID: 1, MDate: 1 },
    },
    classLevelPermissions: messageClp,
  },
  // The copy of every message the app creates; never read back by the app.
  { className: 'Message1', fields: messageFields, classLevelPermissions: messageClp },
  {
    className: 'Covid19Sig',
    fields: {
      pid: NUMBER, parentID: NUMBER, latLong: STRING, deviceID: STRING, visitor: BOOLEAN, SDate: STRING,
      dateTime: STRING, onUpdate: NUMBER, telepractice: NUMBER, missedVisit: NUMBER, peVisit: NUMBER,
      peChoice: NUMBER, imgURL: STRING, imgFile: type('File'),
    },
    // The list's signature row asks for the parent's signatures of today.
    indexes: { signature_parent_day: { parentID: 1, SDate: 1 } },
    // The image is linked once the record exists (the only client update).
    classLevelPermissions: permissions({ ...readable(), create: SIGNED_IN, update: SIGNED_IN }),
  },
  {
    className: 'Covid19SigLog',
    fields: { parentID: NUMBER, pid: NUMBER, dateTime: STRING, logDate: STRING, onUpdate: NUMBER, allLocs: ARRAY, isError: NUMBER },
    classLevelPermissions: familyCreates,
  },
  { className: 'Covid19SigConfirmation', fields: { ...answerFields, confirmed: NUMBER }, classLevelPermissions: familyCreates },
  {
    className: 'SatApptConfirmation',
    fields: { parentID: NUMBER, pid: NUMBER, MDate: STRING, dateTime: STRING, CDate: STRING, apptTime: STRING, onUpdate: NUMBER },
    classLevelPermissions: familyCreates,
  },
  { className: 'Client2022Survey', fields: surveyFields, classLevelPermissions: familyCreates },
  { className: 'Client2022Survey1', fields: surveyFields, classLevelPermissions: familyCreates },
  {
    className: 'QVStatusUpdate',
    fields: {
      parentID: NUMBER, pid: NUMBER, tid: NUMBER, aid: NUMBER, VDate: STRING, textConvo: NUMBER, statusUpdate: STRING,
      startTime: STRING, endTime: STRING, totalTime: STRING, visitTime: NUMBER, DatePosted: STRING,
      UTCDatePosted: STRING, onUpdate: NUMBER,
    },
    // A conversation's day is written again with each text of the day.
    classLevelPermissions: permissions({ ...readable(), create: SIGNED_IN, update: SIGNED_IN }),
  },
  { className: 'InstallLog', fields: { ...logFields, channels: ARRAY }, classLevelPermissions: logClp },
  { className: 'VisitorInstallLog', fields: logFields, classLevelPermissions: logClp },
  {
    className: '_User',
    fields: { parentID: NUMBER, therapistID: NUMBER, signInName: STRING, name: STRING, firstName: STRING },
    // Only signIn creates users; a session reads and edits its own (ACL), never lists others.
    classLevelPermissions: permissions({ get: SIGNED_IN, update: SIGNED_IN }),
  },
  { className: '_Role', classLevelPermissions: permissions() },
  { className: '_Session', classLevelPermissions: permissions() },
  {
    className: '_Installation',
    fields: { appName: STRING, onUpdate: NUMBER },
    // Created before sign-in too; the channels a phone may name are checked in beforeSave.
    // Pushes and the refresh of a person's other devices find installations by channel, which
    // Parse Server on PostgreSQL asks as array containment through a function of its own: no
    // index serves that, so none is named; a practice's installations are a few per person.
    classLevelPermissions: permissions({ create: ANYBODY, update: ANYBODY }),
  },
];

// The classes the app's rules cover, by the kind of record.
const MESSAGE_CLASSES = ['Message', 'Message1'];
const PATIENT_RECORD_CLASSES = ['PatientCalDay', 'BackupVisit'];
const FAMILY_CLASSES = [
  'Covid19Sig', 'Covid19SigLog', 'Covid19SigConfirmation', 'SatApptConfirmation', 'Client2022Survey',
  'Client2022Survey1', 'QVStatusUpdate',
];
const LOG_CLASSES = ['InstallLog', 'VisitorInstallLog'];

module.exports = { definitions, MESSAGE_CLASSES, PATIENT_RECORD_CLASSES, FAMILY_CLASSES, LOG_CLASSES };
