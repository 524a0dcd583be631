'use strict';
// Waits until every given URL answers 2xx, printing a dot per round, bounded by a deadline.
// Gives up at once when the watched process has died, since no answer can come then.
//
// node wait_up.js [--once] [--timeout SECONDS] [--pid PID] URL...
// exit 0: all answered; 1: deadline passed or process gone

const args = process.argv.slice(2);
let once = false;
let timeout = 60;
let pid = 0;
const urls = [];
while (args.length) {
  const a = args.shift();
  if (a === '--once') once = true;
  else if (a === '--timeout') timeout = Number(args.shift());
  else if (a === '--pid') pid = Number(args.shift());
  else urls.push(a);
}

function alive(p) {
  try {
    process.kill(p, 0);
    return true;
  } catch (err) {
    return err.code === 'EPERM';
  }
}

async function answers(url) {
  try {
    const res = await fetch(url, { signal: AbortSignal.timeout(2000) });
    await res.arrayBuffer();
    return res.ok;
  } catch {
    return false;
  }
}

async function main() {
  const deadline = Date.now() + timeout * 1000;
  for (;;) {
    const ok = await Promise.all(urls.map(answers));
    if (ok.every(Boolean)) return 0;
    if (once) return 1;
    if (pid && !alive(pid)) {
      process.stdout.write(' process ended\n');
      return 1;
    }
    if (Date.now() > deadline) {
      process.stdout.write(' no answer in time\n');
      return 1;
    }
    process.stdout.write('.');
    // Polling pace between two rounds of real requests, not a wait for a result.
    await new Promise(r => setTimeout(r, 250));
  }
}

main().then(code => process.exit(code));
