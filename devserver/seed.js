'use strict';
// Loads the demo data through the real REST API with the master key, so the data is exactly
// what Parse Server itself would write for the app.
//
// seed/NN-*.json, in name order, each: { "className", "key"?, "defaults"?, "objects": [ ... ] }
//   key        field whose value identifies an object: an existing one is updated, so seeding
//              twice does not duplicate
//   defaults   fields every object of the file gets unless it sets them itself
//   "_ref"     in an object: a name for it; later objects point at it with {"__ref": "name"}, or
//              name its objectId as text with {"__refId": "name"}
//   {"__op": "Delete"} removes a field that the app wrote since the last seeding, e.g. an answer
// Dates relative to the day of seeding, in local time, so the demo never goes stale:
//   {"__day": -1}                          "%Y-%m-%d" of yesterday
//   {"__dayText": "{10},{16},Spring Break"} the text with each {n} made the date n days on
//   {"__at": {"day": -3, "time": "15:30"}} a Parse Date at that local time
//   {"__dateTime": {"day": -3, "time": "15:30"}} that local time as a message shows it: "3/5/24, 3:30 PM"
// Files in seed/files/, uploaded once per seeding into the backend's file storage:
//   {"__file": "signature.png"}            the file reference a record keeps
//   {"__fileUrl": "signature.png"}         the address it is downloaded from
// seed/directory.json is the practice directory's data, read by the directory service.
// QMV_SEED_DIR names another folder of the same form (a load run's generated practice).
//
// node seed.js             load the seed
// node seed.js --if-empty  load it only when the database holds no practice yet

const fs = require('fs');
const path = require('path');
const settings = require('./settings').load();

const headers = {
  'X-Parse-Application-Id': settings.appId,
  'X-Parse-Master-Key': settings.masterKey,
  'Content-Type': 'application/json',
};

async function call(method, route, body) {
  const res = await fetch(`${settings.serverURL}/${route}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(15000),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} /${route} answered HTTP ${res.status}: ${text}`);
  return JSON.parse(text);
}

function routeFor(className) {
  const special = { _User: 'users', _Installation: 'installations', _Role: 'roles' };
  return special[className] || `classes/${encodeURIComponent(className)}`;
}

// Noon keeps a daylight-saving change from moving the date to a neighbouring day.
function dayFromToday(offset, hours = 12, minutes = 0) {
  const d = new Date();
  d.setHours(12, 0, 0, 0);
  d.setDate(d.getDate() + offset);
  d.setHours(hours, minutes, 0, 0);
  return d;
}

