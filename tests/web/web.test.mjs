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
import { copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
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
function playNative(script, { scores, cutShort, args = [] } = {}) {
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
  const run = spawnSync(nativeGame, ['--data', dir, '--headless', '--script', 'script.txt', '--dump-state', 'dump.json', ...args],
    { cwd: dir, encoding: 'utf8', timeout: 120000 });
  const result = {
    status: run.status,
    stdout: run.stdout,
    stderr: run.stderr,
    dump: readFileSync(join(dir, 'dump.json'), 'utf8'),
    scores: existsSync(join(dir, 'pak', 'scores.dat')) ? readFileSync(join(dir, 'pak', 'scores.dat')) : null,
    narration: existsSync(join(dir, 'narration.txt')) ? readFileSync(join(dir, 'narration.txt'), 'utf8') : null,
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
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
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

// The logo picture cut short, as a damaged download would leave it, and the
// device menu answered: the game ends by its own rules at the logo.
const endOnADamagedLogo = async (page) => {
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

    // The canvas at whole pixels for each game column and row (tested at
    // every ratio below), as near 4:3 as they go.
    const box = await page.locator('#screen').boundingBox();
    assert.equal(box.width % 320, 0, 'the canvas is shown at a whole scale across');
    assert.equal(box.height % 200, 0, 'the canvas is shown at a whole scale down');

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
    assert.ok(ending.samplesPlayed > 0, 'the audio worklet played it');
    assert.deepEqual(page.consoleLines.filter((line) => /deprecat|ScriptProcessor/i.test(line)), [], 'no deprecation warning');
    console.log(`figure: sound rendered ${ending.samplesQueued} samples, played ${ending.samplesPlayed}`);
    assert.deepEqual(page.errors, []);
    // Another game: a new page, at the device menu again.
    await page.getByRole('button', { name: 'Play again' }).click();
    await page.waitForFunction(() => window.kestrelPage.exitStatus === null && window.kestrelPage.firstFrameMs !== null);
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
    await endOnADamagedLogo(page);
    assert.equal(await page.evaluate(() => window.kestrelPage.exitStatus), 1);
    const shown = await page.locator('#status').innerText();
    assert.match(shown, /Game over — reload to play again/);
    for (const line of message) assert.ok(shown.includes(line.trim()), `the page shows "${line}": ${shown}`);
    assert.ok(await page.getByRole('button', { name: 'Play again' }).isVisible(), 'the message comes with a button to play again');
  } finally {
    await context.close();
  }
});

test('figures: the size of the page, gzip-compressed', () => {
  let total = 0;
  for (const name of ['kestrel.wasm', 'kestrel.js', 'kestrel.data', 'index.html', 'page.js', 'page.css', 'narration.js', 'continue.js', 'sound-worklet.js',
    'service-worker.js', 'manifest.webmanifest']) {
    const size = gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
    total += size;
    console.log(`figure: ${name}: ${(size / 1024).toFixed(1)} KiB gzip-compressed`);
  }
  console.log(`figure: the whole page: ${(total / 1024).toFixed(1)} KiB gzip-compressed`);
  assert.ok(total > 0);
});

// ---- The screen at every pixel ratio: the page alone (no game), the canvas
// holding a checkerboard of single game pixels, photographed in device pixels.
async function openStill(options) {
  const context = await browser.newContext(options);
  await context.route('**/kestrel.js', (route) => route.fulfill({ body: '', contentType: 'text/javascript' }));
  const page = await context.newPage();
  await page.goto(base);
  await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const context2d = canvas.getContext('2d');
    const image = context2d.createImageData(320, 200);
    for (let y = 0; y < 200; y++) {
      for (let x = 0; x < 320; x++) {
        const at = (y * 320 + x) * 4;
        image.data.set([x & 1 ? 255 : 0, y & 1 ? 255 : 0, 128, 255], at);
      }
    }
    context2d.putImageData(image, 0, 0);
    document.getElementById('status').hidden = true;
  });
  return { context, page };
}
// The lengths of the runs of one colour channel along a line of the shot.
function runs(shot, { x, y, dx, dy }, channel) {
  const lengths = [];
  let last = -1;
  for (; x >= 0 && y >= 0 && x < shot.width && y < shot.height; x += dx, y += dy) {
    const p = shot.pixels[y * shot.width + x];
    if ((p & 0xff) !== 128) continue;  // outside the picture
    const value = (p >> channel) & 0xff;
    if (value !== last) lengths.push(0);
    lengths[lengths.length - 1]++;
    last = value;
  }
  return lengths;
}
test('every game row and column is the same whole number of device pixels at each pixel ratio', async () => {
  const cases = [
    { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 },
    { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1.25 },
    { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 2 },
    { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1.5 },
    { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
    { viewport: { width: 3840, height: 2160 }, deviceScaleFactor: 1 },  // 4K
  ];
  for (const options of cases) {
    const what = `${options.viewport.width} x ${options.viewport.height} at ratio ${options.deviceScaleFactor}`;
    const { context, page } = await openStill(options);
    try {
      const box = await page.locator('#screen').boundingBox();
      const shot = readRgbPng(await page.screenshot());
      const ratio = options.deviceScaleFactor;
      const middle = { x: Math.round((box.x + box.width / 2) * ratio), y: Math.round((box.y + box.height / 2) * ratio) };
      const across = runs(shot, { x: 0, y: middle.y, dx: 1, dy: 0 }, 16);
      const down = runs(shot, { x: middle.x, y: 0, dx: 0, dy: 1 }, 8);
      assert.equal(across.length, 320, `${what}: 320 columns`);
      assert.equal(down.length, 200, `${what}: 200 rows`);
      assert.equal(new Set(across).size, 1, `${what}: uneven columns ${[...new Set(across)]}`);
      assert.equal(new Set(down).size, 1, `${what}: uneven rows ${[...new Set(down)]}`);
      const [column, row] = [across[0], down[0]];
      // As near 4:3 as whole pixels go, and as large as fits.
      assert.ok(Math.abs(row - 1.2 * column) <= 0.6 * column, `${what}: rows ${row}, columns ${column} far from 4:3`);
      const room = await page.evaluate(() => [document.getElementById('stage').clientWidth, document.getElementById('stage').clientHeight]);
      assert.deepEqual({ column, row }, await page.evaluate(([w, h, r]) => window.kestrelPage.wholePixels(w * r, h * r, r), [...room, ratio]));
      assert.ok(320 * column <= room[0] * ratio && 200 * row <= room[1] * ratio, `${what}: the picture fits`);
      console.log(`figure: ${what}: a game pixel is ${column} x ${row} device pixels`);
    } finally {
      await context.close();
    }
  }
});

test('the keys the game has no use for stay the browser\'s', async () => {
  const { context, page } = await openStill();
  try {
    await page.evaluate(() => {
      window.taken = {};
      window.addEventListener('keydown', (event) => { window.taken[event.code + (event.altKey ? '+alt' : '') + (event.ctrlKey ? '+ctrl' : '')] = event.defaultPrevented; });
    });
    const cases = [
      ['F5', false], ['F11', false], ['F12', false], ['F3', false], ['Control+r', false], ['Control+w', false],
      ['Alt+ArrowLeft', false], ['Numpad5', true], ['Enter', true], ['Space', true], ['F1', true], ['Control+c', true],
    ];
    for (const [key] of cases) await page.keyboard.press(key);
    const taken = await page.evaluate(() => window.taken);
    const name = (key) => key.replace(/^(Control|Alt)\+(.*)$/, (_, m, k) => `${k.length === 1 ? 'Key' + k.toUpperCase() : k}+${m === 'Alt' ? 'alt' : 'ctrl'}`);
    for (const [key, game] of cases) assert.equal(taken[name(key)], game, `${key} is ${game ? 'the game\'s' : 'the browser\'s'}`);
  } finally {
    await context.close();
  }
});

test('sound on or off and its volume are kept across reloads', async () => {
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    await page.keyboard.press('Shift');  // a gesture: the sound starts
    await page.waitForFunction(() => window.kestrelPage.soundRunning);
    await page.locator('#volume').fill('30');
    assert.equal(await page.evaluate(() => window.kestrelPage.volume), 0.09, 'the slider sets the gain');
    await page.getByRole('button', { name: 'Sound: on' }).click();
    await page.reload();
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    assert.equal(await page.locator('#volume').inputValue(), '30');
    assert.equal(await page.locator('#sound').innerText(), 'Sound: off');
    assert.equal(await page.locator('#sound').getAttribute('aria-pressed'), 'false');
    await page.keyboard.press('Shift');
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.kestrelPage.soundRunning), false, 'sound kept off starts with no gesture');
    await page.getByRole('button', { name: 'Sound: off' }).click();
    await page.waitForFunction(() => window.kestrelPage.soundRunning);
    assert.equal(await page.evaluate(() => window.kestrelPage.volume), 0.09);
    await page.reload();
    assert.equal(await page.locator('#sound').innerText(), 'Sound: on');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('after one visit the page loads and plays offline, and a new build replaces the kept one', async () => {
  const native = nativeScreens();
  // A copy of the site of its own, so that the test can make a new build of it.
  const copy = mkdtempSync(join(tmpdir(), 'kestrel-site-'));
  cpSync(site, copy, { recursive: true });
  const own = await serve(copy, 0);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.goto(`http://127.0.0.1:${own.address().port}/`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    const kept = await page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith('kestrel-')));
    assert.equal(kept.length, 1, 'one cache of the site');
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512', 'any']);

    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null, null, { timeout: 20000 });
    await page.keyboard.type('1');
    await press(page, 'Enter');
    await page.waitForTimeout(300);
    await press(page, 'Space');
    await untilScreen(page, native.screens.logo, 'the logo, offline');
    await context.setOffline(false);

    // A new build: another page around the game, and so another worker (the
    // compressed forms of the files it changes are gone from it).
    for (const name of ['index.html', 'service-worker.js']) {
      for (const suffix of ['.gz', '.br']) rmSync(join(copy, name + suffix), { force: true });
    }
    const worker = readFileSync(join(copy, 'service-worker.js'), 'utf8');
    writeFileSync(join(copy, 'index.html'), readFileSync(join(copy, 'index.html'), 'utf8').replace('<h1>Kestrel</h1>', '<h1>Kestrel, again</h1>'));
    writeFileSync(join(copy, 'service-worker.js'), worker.replace(/kestrel-[0-9a-f]{16}/, 'kestrel-0000000000000000'));
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    // (waitForFunction takes a promise for true: the test polls itself.)
    for (let end = Date.now() + 20000; ; await page.waitForTimeout(200)) {
      const names = await page.evaluate(async () => (await caches.keys()).join());
      if (names === 'kestrel-0000000000000000') break;
      assert.ok(Date.now() < end, `the new build's cache alone is kept: ${names}`);
    }
    await page.reload();
    assert.equal(await page.locator('h1').innerText(), 'Kestrel, again', 'the new build is the one shown');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    own.close();
    rmSync(copy, { recursive: true, force: true });
  }
});

