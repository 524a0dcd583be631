'use strict';
// A backend of many messages, and how fast Parse Server answers the phone's two frequent
// message queries on it: the messages are seeded straight into PostgreSQL (an insert per
// message through Parse Server would take hours), with the fields the app writes and the ACL
// the triggers give a text (its sender and receiver read it, the receiver writes it), between
// the parents of the load's generated practice and their two therapists, over the last year.
// Then some parents sign in, and the unread query of their list and the newest page of a
// conversation in both directions, as the phone sends them, are timed from this machine with their
// session.
//
// QMV_SETTINGS=... node backend_size.js --messages N --queries N   (./qmv load --backend-size N)

const fs = require('fs');
const path = require('path');
const { Client } = require('pg');
const settings = require('./settings').load();

const GOAL_MS = 20;
// The phone's windows: unread messages of 14 days, conversations of 14 days (the newest page of
// both directions is what every opening asks).
const WINDOW_DAYS = 14;
const CONVERSATION_NEWEST_PAGE = 50;
const UNREAD_PAGE = 100;
// A share of the year's messages are not yet read, most of them old ones nobody opened.
const UNREAD_SHARE = 0.02;
const SIGNED_IN_PARENTS = 20;

function argument(name, fallback) {
  const i = process.argv.indexOf(name);
  return i < 0 ? fallback : Number(process.argv[i + 1]);
}

const two = n => String(n).padStart(2, '0');
const dayText = d => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
const daysBefore = days => dayText(new Date(Date.now() - days * 86400000));

// Every parent with its two therapists: the generated practice's directory, as load_seed.js wrote it.
function practice() {
  const directory = JSON.parse(fs.readFileSync(path.join(settings.seedDir, 'directory.json'), 'utf8'));
  const tids = directory.therapists.map(t => t.tid);
  const parents = directory.parents.map((p, n) => ({
    ...p,
    tids: [tids[n % tids.length], tids[(n + 1) % tids.length]],
  }));
  return { parents, therapists: directory.therapists };
}

// One INSERT ... SELECT over generate_series per batch: the database makes the rows itself.
async function seed(db, count, parents) {
  await db.query('CREATE TEMP TABLE family (n int PRIMARY KEY, parent double precision, pid double precision, t1 double precision, t2 double precision, pname text)');
  const values = parents.map((p, n) => `(${n}, ${p.parentid}, ${p.children[0].pid}, ${p.tids[0]}, ${p.tids[1]}, '${p.username}')`);
  await db.query(`INSERT INTO family VALUES ${values.join(',')}`);
  const batch = 100000;
  for (let from = 0; from < count; from += batch) {
    const to = Math.min(count, from + batch);
    // Row i: family i mod F; to or from a therapist of it by i's bits; a moment of the last year.
    await db.query(
      `INSERT INTO "Message" ("objectId", "createdAt", "updatedAt", "parentSenderID", "parentReceiverID", pid,
         "senderName", text, "dateTime", "MDate", read, "onUpdate", _rperm, _wperm)
       SELECT 'bs' || lpad(to_hex(i), 8, '0'), at, at, sender, receiver, f.pid, sname,
              'Backend size text ' || i, to_char(at, 'FMMM/FMDD/YY, FMHH12:MI AM'), to_char(at, 'YYYY-MM-DD'),
              random() >= $3, 1.56,
              ARRAY['role:' || skind || sender::bigint, 'role:' || rkind || receiver::bigint],
              ARRAY['role:' || rkind || receiver::bigint]
       FROM (SELECT i, i % $4 AS fam, (i / $4) % 4 AS way,
                    now() - (random() * interval '365 days') AS at FROM generate_series($1::int, $2::int - 1) i) g
       JOIN family f ON f.n = g.fam
       CROSS JOIN LATERAL (SELECT
         CASE WHEN way < 2 THEN f.parent ELSE (CASE WHEN way = 2 THEN f.t1 ELSE f.t2 END) END AS sender,
         CASE WHEN way < 2 THEN (CASE WHEN way = 0 THEN f.t1 ELSE f.t2 END) ELSE f.parent END AS receiver,
         CASE WHEN way < 2 THEN 'parent' ELSE 'therapist' END AS skind,
         CASE WHEN way < 2 THEN 'therapist' ELSE 'parent' END AS rkind,
         CASE WHEN way < 2 THEN f.pname ELSE 'load.therapist' END AS sname) w`,
      [from, to, UNREAD_SHARE, parents.length],
    );
    process.stdout.write(`\rbackend size: ${to} of ${count} messages seeded`);
  }
  process.stdout.write('\n');
  await db.query('ANALYZE "Message"');
}

async function call(route, body, session) {
  const headers = {
    'X-Parse-Application-Id': settings.appId,
    'X-Parse-REST-API-Key': settings.restAPIKey,
    'X-Parse-REST-Client-Key': settings.clientKey,
    'Content-Type': 'application/json',
  };
  if (session) headers['X-Parse-Session-Token'] = session;
  const res = await fetch(`${settings.serverURL}/${route}`, { method: body ? 'POST' : 'GET', headers, body: body && JSON.stringify(body) });
  const answer = await res.json();
  // The route only: the body holds a password, the answer a session.
  if (!res.ok) throw new Error(`${route.split('?')[0]} answered HTTP ${res.status}: ${answer.error || ''}`);
  return answer;
}

