'use strict';
// Parse's error class as the cloud functions are handed it, with the codes they throw.
class ParseError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}
Object.assign(ParseError, {
  OPERATION_FORBIDDEN: 119,
  SCRIPT_FAILED: 141,
  INVALID_VALUE: 162,
  SESSION_MISSING: 206,
});

module.exports = { ParseError };