test('figures: on a 1.6 Mbit/s link the page shows the bytes loaded, then the first frame', async () => {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
    // The first page a tab loads is not all held to the link's pace: one before it.
    await page.goto(base + 'icon.svg');
    const going = page.goto(base);
    const shown = [];
    for (let end = Date.now() + 30000; Date.now() < end; await page.waitForTimeout(100)) {
      const now = await page.evaluate(() => [window.kestrelPage?.firstFrameMs ?? null, document.getElementById('status').innerText]).catch(() => [null, '']);
      if (now[0] !== null) break;
      shown.push(now[1]);
    }
    await going;
    const firstFrameMs = await page.evaluate(() => window.kestrelPage.firstFrameMs);
    assert.notEqual(firstFrameMs, null, 'the first frame came');
    const counts = shown.map((text) => /Loading… (\d+)/.exec(text)).filter(Boolean).map((m) => Number(m[1]));
    assert.ok(new Set(counts).size >= 3, `the bytes loaded were shown as they came: ${[...new Set(shown)].join(' | ')}`);
    assert.deepEqual(counts, [...counts].sort((a, b) => a - b), 'the count only grows');
    console.log(`figure: first frame on a 1.6 Mbit/s link: ${firstFrameMs.toFixed(0)} ms (the bytes loaded shown ${new Set(counts).size} times)`);
  } finally {
    await context.close();
  }
});

