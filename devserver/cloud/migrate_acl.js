'use strict';
// Gives every record that is already stored (the seed, a practice's data of before these rules)
// its ACL by the rules the triggers use, and every user its own-only ACL and its roles.

const { COVERED } = require('./record_acl');
const { giveAcls } = require('./access_triggers');
const { senderOf } = require('./push_rules');
const { remembered } = require('./facts');

const PAGE = 500;
const master = { useMasterKey: true };

async function eachPage(Parse, className, fn) {
  let last = null;
  for (;;) {
    const query = new Parse.Query(className).ascending('objectId').limit(PAGE);
    if (last) query.greaterThan('objectId', last);
    const page = await query.find(master);
    if (page.length) await fn(page);
    if (page.length < PAGE) return;
    last = page[page.length - 1].id;
  }
}

// createFacts: () -> fresh facts; keepRoles(userId, person) as signIn uses it.
function createMigrateAcl(Parse, createFacts, keepRoles) {
  return async () => {
    // One migration's answers may be kept: the files do not change under it.
    const facts = remembered(createFacts());
    const counts = {};
    for (const className of COVERED) {
      counts[className] = { records: 0, changed: 0 };
      await eachPage(Parse, className, async page => {
        counts[className].records += page.length;
        counts[className].changed += await giveAcls(page, facts);
      });
    }
    counts._User = { records: 0, changed: 0 };
    await eachPage(Parse, Parse.User, async users => {
      for (const user of users) {
        counts._User.records++;
        const person = senderOf(user);
        if (!person) continue;
        await keepRoles(user.id, person);
        const acl = user.getACL() ? user.getACL().toJSON() : null;
        if (JSON.stringify(acl) !== JSON.stringify({ [user.id]: { read: true, write: true } })) {
          const own = new Parse.ACL();
          own.setReadAccess(user.id, true);
          own.setWriteAccess(user.id, true);
          user.setACL(own);
          await user.save(null, master);
          counts._User.changed++;
        }
      }
    });
    return counts;
  };
}

module.exports = { createMigrateAcl };
