'use strict';
// How the app reads directory answers: it cuts the text at markers instead of parsing XML.
// Tests read the answers this way to prove the app gets the values meant.

const { split, tagValue, failed, SIGN_IN_FAILURE_MARKER } = require('../cloud/directory_text');

const isFailure = text => failed({ status: 200, text }, [SIGN_IN_FAILURE_MARKER]);

function parentEntries(text) {
  return split(text, '<parent>')
    .filter(p => tagValue(p, 'username') !== undefined)
    .map(p => ({
      username: tagValue(p, 'username'),
      pid: tagValue(p, 'pid'),
      parentid: tagValue(p, 'parentid'),
      password: tagValue(p, 'password'),
    }));
}

function therapistEntries(text) {
  return split(text, 'therapist>')
    .filter(p => p.includes('<active>'))
    .map(p => ({
      tid: tagValue(p, 'tid'),
      firstName: tagValue(p, 'firstName'),
      lastName: tagValue(p, 'lastName'),
      active: tagValue(p, 'active'),
    }));
}

module.exports = { tagValue, isFailure, parentEntries, therapistEntries };
