'use strict';
// The ACL of any record of the app's classes from its fields and the practice's files: what the
// triggers give a record the master key writes, and what `ctl migrate-acl` gives every record.

const rules = require('./access_rules');
const { MESSAGE_CLASSES, PATIENT_RECORD_CLASSES, FAMILY_CLASSES, LOG_CLASSES } = require('../schema/definitions');

const WRITABLE_FAMILY_CLASSES = ['Covid19Sig', 'QVStatusUpdate'];
// Classes whose records depend on a patient's file (by `pid`).
const BY_PATIENT = [...PATIENT_RECORD_CLASSES, ...FAMILY_CLASSES];

const patientOf = (record, facts) => (record.pid === undefined ? null : facts.patientFile(Number(record.pid)));

// The record's ACL in REST form, or undefined for a class these rules do not cover.
async function recordAcl(className, record, facts) {
  if (MESSAGE_CLASSES.includes(className)) return rules.messageAcl(await rules.messageParties(record, facts));
  if (className === 'PatientFile') return rules.patientFileAcl(record);
  if (className === 'TherapistFile') return rules.therapistFileAcl(record, await facts.parentsNaming(Number(record.ID)));
  if (PATIENT_RECORD_CLASSES.includes(className)) {
    return rules.patientRecordAcl(record, await patientOf(record, facts), { office: true });
  }
  if (FAMILY_CLASSES.includes(className)) {
    return rules.patientRecordAcl(record, await patientOf(record, facts), { write: WRITABLE_FAMILY_CLASSES.includes(className) });
  }
  if (LOG_CLASSES.includes(className)) return rules.logAcl(record);
  // Visitor codes: the master key only.
  if (className === 'VisitorCode') return rules.acl({});
  return undefined;
}

const COVERED = [
  'TherapistFile', 'PatientFile', 'VisitorCode', ...PATIENT_RECORD_CLASSES, ...MESSAGE_CLASSES, ...FAMILY_CLASSES, ...LOG_CLASSES,
];

module.exports = { recordAcl, COVERED, BY_PATIENT };
