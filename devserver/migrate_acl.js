'use strict';
// Asks a running backend (QMV_SETTINGS) to give every stored record its ACL and every user its
// roles, by the rules its triggers use (cloud/migrate_acl.js), with the settings' master key.
//
// node migrate_acl.js

const settings = require('./settings').load();
const { masterRequestTo } = require('./cloud/backend_calls');

// A practice's whole data in one call: bounded generously.
const TIMEOUT_MS = 30 * 60 * 1000;

async function main() {
  const answer = await masterRequestTo(settings.serverURL, { timeoutMs: TIMEOUT_MS })('POST', 'functions/migrateAcl', {});
  const counts = Object.entries(answer.result).filter(([, c]) => c.records);
  const changed = counts.reduce((n, [, c]) => n + c.changed, 0);
  console.log(`migrate-acl: ${changed} of ${counts.reduce((n, [, c]) => n + c.records, 0)} records changed`);
  for (const [cls, c] of counts) if (c.changed) console.log(`  ${cls}: ${c.changed} of ${c.records}`);
}

main().catch(err => {
  console.error(`migrate-acl failed: ${err.message}`);
  process.exit(1);
});
