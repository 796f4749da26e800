// The browser build in headless Chromium: the page against the native game.
// Every screen the page shows is compared pixel for pixel with the native
// headless game's screenshot of the same moment (so the colours are the CGA
// palette's exactly); the score table kept in the browser's storage survives
// a reload; a script played in the page ends in the native run's state dump.
// Prints the page's size and its time to the first frame.
//
// Needs build-web/site (./web.sh) and the native build (build/kestrel, its pak/):
// KESTREL_WEB_SITE, KESTREL_NATIVE and CHROMIUM name others.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

import { serve } from '../../web/serve.mjs';
import { readRgbPng } from './png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.KESTREL_WEB_SITE || join(root, 'build-web/site');
const nativeGame = process.env.KESTREL_NATIVE || join(root, 'build/kestrel');
const nativePak = join(dirname(nativeGame), 'pak');
const scoreFile = '/home/web_user/.local/share/kestrel/scores.dat';

// The sixteen colours of the CGA, and the four of the game's palette 1.
const cga16 = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
const palette1 = [0x000000, 0x55ffff, 0xff55ff, 0xffffff];

// ---- The native game, headless, in a data directory of its own.
function playNative(script, { scores, cutShort } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'kestrel-web-'));
  mkdirSync(join(dir, 'pak'));
  for (const name of readdirSync(nativePak).filter((n) => /\.(pak|spr|fnt)$/i.test(n))) {
    copyFileSync(join(nativePak, name), join(dir, 'pak', name));
  }
  if (scores) writeFileSync(join(dir, 'pak', 'scores.dat'), scores);
  if (cutShort) {
    const file = join(dir, 'pak', readdirSync(join(dir, 'pak')).find((n) => n.toLowerCase() === cutShort));
    writeFileSync(file, readFileSync(file).subarray(0, 40));
  }
  writeFileSync(join(dir, 'script.txt'), script);
  const run = spawnSync(nativeGame, ['--data', dir, '--headless', '--script', 'script.txt', '--dump-state', 'dump.json'],
    { cwd: dir, encoding: 'utf8', timeout: 120000 });
  const result = {
    status: run.status,
    stdout: run.stdout,
    stderr: run.stderr,
    dump: readFileSync(join(dir, 'dump.json'), 'utf8'),
    scores: existsSync(join(dir, 'pak', 'scores.dat')) ? readFileSync(join(dir, 'pak', 'scores.dat')) : null,
    screens: {},
  };
  for (const name of readdirSync(dir).filter((n) => n.endsWith('.png'))) {
    result.screens[name.replace(/\.png$/, '')] = readRgbPng(readFileSync(join(dir, name))).pixels;
  }
  rmSync(dir, { recursive: true, force: true });
  return result;
}

const keys = (name, count) => `key ${name}\n`.repeat(count);
// From the device menu (the keypad) to the chart and the score screen of a
// voyage ended by Ctrl-Break, then the end of the program; a screenshot at
// every stop the page is checked at.
const tourScript =
  'type 1\nkey enter\nkey space\nwait 5\nscreenshot logo.png\nsettle\nscreenshot booklet.png\n' +
  keys('kp6', 12) + 'key kp5\nwait 20\nsettle\nscreenshot davey.png\n' +
  'key kp5\nwait 20\nsettle\nscreenshot title.png\n' +
  keys('kp6', 12) + 'key kp5\nwait 20\nsettle\nscreenshot chart.png\n' +
  'key kp5\nwait 20\nsettle\nscreenshot course.png\n' +
  'break\nwait 20\nsettle\nscreenshot scores.png\n' +
  'key space\nwait 20\nsettle\nscreenshot again.png\nbreak\nwait 20\nsettle\n';

// ---- The page.
let server, browser, base;
before(async () => {
  server = await serve(site, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--mute-audio'],
  });
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(context, query = '') {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(base + query);
  return page;
}

function canvasPixels(page) {
  return page.evaluate(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
    const out = new Array(320 * 200);
    for (let i = 0; i < out.length; i++) out[i] = (data[i * 4] << 16) | (data[i * 4 + 1] << 8) | data[i * 4 + 2];
    return out;
  });
}

// Waits until the canvas shows exactly the native game's screen.
async function untilScreen(page, expected, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let differing = -1;
  while (Date.now() < end) {
    const pixels = await canvasPixels(page);
    differing = pixels.reduce((n, p, i) => n + (p !== expected[i]), 0);
    if (differing === 0) return pixels;
    await page.waitForTimeout(50);
  }
  assert.fail(`${what}: the canvas never showed the native screen (${differing} pixels differ); ` +
    `page errors: ${page.errors.join('; ') || 'none'}`);
}

function assertColours(pixels, allowed, what) {
  const seen = [...new Set(pixels)];
  const foreign = seen.filter((c) => !allowed.includes(c)).map((c) => c.toString(16));
  assert.deepEqual(foreign, [], `${what}: colours outside the palette`);
  return seen;
}