// ---- A phone: the game played with the fingers only.
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
test('on a phone a voyage starts and is played with taps only, as the native game with the direct pointer', async () => {
  // Aye and Nay of the dialogs, Continue of the one after the booklet's.
  const nay = [160, 110], aye = [64, 110], carryOn = [112, 130];
  const place = ([x, y]) => `place ${x} ${y}\nwait 5\nsettle\n`;
  const tap = (at) => place(at) + 'button down\nbutton up\nwait 20\nsettle\n';
  const native = playNative('type 3\nkey enter\nsettle\nscreenshot booklet.png\nkey space\nsettle\nscreenshot spaced.png\n' +
    place(aye) + place(nay) + 'screenshot dragged.png\n' + tap(nay) + 'screenshot davey.png\n' + tap(carryOn) +
    'wait 120\nsettle\nscreenshot log.png\n' + tap(nay) + 'screenshot chart.png\n', { args: ['--direct-pointer'] });
  assert.equal(native.status, 0, native.stderr);
  const context = await browser.newContext(phone);
  try {
    const page = await openPage(context);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    assert.equal(await page.evaluate(() => window.kestrelPage.touch), true, 'the page found the touch screen');
    const key = (name) => page.getByRole('button', { name, exact: true }).tap();
    await key('3');
    await key('Enter');
    await untilScreen(page, native.screens.booklet, 'the booklet question, the mouse chosen with taps');
    await key('A key (space)');
    await untilScreen(page, native.screens.spaced, 'the booklet question after the on-screen key');
    // A picture's pixel where the page shows it.
    const box = await page.locator('#screen').boundingBox();
    const at = ([x, y]) => [box.x + ((x + 0.5) / 320) * box.width, box.y + ((y + 0.5) / 200) * box.height];
    const cdp = await context.newCDPSession(page);
    const finger = (type, [x, y]) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
    // A drag from Aye to Nay moves the arrow and presses nothing.
    await finger('touchStart', at(aye));
    for (let i = 1; i <= 8; i++) {
      await finger('touchMove', at([aye[0] + ((nay[0] - aye[0]) * i) / 8, aye[1]]));
      await page.waitForTimeout(30);
    }
    await finger('touchEnd', at(nay));
    await untilScreen(page, native.screens.dragged, 'the arrow dragged to Nay, nothing pressed');
    const tapAt = async (where) => page.touchscreen.tap(...at(where));
    await tapAt(nay);
    await untilScreen(page, native.screens.davey, 'Nay tapped');
    await tapAt(carryOn);
    await untilScreen(page, native.screens.log, 'Continue tapped: the log question after the title', 30000);
    await tapAt(nay);
    await untilScreen(page, native.screens.chart, 'the chart, reached with taps only');
    // The whole picture and the keys fit the phone, in portrait and landscape.
    for (const viewport of [phone.viewport, { width: 844, height: 390 }]) {
      await page.setViewportSize(viewport);
      await page.waitForTimeout(200);
      const shown = await page.locator('#screen').boundingBox();
      assert.ok(shown.x >= 0 && shown.y >= 0 && shown.x + shown.width <= viewport.width && shown.y + shown.height <= viewport.height,
        `the picture fits ${viewport.width} x ${viewport.height}`);
      for (const button of await page.locator('#keys button').all()) {
        const b = await button.boundingBox();
        assert.ok(b && b.y + b.height <= viewport.height && b.x + b.width <= viewport.width, `the key ${await button.innerText()} is on screen at ${viewport.width} x ${viewport.height}`);
        assert.ok(!(b.x < shown.x + shown.width && shown.x < b.x + b.width && b.y < shown.y + shown.height && shown.y < b.y + b.height), 'no key over the picture');
      }
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('the name is typed through a text field, as the system keyboard gives it', async () => {
  const context = await browser.newContext(phone);
  try {
    const page = await openPage(context, '?touch');
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    await page.getByRole('button', { name: 'Type a name (the system\'s keyboard)' }).tap();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'the field has the focus');
    // What a virtual keyboard does: text put into the field, no key named.
    await page.evaluate(() => {
      window.takenRecords = [];
      const kestrel = window.Module.kestrel, take = kestrel.takeInput;
      kestrel.takeInput = (records, most) => {
        const n = take(records, most);
        for (let i = 0; i < n; i++) window.takenRecords.push([...records.subarray(i * 4, i * 4 + 4)]);
        return n;
      };
      const field = document.getElementById('typing');
      field.value = 'Ab';
      field.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'Ab' }));
    });
    await page.waitForTimeout(300);
    const posted = await page.evaluate(() => ({ records: window.takenRecords, left: document.getElementById('typing').value }));
    assert.deepEqual(posted.records.filter((r) => r[0] === 1), [[1, 4, 1, 65], [1, 5, 0, 98]], 'A (shifted) and b, as keys with their characters');
    assert.equal(posted.left, '', 'the field is emptied for the next letter');
  } finally {
    await context.close();
  }
});

