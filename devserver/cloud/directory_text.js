'use strict';
// The app's rules for reading directory answers, in the one place the backend keeps them: the
// answers are cut at fixed markers, never parsed as XML, and what the backend passes on to a phone
// must read the same way there (src/backend/directory_text.cpp, sign_in_answers.cpp,
// directory_client.cpp).

// The pieces between occurrences of the delimiter; an empty piece at the very start or the very
// end is dropped, the others are kept. "a,b,,c," cut at "," gives a, b, "", c.
function split(text, delimiter) {
  if (delimiter === '') return text === '' ? [] : [text];
  const pieces = text.split(delimiter);
  if (pieces[0] === '') pieces.shift();
  if (pieces.length && pieces[pieces.length - 1] === '') pieces.pop();
  return pieces;
}

// The text after the first "tag>" up to the next one, without any ">" and any "</"; undefined
// when the piece holds no "tag>". "tid>" also matches the end of "parentid>", as the app reads it.
function tagValue(piece, tag) {
  const pieces = split(piece, `${tag}>`);
  if (pieces.length < 2) return undefined;
  const withoutGreaterThan = pieces[1].replaceAll('>', '');
  let value = '';
  for (let i = 0; i < withoutGreaterThan.length; i++) {
    if (withoutGreaterThan.startsWith('</', i)) i++;
    else value += withoutGreaterThan[i];
  }
  return value;
}

// The decimal integer the tag's value begins with, as from_chars reads it.
function tagNumber(piece, tag) {
  const m = /^-?[0-9]+/.exec(tagValue(piece, tag) ?? '');
  return m ? Number(m[0]) : undefined;
}

// The app's letter case rule for user names: ASCII capitals and the Latin-1 capitals À to Þ
// (without ×) become small letters; nothing else changes.
function lowerName(text) {
  return String(text).replace(/[A-Z\u00C0-\u00D6\u00D8-\u00DE]/g, c => String.fromCharCode(c.charCodeAt(0) + 0x20));
}

const sameUserName = (a, b) => lowerName(a) === lowerName(b);

// The parent list's entries (one per child) of exactly this user name.
function userEntries(parentList, username) {
  return split(parentList, '<parent>').filter(piece => {
    const name = tagValue(piece, 'username');
    return name !== undefined && sameUserName(name, username);
  });
}

const FAILURE_MARKERS = ['404 Not Found', 'Error', 'Access denied', 'failed', 'Failed'];
// The sign-in requests also take this answer for a failure.
const SIGN_IN_FAILURE_MARKER = 'eeeeeee';

// { status, text } of a directory request (status 0: no answer at all) -> whether the app would
// take it for a failure.
function failed({ status, text }, extraMarkers = []) {
  if (!(status >= 200 && status < 300)) return true;
  return [...FAILURE_MARKERS, ...extraMarkers].some(marker => text.includes(marker));
}

// The directory answers in XML, an account record in JSON; any other text (a proxy's or web
// server's page in its place) is not the directory speaking, and sign-in takes it for a failure.
function speaksXmlOrJson(text) {
  const first = String(text).trimStart()[0];
  return first === '<' || first === '{';
}

// A sign-in request's answer the app would take for a failure.
const signInFailed = answer => failed(answer, [SIGN_IN_FAILURE_MARKER]) || !speaksXmlOrJson(answer.text);

module.exports = { split, tagValue, tagNumber, lowerName, sameUserName, userEntries, failed, signInFailed, SIGN_IN_FAILURE_MARKER };
