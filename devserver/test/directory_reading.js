'use strict';
// How the app reads directory answers: it cuts the text at markers instead of parsing XML.
// Tests read the answers this way to prove the app gets the values meant.

function split(text, delimiter) {
  const pieces = text.split(delimiter);
  if (pieces.length > 1 && pieces[0] === '') pieces.shift();
  if (pieces.length && pieces[pieces.length - 1] === '') pieces.pop();
  return pieces;
}

function tagValue(piece, tag) {
  const parts = split(piece, `${tag}>`);
  if (parts.length < 2) return undefined;
  return parts[1].replaceAll('>', '').replaceAll('</', '');
}

const FAILURE_MARKERS = ['404 Not Found', 'Error', 'Access denied', 'failed', 'Failed', 'eeeeeee'];
const isFailure = text => FAILURE_MARKERS.some(m => text.includes(m));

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
