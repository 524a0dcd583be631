'use strict';
// The roles the ACLs name: `parent<ID>`, `therapist<ID>` and `office`. A user is put into its
// person's roles at each sign-in, and out of `office` once its file is no active office's.

const { rolesOf, OFFICE_ROLE } = require('./access_rules');

const master = { useMasterKey: true };

function createRoles(Parse, facts) {
  // Roles are read and changed with the master key only.
  const roleNamed = async name => {
    const found = await new Parse.Query(Parse.Role).equalTo('name', name).first(master);
    if (found) return found;
    try {
      return await new Parse.Role(name, new Parse.ACL()).save(null, master);
    } catch (err) {
      // Another sign-in created it meanwhile.
      const again = await new Parse.Query(Parse.Role).equalTo('name', name).first(master);
      if (again) return again;
      throw err;
    }
  };

  return async function keepRoles(userId, person) {
    const user = Parse.User.createWithoutData(userId);
    const therapistFile = person.kind === 'therapist' ? await facts.therapistFile(person.id) : null;
    const wanted = rolesOf(person, therapistFile);
    for (const name of wanted) {
      const role = await roleNamed(name);
      role.getUsers().add(user);
      await role.save(null, master);
    }
    if (!wanted.includes(OFFICE_ROLE)) {
      const office = await new Parse.Query(Parse.Role).equalTo('name', OFFICE_ROLE).first(master);
      if (office) {
        office.getUsers().remove(user);
        await office.save(null, master);
      }
    }
  };
}

module.exports = { createRoles };
