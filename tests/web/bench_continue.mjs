// The cost of "Continue last voyage" in the page: an hour of play on the chart
// (a key every second, as tests/bench/bench_continue.sh plays it natively)
// recorded by the native game, kept in the page's storage as its last run, and
// continued in headless Chromium. Prints the recording's size, the time from
// the game's start to the replay's end, and whether the continued state is the
// recorded one. A benchmark: it prints figures and asserts nothing.
// Needs build-web/site (./web.sh) and the native build (build/).
//   node tests/web/bench_continue.mjs
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { serve } from '../../web/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.KESTREL_WEB_SITE || join(root, 'build-web/site');
const nativeGame = process.env.KESTREL_NATIVE || join(root, 'build/kestrel');

const work = mkdtempSync(join(tmpdir(), 'kestrel-bench-continue-'));
let recording, recorded;
try {
  const opening = readFileSync(join(root, 'tests/e2e/voyage.txt'), 'utf8').split('\n').slice(0, 39)
    .filter((line) => !line.startsWith('screenshot')).join('\n');
  writeFileSync(join(work, 'hour.txt'), opening + '\n' + 'key kp6\nwait 18\nkey kp4\nwait 18\n'.repeat(1800) + 'dump\nquit\n');
  const run = spawnSync(nativeGame, ['--headless', '--data', dirname(nativeGame), '--script', join(work, 'hour.txt'),
    '--record', join(work, 'hour.kestrec'), '--dump-state', join(work, 'recorded.json')], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(run.stderr);
  recording = readFileSync(join(work, 'hour.kestrec'));
  recorded = JSON.parse(readFileSync(join(work, 'recorded.json'), 'utf8'))[0];
} finally {
  rmSync(work, { recursive: true, force: true });
}

const server = await serve(site, 0);
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox', '--mute-audio'] });
try {
  const page = await browser.newPage();
  const base = `http://127.0.0.1:${server.address().port}/`;
  await page.goto(base + '?nopause');
  await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
  const key = await page.evaluate((bytes) => new Promise((done) => {
    const request = indexedDB.open('kestrel-voyages', 1);
    request.onsuccess = () => {
      const key = Date.now() + 1e9;
      const transaction = request.result.transaction('runs', 'readwrite');
      transaction.objectStore('runs').put({ key, bytes: new Uint8Array(bytes), savedAt: Date.now(), ended: false });
      transaction.oncomplete = () => done(key);
    };
  }), [...recording]);
  await page.goto(base + `?dump&continue=${key}`);
  await page.waitForFunction(() => window.kestrelPage.continued === 'live', null, { timeout: 600000 });
  const replayMs = await page.evaluate(() => window.kestrelPage.replayMs);
  const continued = await page.evaluate(() => window.kestrelPage.requestDump());
  console.log(`an hour of play: ${recording.length} bytes of recording`);
  console.log(`continued in the page in ${(replayMs / 1000).toFixed(2)} s; the same state: ${JSON.stringify(continued) === JSON.stringify(recorded) ? 'yes' : 'no'}`);
} finally {
  await browser.close();
  server.close();
}