// ---- A screen reader: the live regions beside the canvas.
const liveText = (page, id) => page.evaluate((which) => document.getElementById(which).textContent.trim(), id);
test('a screen reader hears every dialog and the thing under the arrow, as the native game tells them', async () => {
  const native = playNative('narration narration.txt\n' + wonScript);
  assert.equal(native.status, 0, native.stderr);
  const heard = native.narration.trimEnd().split('\n');
  const context = await browser.newContext();
  try {
    await context.route('**/scripts/won.txt', (route) => route.fulfill({ body: wonScript, contentType: 'text/plain' }));
    const page = await openPage(context, '?headless&script=scripts/won.txt');
    await page.waitForFunction(() => window.kestrelPage.exitStatus !== null, null, { timeout: 60000 });
    const told = await page.evaluate(() => window.kestrelNarration.told.map(({ kind, text }) => `${kind}: ${text}`));
    assert.deepEqual(told, heard, 'the page was told what the native game tells, in the same order');
    assert.ok(told.includes('arrow: Casablanca') && told.includes('arrow: door'), 'a port and the store\'s door were named');
    const dialogs = told.filter((line) => line.startsWith('dialog: '));
    assert.ok(dialogs.length > 100, `every dialog of the voyage was told (${dialogs.length})`);
    // What the regions hold: the last dialog and the last thing named.
    assert.equal('dialog: ' + (await liveText(page, 'narration-shown')), dialogs.at(-1));
    assert.equal('arrow: ' + (await liveText(page, 'narration-pointer')), told.filter((l) => l.startsWith('arrow: ')).at(-1));
    for (const id of ['narration-shown', 'narration-pointer']) {
      assert.equal(await page.locator('#' + id).getAttribute('aria-live'), 'polite');
    }
    // The text with no box: the device menu, the name as typed and the table, each line kept in its region.
    const texts = told.filter((line) => line.startsWith('text: '));
    for (const line of ['* Pointing device Selection Menu *', 'Selection?', 'What are ye called?', 'Anna Lindqvist', '1) Admiral 15037 Anna Lindqvist']) {
      assert.ok(texts.includes('text: ' + line), `told: ${line}`);
    }
    const kept = await page.evaluate(() => [...document.getElementById('narration-text').children].map((line) => line.textContent));
    assert.ok(kept.length > 10, 'the table\'s lines each in the region');
    assert.deepEqual(kept.map((line) => 'text: ' + line), texts.slice(-kept.length), 'the last lines told, in order');
    assert.equal(await page.locator('#narration-text').getAttribute('aria-live'), 'polite');
    // Not seen: both inside a box of one pixel that shows nothing of them.
    const unseen = await page.locator('#narration').boundingBox();
    assert.ok(unseen.width <= 1 && unseen.height <= 1, 'the live regions are not seen');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('narration')).overflow), 'hidden');
    assert.equal(await page.evaluate(() => document.getElementById('narration').parentElement.id), 'stage', 'beside the canvas');
    assert.deepEqual(page.errors.filter((e) => e !== 'ExitStatus'), []);
  } finally {
    await context.close();
  }
});