const query = (className, q) =>
  `classes/${className}?` + Object.entries(q).map(([k, v]) => `${k}=${encodeURIComponent(typeof v === 'string' ? v : JSON.stringify(v))}`).join('&');

// What the phone asks: its list's unread messages, and the newest page of a conversation.
function unreadQuery(parent) {
  return query('Message', {
    where: { parentReceiverID: parent.parentid, read: false, MDate: { $gte: daysBefore(WINDOW_DAYS) } },
    order: 'objectId',
    limit: String(UNREAD_PAGE),
  });
}
function conversationQuery(parent) {
  const tid = parent.tids[0];
  return query('Message', {
    where: {
      $or: [
        { parentReceiverID: parent.parentid, parentSenderID: tid },
        { parentReceiverID: tid, parentSenderID: parent.parentid },
      ],
      MDate: { $gte: daysBefore(WINDOW_DAYS) },
    },
    limit: CONVERSATION_NEWEST_PAGE,
    order: '-createdAt,-objectId',
  });
}

function p99(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(0.99 * sorted.length) - 1)];
}

async function timed(count, make) {
  const times = [];
  let rows = 0;
  for (let i = 0; i < count; i++) {
    const { route, session } = make(i);
    const started = process.hrtime.bigint();
    const answer = await call(route, undefined, session);
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
    rows += answer.results.length;
  }
  const sorted = [...times].sort((a, b) => a - b);
  return { p99: p99(sorted), median: sorted[Math.floor(sorted.length / 2)], rows: rows / count };
}

// The plan PostgreSQL takes for the SQL Parse Server makes of the query: it must use an index.
async function planOf(db, sql, params) {
  const plan = await db.query(`EXPLAIN ${sql}`, params);
  return plan.rows.map(r => r['QUERY PLAN']).join('\n    ');
}

async function main() {
  const count = argument('--messages', 1000000);
  const queries = argument('--queries', 300);
  const { parents } = practice();
  const db = new Client({ host: '127.0.0.1', port: settings.databasePort, user: 'postgres', database: 'qmv' });
  await db.connect();
  const started = Date.now();
  await seed(db, count, parents);
  const total = (await db.query('SELECT count(*)::int AS n FROM "Message"')).rows[0].n;
  console.log(`backend size: ${total} messages in the backend, seeded in ${((Date.now() - started) / 1000).toFixed(0)} s`);

  const signedIn = [];
  for (const parent of parents.slice(0, SIGNED_IN_PARENTS)) {
    const { result } = await call('functions/signIn', { username: parent.username, password: parent.password });
    signedIn.push({ parent, session: result.sessionToken });
  }
  const pick = i => signedIn[i % signedIn.length];
  // A round of each first, so that the figures are of a running backend, not of its first query.
  await timed(signedIn.length, i => ({ route: unreadQuery(pick(i).parent), session: pick(i).session }));
  const unread = await timed(queries, i => ({ route: unreadQuery(pick(i).parent), session: pick(i).session }));
  const conversation = await timed(queries, i => ({ route: conversationQuery(pick(i).parent), session: pick(i).session }));

  const window = daysBefore(WINDOW_DAYS);
  const parent = signedIn[0].parent;
  const acl = `AND ("_rperm" IS NULL OR "_rperm" && ARRAY['*', 'role:parent${parent.parentid}'])`;
  console.log(`backend size: plan of the unread query:\n    ${await planOf(db,
    `SELECT * FROM "Message" WHERE "parentReceiverID" = $1 AND read = false AND "MDate" >= $2 ${acl} ORDER BY "objectId" LIMIT 100`,
    [parent.parentid, window])}`);
  console.log(`backend size: plan of the conversation query:\n    ${await planOf(db,
    `SELECT * FROM "Message" WHERE (("parentReceiverID" = $1 AND "parentSenderID" = $2) OR ("parentReceiverID" = $2 AND "parentSenderID" = $1)) AND "MDate" >= $3 ${acl} ORDER BY "createdAt" DESC, "objectId" DESC LIMIT 50`,
    [parent.parentid, parent.tids[0], window])}`);
  await db.end();

  const size = count.toLocaleString('en-US');
  const line = (name, r) => {
    const met = r.p99 <= GOAL_MS;
    console.log(`backend size: ${name}: median ${r.median.toFixed(1)} ms, ${r.rows.toFixed(1)} messages an answer`);
    console.log(`backend of ${size} messages: ${name} p99: ${r.p99.toFixed(1)} ms (goal <= ${GOAL_MS})${met ? '' : '  MISSED'}`);
    return met;
  };
  const met = [line('unread query', unread), line('conversation query', conversation)].every(Boolean);
  process.exit(met ? 0 : 1);
}

main().catch(err => {
  console.error(`backend size failed: ${err.message}`);
  process.exit(1);
});
