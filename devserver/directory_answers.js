'use strict';
// The answer texts of the practice directory. The app does not parse them as XML: it cuts the
// text at "<parent>" and "therapist>" and reads the text after "tag>", so each entry holds only
// elements whose names cannot be mistaken for one another (no "parentid" in therapist entries,
// where "tid>" would find it first).

function escapeXml(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function element(name, value) {
  return `<${name}>${escapeXml(value)}</${name}>`;
}

// One entry per child: the app takes one patient id per entry.
function parentList(directory) {
  const entries = directory.parents.flatMap(p =>
    p.children.map(child =>
      '<parent>' +
      element('username', p.username) +
      element('pid', child.pid) +
      element('parentid', p.parentid) +
      element('password', child.password !== undefined ? child.password : p.password) +
      element('name', p.name) +
      element('patient', child.name) +
      '</parent>',
    ),
  );
  return `<parents>${entries.join('')}</parents>`;
}

function therapistRecord(t) {
  return (
    '<therapist>' +
    element('tid', t.tid) +
    element('firstName', t.firstName) +
    element('lastName', t.lastName) +
    element('username', t.username) +
    element('passwd', t.password) +
    element('active', t.active) +
    '</therapist>'
  );
}

// Passwords stay out of the list: it is read by every signed-in parent.
function therapistList(directory) {
  const entries = directory.therapists.map(
    t =>
      '<therapist>' +
      element('tid', t.tid) +
      element('firstName', t.firstName) +
      element('lastName', t.lastName) +
      element('active', t.active) +
      '</therapist>',
  );
  return `<therapists>${entries.join('')}</therapists>`;
}

// The JSON form of a parent's account, which sign-in also accepts.
function accountRecord(parent) {
  return JSON.stringify({
    password: parent.password,
    pids: parent.children.map(c => c.pid),
    parentid: parent.parentid,
  });
}

module.exports = { parentList, therapistRecord, therapistList, accountRecord };