test('with the fingers, each dialog is in the live region as it opens, and the chart names the port under the arrow', async () => {
  const context = await browser.newContext(phone);
  try {
    const page = await openPage(context);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    const hears = async (id, pattern, what) => {
      await page.waitForFunction(([which, source]) => new RegExp(source).test(document.getElementById(which).textContent.trim()),
        [id, pattern.source], { timeout: 30000 }).catch(() => {});
      assert.match(await liveText(page, id), pattern, what);
    };
    const key = (name) => page.getByRole('button', { name, exact: true }).tap();
    await hears('narration-text', /3\) MouseSelection\?$/, 'the device menu, line by line');
    await key('3');
    await key('Enter');
    await hears('narration-text', /Mouse driver found!$/, 'the console\'s answer');
    await hears('narration-shown', /^Captain, Well have ye taken the time to read the instruction booklet yet\? Buttons: Aye, Nay\.$/, 'the booklet question');
    await key('A key (space)');
    const box = await page.locator('#screen').boundingBox();
    const at = ([x, y]) => [box.x + ((x + 0.5) / 320) * box.width, box.y + ((y + 0.5) / 200) * box.height];
    const cdp = await context.newCDPSession(page);
    const finger = (type, [x, y]) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
    const drag = async (from, to) => {
      await finger('touchStart', at(from));
      for (let i = 1; i <= 6; i++) {
        await finger('touchMove', at([from[0] + ((to[0] - from[0]) * i) / 6, from[1] + ((to[1] - from[1]) * i) / 6]));
        await page.waitForTimeout(30);
      }
      await finger('touchEnd', at(to));
    };
    const nay = [160, 110], aye = [64, 110], carryOn = [112, 130];
    await drag(aye, nay);
    await hears('narration-pointer', /^Nay$/, 'the arrow dragged onto Nay');
    await page.touchscreen.tap(...at(nay));
    await hears('narration-shown', /Davey Jones that is! Har! Har! Har! Button: Continue!$/, 'the dialog after the booklet');
    await page.touchscreen.tap(...at(carryOn));
    await hears('narration-shown', /Do ye need to read the ship's log\? Buttons: Aye, Nay\.$/, 'the log question');
    await page.touchscreen.tap(...at(nay));
    await hears('narration-shown', /Ye must now select thy destination from the chart! Button: Continue!$/, 'the chart\'s dialog');
    await page.touchscreen.tap(...at(carryOn));
    await page.waitForTimeout(500);
    // Casablanca's strip on the chart: byte columns 27 to 30, lines 36 to 96.
    await drag([40, 150], [112, 60]);
    await hears('narration-pointer', /^Casablanca$/, 'the port under the arrow');
    await drag([112, 60], [132, 50]);
    await hears('narration-pointer', /^Tangier$/, 'the next port');
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

// ---- Voyages kept and watched: a live run records itself in the browser's
// storage, goes on after a reload from exactly where it was left ("Continue
// last voyage"), and a recording is watched from a URL or a dropped file.
const recordingFile = (name) => `voyages/${name}`;
// The opening of tests/e2e/voyage.txt: to the chart, a course to Tobruk, the
// anchor weighed; the encounter of that passage follows. As a script and as
// the page's keys.
const toThePassage = [
  'type 1', 'key enter', 'key space', 'wait 20', 'settle',
  'key kp6 12', 'key kp5', 'wait 20', 'settle',
  'key kp5', 'wait 20', 'settle',
  'key kp4 12', 'key kp5', 'wait 20', 'settle', 'screenshot log.png',
  'key space', 'wait 20', 'settle', 'screenshot chart.png',
  'key kp5', 'wait 20', 'settle',
  'key kp7 30', 'key kp6 18', 'key kp2 9', 'key kp5', 'wait 20', 'settle', 'screenshot sail.png',
  'key kp4 12', 'key kp5', 'wait 20', 'settle',
];
// The battle left and the port reached.
const onToPort = ['key kp7 12', 'key kp3 2', 'key kp5', 'wait 20', 'settle', 'key kp4 12', 'key kp5', 'wait 20', 'settle'];
const pageKeys = { enter: 'Enter', space: 'Space' };
async function playLines(page, lines, native) {
  for (const line of lines) {
    const [command, name, count] = line.split(' ');
    if (command === 'type') await page.keyboard.type(name);
    else if (command === 'key') await press(page, pageKeys[name] || name.replace(/^kp/, 'Numpad'), Number(count || 1));
    else if (command === 'wait') await page.waitForTimeout(Number(name) * 55);
    else if (command === 'screenshot') await untilScreen(page, native.screens[name.replace(/\.png$/, '')], name);
  }
}
// The page's store of runs, opened as the page opens it.
const openRuns = () => new Promise((resolve, reject) => {
  const request = indexedDB.open('kestrel-voyages', 1);
  request.onupgradeneeded = () => {
    request.result.createObjectStore('runs', { keyPath: 'key' });
    request.result.createObjectStore('dropped');
  };
  request.onerror = () => reject(request.error);
  request.onsuccess = () => resolve(request.result);
});
const keptRuns = (page, withBytes = false) => page.evaluate(`(${openRuns})()`).then(() => page.evaluate((withBytes) => new Promise((resolve, reject) => {
  const request = indexedDB.open('kestrel-voyages', 1);
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const got = request.result.transaction('runs').objectStore('runs').getAll();
    got.onsuccess = () => resolve(got.result.map((run) => ({ key: run.key, size: run.bytes.length, ended: run.ended, bytes: withBytes ? [...run.bytes] : null })));
  };
}), withBytes));

test('a voyage reloaded in the middle of a passage is continued from exactly where it stood, and plays on', async () => {
  const native = playNative(toThePassage.join('\n') + '\n' + onToPort.join('\n') + '\nscreenshot port.png\ndump\n');
  assert.equal(native.status, 0, native.stderr);
  const context = await browser.newContext();
  try {
    const page = await openPage(context, '?dump');
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    assert.equal(await page.locator('#continue').isVisible(), false, 'nothing to continue in a new browser');
    await playLines(page, toThePassage, native);
    await page.waitForTimeout(1500);  // the encounter of the passage, under way
    // The player looks away: the game stands still, and the run so far is kept.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForFunction(() => window.kestrelPage.paused);
    await page.evaluate(() => window.kestrelPage.keepRun());
    const left = await page.evaluate(() => window.kestrelPage.requestDump());
    assert.ok(left.day > 0 || left.clockTicks > 0, 'a voyage under way');
    const shownBefore = await canvasPixels(page);
    // Loaded twice: a page left without a key pressed keeps the voyage the last run.
    for (let load = 0; load < 2; load++) {
      await page.reload();
      await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
      await page.waitForTimeout(1200);
    }
    const button = page.getByRole('button', { name: 'Continue last voyage' });
    assert.ok(await button.isVisible(), 'the button is shown for a run left unfinished');
    await Promise.all([page.waitForNavigation(), button.click()]);
    await page.waitForFunction(() => window.kestrelPage.continued === 'live', null, { timeout: 60000 });
    const replayMs = await page.evaluate(() => window.kestrelPage.replayMs);
    console.log(`figure: the page continued a run of ${(left.clockTicks / 18.2).toFixed(0)} s in ${replayMs.toFixed(0)} ms`);
    assert.equal(await page.evaluate(() => window.kestrelPage.paused), true, 'held where it was left');
    assert.deepEqual(await page.evaluate(() => window.kestrelPage.requestDump()), left, 'the state just before the reload');
    await untilScreen(page, shownBefore, 'the same screen, held');
    assert.ok(!new URL(page.url()).searchParams.has('continue'), 'a reload goes on with the continued run');
    // A key ends the pause (no key of the game's), and the voyage goes on to port.
    await press(page, 'Space');
    await page.waitForFunction(() => !window.kestrelPage.paused);
    await playLines(page, onToPort, native);
    await untilScreen(page, native.screens.port, 'the port after the continued passage');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.waitForFunction(() => window.kestrelPage.paused);
    await page.evaluate(() => window.kestrelPage.keepRun());
    const ashore = await page.evaluate(() => window.kestrelPage.requestDump());
    const expected = JSON.parse(native.dump);
    const atEnd = Array.isArray(expected) ? expected[expected.length - 1] : expected;
    for (const field of ['day', 'port', 'destination', 'men', 'gold']) assert.equal(ashore[field], atEnd[field], field);
    // The continued run is kept as one run again, beside the one it continued,
    // and the native game continues it to the same state.
    const runs = (await keptRuns(page, true)).sort((a, b) => b.key - a.key);
    assert.ok(runs.length >= 2, 'the continued run and the run it went on from');
    assert.ok(runs[0].size > runs[1].size, 'the newest run holds the old input and the new');
    const state = mkdtempSync(join(tmpdir(), 'kestrel-state-'));
    try {
      mkdirSync(join(state, 'kestrel'));
      writeFileSync(join(state, 'kestrel', 'last.kestrec'), Buffer.from(runs[0].bytes));
      writeFileSync(join(state, 'dump.txt'), 'dump\n');
      const natively = spawnSync(nativeGame, ['--data', dirname(nativePak), '--headless', '--continue', '--no-record-last',
        '--script', join(state, 'dump.txt'), '--dump-state', join(state, 'dump.json')],
      { encoding: 'utf8', timeout: 120000, env: { ...process.env, XDG_STATE_HOME: state } });
      assert.equal(natively.status, 0, natively.stderr);
      assert.deepEqual(JSON.parse(readFileSync(join(state, 'dump.json'), 'utf8'))[0], ashore, 'the page\'s run continued natively');
    } finally {
      rmSync(state, { recursive: true, force: true });
    }
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
  }
});

test('a kept run that cannot be continued is refused in one line and kept; one the game ended is not offered', async () => {
  const context = await browser.newContext();
  try {
    const page = await openPage(context);
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    // A foreign record put where the last run is kept.
    await page.evaluate(() => new Promise((resolve) => {
      const request = indexedDB.open('kestrel-voyages', 1);
      request.onsuccess = () => {
        const transaction = request.result.transaction('runs', 'readwrite');
        transaction.objectStore('runs').put({ key: Date.now() + 1e9, bytes: new TextEncoder().encode('a letter, not a recording'), ended: false });
        transaction.oncomplete = resolve;
      };
    }));
    await page.reload();
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Continue last voyage' }).click()]);
    await page.waitForFunction(() => window.kestrelPage.continued === 'refused', null, { timeout: 20000 });
    const said = await page.locator('#voyage-note').innerText();
    assert.match(said, /cannot be continued: not a recording/);
    assert.equal(said.split('\n').length, 1, 'one line');
    assert.ok((await keptRuns(page)).some((run) => run.size === 25), 'the foreign record is kept');
    // The game as usual: the device menu takes its keys.
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    assert.equal(await page.evaluate(() => window.kestrelPage.exitStatus), null);
    // A run the game ends by its own rules (here a damaged data file) leaves nothing to continue.
    await endOnADamagedLogo(page);
    await page.waitForTimeout(500);
    await page.reload();
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    assert.equal(await page.locator('#continue').isVisible(), false, 'no button for a run the game ended');
  } finally {
    await context.close();
  }
});

test('?watch= and a dropped file play a recording of the native game to its end dump; a damaged one is refused in one line', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'kestrel-watch-'));
  const script = 'type 1\nkey enter\nkey space\nwait 20\nsettle\nkey kp6 12\nkey kp5\nwait 20\nsettle\nkey kp5\nwait 20\nsettle\nquit\n';
  let recording, playedDump;
  try {
    const made = playNative(script, { args: ['--record', join(dir, 'made.kestrec')] });
    assert.equal(made.status, 0, made.stderr);
    recording = readFileSync(join(dir, 'made.kestrec'));
    const played = spawnSync(nativeGame, ['--data', dirname(nativePak), '--headless', '--playback', join(dir, 'made.kestrec'),
      '--dump-state', join(dir, 'played.json')], { encoding: 'utf8', timeout: 120000 });
    assert.equal(played.status, 0, played.stderr);
    playedDump = JSON.parse(readFileSync(join(dir, 'played.json'), 'utf8'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  const context = await browser.newContext();
  try {
    await context.route('**/voyages/made.kestrec', (route) => route.fulfill({ body: recording, contentType: 'application/octet-stream' }));
    await context.route('**/voyages/cut.kestrec', (route) => route.fulfill({ body: recording.subarray(0, 30), contentType: 'application/octet-stream' }));
    const page = await openPage(context, `?watch=${recordingFile('made.kestrec')}&dump`);
    await page.waitForFunction(() => window.kestrelPage.exitStatus !== null, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => window.kestrelPage.exitStatus), 0);
    assert.deepEqual(JSON.parse(await page.evaluate(() => window.kestrelPage.dump)), playedDump, 'the native playback\'s end');
    assert.deepEqual(await keptRuns(page), [], 'a watched voyage is no run of the page\'s');

    // Dropped on the page: played the same way.
    await page.goto(base + '?dump');
    await page.waitForFunction(() => window.kestrelPage.firstFrameMs !== null);
    await Promise.all([page.waitForNavigation(), page.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'voyage.kestrec'));
      document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [...recording])]);
    await page.waitForFunction(() => window.kestrelPage.exitStatus !== null, null, { timeout: 60000 });
    assert.deepEqual(JSON.parse(await page.evaluate(() => window.kestrelPage.dump)), playedDump, 'the dropped file\'s end');

    // A damaged one, and one that is not there: one line each.
    for (const [name, said] of [['cut.kestrec', /voyages\/cut\.kestrec is no usable recording/], ['gone.kestrec', /voyages\/gone\.kestrec cannot be played: 404/]]) {
      await page.goto(base + `?watch=${recordingFile(name)}`);
      await page.waitForFunction(() => window.kestrelPage.watching === 'refused' || window.kestrelPage.exitStatus !== null, null, { timeout: 20000 });
      await page.waitForTimeout(200);
      const shown = await page.locator('#status').innerText();
      assert.match(shown, said);
      assert.equal(shown.trim().split('\n').filter((line) => line.trim()).length, 2, `one line and the button: ${shown}`);
      assert.ok(await page.getByRole('button', { name: 'Play', exact: true }).isVisible());
    }
  } finally {
    await context.close();
  }
});
