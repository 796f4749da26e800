// How busy the page keeps the browser's main thread while the game waits at
// the device menu, at a dialog, at the chart and in a passage battle with the
// enemy in sight: the share of wall time Chromium spent in tasks (its own
// TaskDuration metric) over a few seconds at each; and the battle loop's
// cycles a second, and how often the game gave the browser the main thread
// back there, beside what an empty timer loop at that pace costs this browser
// on this machine (the floor the page's share cannot go under at that pace).
// A benchmark: it prints figures and asserts nothing. Needs build-web/site (./web.sh).
//   node tests/web/bench_page.mjs
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { serve } from '../../web/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.KESTREL_WEB_SITE || join(root, 'build-web/site');
const server = await serve(site, 0);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
const cdp = await page.context().newCDPSession(page);
await cdp.send('Performance.enable');

const taskSeconds = async () =>
  (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
async function measure(label, ms) {
  const busy0 = await taskSeconds();
  const t0 = performance.now();
  await page.waitForTimeout(ms);
  const share = ((await taskSeconds()) - busy0) / ((performance.now() - t0) / 1000);
  console.log(`${label.padEnd(34)} ${(share * 100).toFixed(1)} % of the main thread`);
}
// Keypad presses a little apart, as a player's are; then time for the screen.
async function press(key, count = 1, settleMs = 0) {
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    await page.waitForTimeout(100);
  }
  await page.waitForTimeout(settleMs);
}

await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
await page.waitForTimeout(1000);
await measure('device menu (a key wait):', 4000);
await page.keyboard.type('1');
await press('Enter');
await press('Space', 1, 3000);
await measure('booklet question over the logo:', 4000);
await press('Numpad6', 12);  // Nay
await press('Numpad5', 1, 2500);
await press('Numpad5', 1, 7000);  // Continue, then the title's five seconds
await press('Numpad6', 12);  // Nay to the log
await press('Numpad5', 1, 2500);
await press('Numpad5', 1, 3000);  // the chart's dialog
await measure('chart:', 4000);
// Tobruk from the clip's top left corner, then weigh anchor: 6 days at sea
// always bring an encounter.
await press('Numpad7', 30);
await press('Numpad6', 18);
await press('Numpad2', 9);
await press('Numpad5', 1, 2500);
await press('Numpad4', 12);
await press('Numpad5', 1, 6000);
// The deck of the battle screen is mostly magenta (rows 115 to 164): if it is
// not there, the presses went astray and the last figure is not the battle's.
const deckShare = await page.evaluate(() => {
  const data = document.getElementById('screen').getContext('2d').getImageData(0, 115, 320, 50).data;
  let magenta = 0;
  for (let i = 0; i < data.length; i += 4) magenta += data[i] === 0xaa && data[i + 1] === 0 && data[i + 2] === 0xaa;
  return magenta / (data.length / 4);
});
if (deckShare < 0.3) console.log('(the battle screen was not reached: its figure is of another screen)');
// The game's waits, counted from here on.
await page.evaluate(() => {
  const kestrel = window.Module.kestrel, wait = kestrel.wait;
  window.benchWaits = 0;
  kestrel.wait = (...args) => {
    window.benchWaits++;
    return wait(...args);
  };
});
const cycles = () => page.evaluate(() => [window.Module._kestrel_battle_cycles(), window.benchWaits, performance.now()]);
const [cycles0, waits0, t0] = await cycles();
await measure('passage battle, enemy in sight:', 5000);
const [cycles1, waits1, t1] = await cycles();
const seconds = (t1 - t0) / 1000;
console.log(`${'battle loop:'.padEnd(34)} ${((cycles1 - cycles0) / seconds).toFixed(0)} cycles a second (1,000 wanted)`);
const wakes = (waits1 - waits0) / seconds;
console.log(`${'battle, the game\'s waits:'.padEnd(34)} ${wakes.toFixed(0)} a second`);
// The same number of timer tasks a second, doing nothing, in a page of its own.
await page.goto(`http://127.0.0.1:${server.address().port}/icon.svg`);
await page.evaluate((every) => {
  let due = performance.now();
  const loop = () => {
    due += every;
    setTimeout(loop, Math.max(0, due - performance.now()));
  };
  loop();
}, 1000 / wakes);
await measure('an empty timer loop at that pace:', 5000);
await browser.close();
server.close();
