'use strict';
// A key given by a caller against the configured one, in time that does not tell how much matched.

const crypto = require('crypto');

function sameKey(given, expected) {
  const a = Buffer.from(typeof given === 'string' ? given : '');
  const b = Buffer.from(expected);
  return a.length === b.length && crypto.timingSafeEqual(a, b);
}

module.exports = { sameKey };