// Keys at a player's pace: the game takes one pointer step a key while it
// waits, and lets keys that come faster than it moves go.
const press = async (page, key, count = 1) => {
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    await page.waitForTimeout(120);
  }
};

const wonScript = readFileSync(join(root, 'tests/e2e/won.txt'), 'utf8');
let nativeWon = null, nativeTour = null;
function nativeScreens() {
  nativeWon ??= playNative(wonScript);
  nativeTour ??= playNative(tourScript, { scores: nativeWon.scores });
  return nativeTour;
}
test('the native game gives the screens the page is checked against', () => {
  const native = nativeScreens();
  assert.equal(nativeWon.status, 0, nativeWon.stderr);
  assert.ok(nativeWon.scores, 'the won voyage wrote the score table');
  assert.equal(native.status, 0, native.stderr);
  for (const name of ['logo', 'booklet', 'davey', 'title', 'chart', 'course', 'scores', 'again']) {
    assert.ok(native.screens[name], `native screenshot ${name}`);
  }
});

test('the page plays from the device menu to the end of the program as the native game', async () => {
  const native = nativeScreens();
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
  try {
    // A voyage won before: played in the page from its script, the score
    // table the game writes kept in the browser's storage.
    await context.route('**/scripts/won.txt', (route) => route.fulfill({ body: wonScript, contentType: 'text/plain' }));
    let page = await openPage(context, '?headless&storage&script=scripts/won.txt');
    await page.waitForFunction(() => window.kestrelPage.exitStatus !== null, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => window.kestrelPage.exitStatus), 0);
    await page.waitForFunction(() => window.kestrelPage.filesSaved > 0);
    const stored = await page.evaluate((file) => [...window.Module.FS.readFile(file)], scoreFile);
    assert.deepEqual(Buffer.from(stored), nativeWon.scores, 'the page wrote the native game\'s score table');
    // That run ends inside a file system wait, whose end emscripten throws
    // with nothing of ours below it; the page proper must stay without errors.
    assert.deepEqual(page.errors.filter((e) => e !== 'ExitStatus'), []);
    page.errors.length = 0;

    // A new page load: the table must come back from storage before the game starts.
    await page.goto(base);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    const firstFrameMs = await page.evaluate(() => window.kestrelPage.firstFrameMs);
    console.log(`figure: time from load to the first frame: ${firstFrameMs.toFixed(0)} ms`);

    // The canvas keeps 4:3 at a whole scale of 320 x 240.
    const box = await page.locator('#screen').boundingBox();
    assert.equal(box.width * 3, box.height * 4, 'the canvas is shown at 4:3');
    assert.equal(box.width % 320, 0, 'the canvas is shown at a whole scale');

    await page.keyboard.type('1');
    await press(page, 'Enter');
    await page.waitForTimeout(300);
    await press(page, 'Space');
    const logo = await untilScreen(page, native.screens.logo, 'the logo');
    assert.deepEqual(assertColours(logo, palette1, 'the logo').sort(), [...palette1].sort(),
      'the logo shows all four colours of the palette');
    assertColours(await untilScreen(page, native.screens.booklet, 'the booklet question'), palette1, 'the dialog');
    await press(page, 'Numpad6', 12);
    await press(page, 'Numpad5');
    await untilScreen(page, native.screens.davey, 'the dialog after the booklet');
    await press(page, 'Numpad5');
    assertColours(await untilScreen(page, native.screens.title, 'the title'), cga16, 'the title');
    await press(page, 'ArrowRight', 12);  // the arrow keys move the pointer as keypad 6 does
    await press(page, 'Numpad5');
    await untilScreen(page, native.screens.chart, 'the chart');
    await press(page, 'Numpad5');
    await untilScreen(page, native.screens.course, 'the chart waiting for a course');
    await press(page, 'Control+c');  // Ctrl-Break
    // The score screen shows the table read back from storage.
    await untilScreen(page, native.screens.scores, 'the score screen with the saved table');
    await press(page, 'Space');
    await untilScreen(page, native.screens.again, 'another voyage?');
    await press(page, 'Pause');  // Ctrl-Break again: the end of the program
    await page.waitForFunction(() => window.kestrelPage.exitStatus !== null, null, { timeout: 10000 });
    const ending = await page.evaluate(() => ({ ...window.kestrelPage, output: null }));
    assert.equal(ending.exitStatus, 0);
    assert.match(await page.locator('#status').innerText(), /Game over — reload to play again/);
    // The first key started the sound: the game rendered it, the audio callback played it.
    assert.ok(ending.soundRunning, 'the sound started');
    assert.ok(ending.samplesQueued > 48000, `the game rendered sound (${ending.samplesQueued} samples)`);
    assert.ok(ending.samplesPlayed > 0, 'the audio callback played it');
    console.log(`figure: sound rendered ${ending.samplesQueued} samples, played ${ending.samplesPlayed}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('the mouse, captured by a click on the picture, moves the pointer and presses', async () => {
  const native = playNative('type 3\nkey enter\nsettle\nscreenshot booklet.png\nkey space\nsettle\nscreenshot spaced.png\n' +
    'mouse 60 0\nsettle\nscreenshot moved.png\nbutton down\nbutton up\nwait 20\nsettle\nscreenshot pressed.png\n');
  assert.equal(native.status, 0, native.stderr);
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    await page.keyboard.type('3');
    await press(page, 'Enter');
    await untilScreen(page, native.screens.booklet, 'the booklet question, the mouse chosen');
    await press(page, 'Space');
    await untilScreen(page, native.screens.spaced, 'the booklet question after a key');
    const box = await page.locator('#screen').boundingBox();
    const x = box.x + box.width / 2, y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();  // captures the mouse: no press in the game
    await page.mouse.up();
    await page.waitForFunction(() => document.pointerLockElement === document.getElementById('screen'));
    await page.waitForTimeout(500);
    await untilScreen(page, native.screens.spaced, 'the capturing click pressed nothing', 1000);
    await page.mouse.move(x + 60, y);
    await untilScreen(page, native.screens.moved, 'the pointer moved by 60 counts');
    await page.mouse.down();
    await page.waitForTimeout(150);
    await page.mouse.up();
    await untilScreen(page, native.screens.pressed, 'the press');
    // Leaving the page gives the mouse back (Esc does too, the browser's own way).
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForFunction(() => document.pointerLockElement === null, null, { timeout: 5000 });
  } finally {
    await context.close();
  }
});

test('F1 shows the help over the picture, and a page left pauses the game, its sound stopped', async () => {
  const native = playNative('type 1\nkey enter\nkey space\nwait 5\nsettle\nscreenshot booklet.png\n' +
    'key f1\nscreenshot help.png\nkey pgdn\nscreenshot help2.png\nkey esc\n' +
    'focus lost\nscreenshot away.png\nkey space\n' + keys('kp6', 12) + 'key kp5\nwait 20\nsettle\nscreenshot davey.png\n');
  assert.equal(native.status, 0, native.stderr);
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    await page.keyboard.type('1');
    await press(page, 'Enter');
    await page.waitForTimeout(300);
    await press(page, 'Space');
    await untilScreen(page, native.screens.booklet, 'the booklet question');
    // While paused the game renders no sound: what it had queued stays as it was.
    const queuedWhilePaused = async () => {
      const before = await page.evaluate(() => window.kestrelPage.samplesQueued);
      await page.waitForTimeout(700);
      return (await page.evaluate(() => window.kestrelPage.samplesQueued)) - before;
    };
    await press(page, 'F1');
    await untilScreen(page, native.screens.help, 'the help of the logo');
    assert.equal(await page.evaluate(() => window.kestrelPage.paused), true);
    assert.equal(await queuedWhilePaused(), 0, 'sound rendered while help is open');
    await press(page, 'PageDown');
    await untilScreen(page, native.screens.help2, 'its second page');
    await press(page, 'Escape');
    await untilScreen(page, native.screens.booklet, 'the game again, as it was');
    assert.ok((await queuedWhilePaused()) > 0, 'the sound goes on after help');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await untilScreen(page, native.screens.away, 'the game paused while the page is left');
    assert.equal(await queuedWhilePaused(), 0, 'sound rendered while away');
    await press(page, 'Space');  // goes on, and is no press in the game
    await press(page, 'Numpad6', 12);
    await press(page, 'Numpad5');
    await untilScreen(page, native.screens.davey, 'the game goes on from where it stood');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
  // ?nopause: a page left goes on.
  const going = await browser.newContext();
  try {
    const page = await openPage(going, '?nopause');
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    await page.keyboard.type('1');
    await press(page, 'Enter');
    await page.waitForTimeout(300);
    await press(page, 'Space');
    await untilScreen(page, native.screens.booklet, 'the booklet question, with ?nopause');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForTimeout(500);
    await untilScreen(page, native.screens.booklet, 'no pause with ?nopause', 1000);
    assert.equal(await page.evaluate(() => window.kestrelPage.paused), false);
  } finally {
    await going.close();
  }
});

test('a gamepad is the joystick: its stick moves the pointer, its button presses', async () => {
  const native = playNative('type 2\nkey enter\nkey y\nkey enter\nkey space\nsettle\nscreenshot booklet.png\n' +
    'stick 1 0\nwait 3\nstick 0 0\nsettle\nfire down\nwait 1\nfire up\nwait 20\nsettle\n' +
    'screenshot log.png\n');
  assert.equal(native.status, 0, native.stderr);
  const context = await browser.newContext();
  try {
    // A pad of the standard layout, held by the test.
    await context.addInitScript(() => {
      const pad = { connected: true, axes: [0, 0], buttons: Array.from({ length: 16 }, () => ({ pressed: false })) };
      window.testPad = pad;
      navigator.getGamepads = () => [pad];
    });
    const page = await openPage(context);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    await page.keyboard.type('2');
    await press(page, 'Enter');
    await press(page, 'y');
    await press(page, 'Enter');
    await press(page, 'Space');  // calibrated centred
    await untilScreen(page, native.screens.booklet, 'the booklet question, the joystick chosen');
    // Nudges to the right, each until the arrow has moved, and the button
    // after each: a press off the buttons buzzes, the one on Aye opens the log.
    const pad = (change) => page.evaluate(change);
    let before = native.screens.booklet;
    let opened = false;
    let moves = 0;
    for (let nudge = 0; nudge < 40 && !opened; nudge++) {
      // A short push: the game reads the stick as often as it likes.
      await pad(() => new Promise((done) => {
        window.testPad.axes[0] = 1;
        setTimeout(() => { window.testPad.axes[0] = 0; done(); }, 10);
      }));
      await page.waitForTimeout(150);
      const now = await canvasPixels(page);
      if (process.env.DEBUG_SHOTS) await page.locator('#screen').screenshot({ path: `/tmp/nudge${nudge}.png` });
      if (now.every((p, i) => p === before[i])) continue;  // not a whole step yet
      moves++;
      await pad(() => { window.testPad.buttons[0].pressed = true; });
      await page.waitForTimeout(150);
      await pad(() => { window.testPad.buttons[0].pressed = false; });
      await page.waitForTimeout(400);
      before = await canvasPixels(page);
      opened = before.every((p, i) => p === native.screens.log[i]);
    }
    assert.ok(moves > 0, 'the stick moved the arrow');
    assert.ok(opened, 'the button on Aye opened the log, as natively');
  } finally {
    await context.close();
  }
});

test('a script played in the page ends in the same state dump as in the native game', async () => {
  const script = readFileSync(join(root, 'tests/e2e/break.txt'), 'utf8');
  const expected = playNative(script);
  assert.equal(expected.status, 0, expected.stderr);
  const context = await browser.newContext();
  try {
    await context.route('**/scripts/break.txt', (route) => route.fulfill({ body: script, contentType: 'text/plain' }));
    const page = await openPage(context, '?headless&script=scripts/break.txt');
    await page.waitForFunction(() => window.kestrelPage.exitStatus !== null, null, { timeout: 60000 });
    const result = await page.evaluate(() => ({ status: window.kestrelPage.exitStatus, dump: window.kestrelPage.dump }));
    assert.equal(result.status, expected.status);
    assert.ok(result.dump, 'the page left a dump');
    assert.deepEqual(JSON.parse(result.dump), JSON.parse(expected.dump));
  } finally {
    await context.close();
  }
});

test('a damaged data file ends the page with the native game\'s message and status', async () => {
  const expected = playNative('type 1\nkey enter\nkey space\nwait 200\n', { cutShort: 'logo.pak' });
  assert.equal(expected.status, 1, 'the native game ends with status 1');
  const message = expected.stdout.trim().split('\n').filter((line) => line.trim());
  assert.ok(message.length > 0, 'the native game says why');
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    // The logo picture cut short, as a damaged download would leave it.
    await page.evaluate(() => {
      const FS = window.Module.FS;
      FS.chmod('/data/pak', 0o755);
      const name = FS.readdir('/data/pak').find((n) => /^logo\.pak$/i.test(n));
      FS.writeFile('/data/pak/' + name, FS.readFile('/data/pak/' + name).subarray(0, 40));
    });
    await page.keyboard.type('1');
    await press(page, 'Enter');
    await page.waitForTimeout(300);
    await press(page, 'Space');
    await page.waitForFunction(() => window.kestrelPage.exitStatus !== null, null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.kestrelPage.exitStatus), 1);
    const shown = await page.locator('#status').innerText();
    assert.match(shown, /Game over — reload to play again/);
    for (const line of message) assert.ok(shown.includes(line.trim()), `the page shows "${line}": ${shown}`);
  } finally {
    await context.close();
  }
});

test('figures: the size of the page, gzip-compressed', () => {
  let total = 0;
  for (const name of ['kestrel.wasm', 'kestrel.js', 'kestrel.data', 'index.html', 'page.js', 'page.css']) {
    const size = gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
    total += size;
    console.log(`figure: ${name}: ${(size / 1024).toFixed(1)} KiB gzip-compressed`);
  }
  console.log(`figure: the whole page: ${(total / 1024).toFixed(1)} KiB gzip-compressed`);
  assert.ok(total > 0);
});