function dayText(offset) {
  const d = dayFromToday(offset);
  const two = n => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

function localTime({ day, time }) {
  const [h, m] = time.split(':').map(Number);
  return { __type: 'Date', iso: dayFromToday(day, h, m).toISOString() };
}

// The `dateTime` text of the app: month/day/two-digit year, the 12-hour clock, no leading zeros
// but on the minutes.
function messageTime({ day, time }) {
  const [h, m] = time.split(':').map(Number);
  const d = dayFromToday(day, h, m);
  const hour = d.getHours() % 12 === 0 ? 12 : d.getHours() % 12;
  const year = String(d.getFullYear() % 100).padStart(2, '0');
  return `${d.getMonth() + 1}/${d.getDate()}/${year}, ${hour}:${String(d.getMinutes()).padStart(2, '0')} ${d.getHours() < 12 ? 'AM' : 'PM'}`;
}

function fileNamesIn(value, names = new Set()) {
  if (Array.isArray(value)) value.forEach(v => fileNamesIn(v, names));
  else if (value && typeof value === 'object') {
    for (const key of ['__file', '__fileUrl']) if (typeof value[key] === 'string') names.add(value[key]);
    Object.values(value).forEach(v => fileNamesIn(v, names));
  }
  return names;
}

async function upload(name) {
  if (!/^[\w.-]+$/.test(name)) throw new Error(`seed file name "${name}" is not a plain file name`);
  const body = fs.readFileSync(path.join(settings.seedDir, 'files', name));
  const type = name.endsWith('.png') ? 'image/png' : 'application/octet-stream';
  const res = await fetch(`${settings.serverURL}/files/${name}`, {
    method: 'POST',
    headers: { ...headers, 'Content-Type': type },
    body,
    signal: AbortSignal.timeout(15000),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(`upload of ${name} answered HTTP ${res.status}: ${text}`);
  return JSON.parse(text);
}

function resolve(value, refs, files = new Map()) {
  if (Array.isArray(value)) return value.map(v => resolve(v, refs, files));
  if (value && typeof value === 'object') {
    if (typeof value.__ref === 'string') {
      const target = refs.get(value.__ref);
      if (!target) throw new Error(`seed refers to unknown "${value.__ref}"`);
      return { __type: 'Pointer', className: target.className, objectId: target.objectId };
    }
    if (typeof value.__refId === 'string') {
      const target = refs.get(value.__refId);
      if (!target) throw new Error(`seed refers to unknown "${value.__refId}"`);
      return target.objectId;
    }
    if (typeof value.__day === 'number') return dayText(value.__day);
    if (typeof value.__dayText === 'string') {
      return value.__dayText.replace(/\{([+-]?\d+)\}/g, (_, n) => dayText(Number(n)));
    }
    if (value.__at) return localTime(value.__at);
    if (value.__dateTime) return messageTime(value.__dateTime);
    if (typeof value.__file === 'string') {
      const { name, url } = files.get(value.__file);
      return { __type: 'File', name, url };
    }
    if (typeof value.__fileUrl === 'string') return files.get(value.__fileUrl).url;
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, resolve(v, refs, files)]));
  }
  return value;
}

// {"__op": "Delete"} takes away a field that the app wrote since the last seeding (an answer);
// sent for a field the object does not have, PostgreSQL fails on the column that may not exist.
function withoutIdleDeletes(data, existing) {
  return Object.fromEntries(
    Object.entries(data).filter(
      ([field, value]) => !(value && value.__op === 'Delete' && !(field in existing)),
    ),
  );
}

// The classes exist from the server's start on (schema/); the version record comes with any seed.
async function isEmpty() {
  const { count } = await call('GET', 'classes/TherapistFile?count=1&limit=0');
  return count === 0;
}

async function seed() {
  const dir = settings.seedDir;
  const files = fs.readdirSync(dir).filter(f => /^\d+-.*\.json$/.test(f)).sort();
  const refs = new Map();
  const uploads = new Map();
  let created = 0;
  let updated = 0;
  for (const file of files) {
    const { className, key, defaults = {}, objects } = JSON.parse(fs.readFileSync(path.join(dir, file), 'utf8'));
    const route = routeFor(className);
    for (const name of fileNamesIn(objects)) {
      if (!uploads.has(name)) uploads.set(name, await upload(name));
    }
    for (const raw of objects) {
      const { _ref, ...fields } = { ...defaults, ...raw };
      const data = resolve(fields, refs, uploads);
      let existing;
      if (key !== undefined) {
        const where = encodeURIComponent(JSON.stringify({ [key]: data[key] }));
        const found = await call('GET', `${route}?where=${where}&limit=1`);
        existing = found.results[0];
      }
      let objectId;
      if (existing) {
        objectId = existing.objectId;
        await call('PUT', `${route}/${objectId}`, withoutIdleDeletes(data, existing));
        updated++;
      } else {
        objectId = (await call('POST', route, withoutIdleDeletes(data, {}))).objectId;
        created++;
      }
      if (_ref) refs.set(_ref, { className, objectId });
    }
  }
  console.log(`seed: ${created} created, ${updated} updated from ${files.length} file(s)`);
}

async function main() {
  if (process.argv.includes('--if-empty') && !(await isEmpty())) {
    console.log('seed: database already has app data, not seeding');
    return;
  }
  await seed();
}

main().catch(err => {
  console.error(`seed failed: ${err.message}`);
  process.exit(1);
});
