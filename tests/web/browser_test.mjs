// The web site in a real browser: Debian's chromium, driven by puppeteer-core, opens the page
// served on 127.0.0.1 and plays a session through it, checked against the headless host's
// record of the same keys (tessivar-web-reference): the credits and the main menu cell for
// cell, the main menu's canvas pixel for pixel as the window draws it, the periodic table
// against the frame buffer, the tones, the on-screen keys and the program's end. It prints
// the site's size and the time to the title picture, and leaves the main menu's screenshot.
//
// node browser_test.mjs SITE_FOLDER REFERENCE_FOLDER OUTPUT_FOLDER
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import zlib from 'node:zlib';
import { checkAccessibility, checkPhoneTyping, checkReflow } from './accessibility_checks.mjs';
import { checkAnswerFiles } from './answer_file_checks.mjs';
import { launchChromium, rendererCpuPercent } from './chromium.mjs';
import { checkInstallAndOffline } from './offline_checks.mjs';
import { checkEarlierRecord, checkRecord, checkRecordGuards, checkTwoTabs, checkWithoutIndexedDb } from './record_checks.mjs';
import { checkSlowSoundStart } from './sound_checks.mjs';
import { walkFirefox } from './firefox_walk.mjs';
import { differingRows } from './session_steps.mjs';
import { serve } from './static_server.mjs';

const [site, referenceFolder, output, unpacked] = process.argv.slice(2);
if (!output) {
  console.error('usage: node browser_test.mjs SITE_FOLDER REFERENCE_FOLDER OUTPUT_FOLDER');
  process.exit(2);
}
const reference = JSON.parse(fs.readFileSync(path.join(referenceFolder, 'reference.json')));
const failures = [];
function check(ok, message) {
  if (!ok) failures.push(message);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${message}`);
}

// --- the site, served as a static host would --------------------------------------------

const server = await serve(site);
const address = server.address;

let siteBytes = 0, siteGzip = 0;
for (const name of fs.readdirSync(site)) {
  const bytes = fs.readFileSync(path.join(site, name));
  siteBytes += bytes.length;
  siteGzip += zlib.gzipSync(bytes, { level: 9 }).length;
}
console.log(`site: ${fs.readdirSync(site).sort().join(', ')}: ${(siteBytes / 1024).toFixed(0)} kB, ` +
            `${(siteGzip / 1024).toFixed(0)} kB with gzip -9`);
check(siteBytes <= 1024 * 1024 && siteGzip <= 400 * 1024,
      'the site is at most 1 MB, and 400 kB with gzip -9');

// --- the browser -----------------------------------------------------------------------

const browser = await launchChromium();
const page = await browser.newPage();
await page.setViewport({ width: 1000, height: 800 });
const errors = [];
page.on('pageerror', (error) => errors.push(error.message));
page.on('console', (message) => {
  // Chromium's advice on reading the canvas back is about the test's own reading.
  if (message.text().includes('willReadFrequently')) return;
  if (message.type() === 'error' || message.type() === 'warn') errors.push(message.text());
});

const screenText = () => page.evaluate(() => window.tessivar.screenText());
async function waitForText(text, what) {
  try {
    await page.waitForFunction((t) => window.tessivar.screenText().some((row) => row.includes(t)),
                               { timeout: 20000, polling: 20 }, text);
    return true;
  } catch {
    check(false, `${what}: "${text}" never showed; the screen was:\n${(await screenText()).join('\n')}`);
    return false;
  }
}

function sameScreen(got, want, what) {
  const differing = differingRows(got, want);
  check(differing.length === 0, `${what}: every cell as the headless host's` +
        (differing.length ? `\n${differing.join('\n')}` : ''));
}

// The canvas's pixels (RGBA), taken in one go.
const canvasPixels = () => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
  return { width: canvas.width, height: canvas.height, pixels: btoa(text) };
});
const rgba = (name) => fs.readFileSync(path.join(referenceFolder, name));
// How many pixels differ in the first `rows` pixel rows (all where rows is not given).
function differingPixels(got, want, width, rows) {
  const bytes = rows === undefined ? want.length : rows * width * 4;
  let count = 0;
  for (let i = 0; i < bytes; i += 4) {
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++count;
  }
  return count;
}

// --- the session -----------------------------------------------------------------------

const opened = Date.now();
await page.goto(address);
await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
const pictureMillis = await page.evaluate(() => window.tessivar.firstPictureMillis());
console.log(`the title picture: ${pictureMillis.toFixed(0)} ms after the page was opened`);
check(pictureMillis <= 1000, 'the title picture within 1 s');
check(await page.$eval('#notice', (n) => !n.hidden && n.textContent === 'click or press a key to start'),
      'the page asks for a click or a key before the sound');

if (await waitForText('Press any key to continue', 'the credits')) {
  sameScreen(await screenText(), reference.credits, 'the credits');
}
await page.keyboard.press('Enter');
check(await page.$eval('#notice', (n) => n.hidden), 'the notice is gone after the first key');
if (await waitForText('Beep Sounds are', 'the main menu')) {
  sameScreen(await screenText(), reference.menu, 'the main menu');
  const shown = await canvasPixels();
  const got = Buffer.from(shown.pixels, 'base64');
  const rows = 24 * reference.fontHeight;  // row 25 holds the real clock
  const fewest = Math.min(...reference.menuImages.map((name) =>
    differingPixels(got, rgba(name), shown.width, rows)));
  check(shown.width === 640 && shown.height === 25 * reference.fontHeight,
        `the text screen is 640 x ${25 * reference.fontHeight} (${shown.width} x ${shown.height})`);
  check(fewest === 0, `the main menu's canvas is the window's render pixel for pixel (${fewest} differ)`);
  fs.mkdirSync(output, { recursive: true });
  await (await page.$('#screen')).screenshot({ path: path.join(output, 'web-main-menu.png') });

  // Waiting on the menu, the program wakes for its clock once a second and for the blinking
  // brackets (3.75 times a second), no more.
  const before = await page.evaluate(() => window.tessivar.sleeps());
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const perSecond = ((await page.evaluate(() => window.tessivar.sleeps())) - before) / 2;
  check(perSecond <= 5.5, `waiting on the menu wakes the page ${perSecond} times a second`);

  // Alt+Enter fills the screen and gives it back; the program does not see it.
  const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 2000 }).catch(() => {});
  const filled = await fullScreen();
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 2000 }).catch(() => {});
  check(filled === 'machine' && (await fullScreen()) === null, 'Alt+Enter toggles full screen');
  sameScreen(await screenText(), reference.menu, 'the main menu after Alt+Enter');

  // Once the tones have been silent a while the sound rests, and the page costs little while
  // it waits: the clock and the blinking brackets are all it draws, only the cells that
  // change (here the 4 columns by 9 rows of the brackets, 3.75 times a second).
  await new Promise((resolve) => setTimeout(resolve, 5000));
  const soundState = await page.evaluate(() => window.tessivar.soundState());
  check(soundState === 'suspended', `the sound rests 5 s after the last tone (${soundState})`);
  const pixelsBefore = await page.evaluate(() => window.tessivar.shownPixels());
  const cpu = await rendererCpuPercent(page, 10);
  const pixels = ((await page.evaluate(() => window.tessivar.shownPixels())) - pixelsBefore) / 10;
  console.log(`waiting on the menu, the sound resting: the renderer takes ${cpu.toFixed(2)} % ` +
              `of a core, and ${pixels.toFixed(0)} pixels a second go to the canvas`);
  // (The brackets' area is 32 x 144 pixels; their whole rows would be 640 x 144.)
  check(pixels < 640 * 144 * 3.75 / 4,
        `only the changed cells go to the canvas (${pixels.toFixed(0)} pixels a second)`);
  // About 0.9 % here, in software rendering (a page that changes one cell 4.75 times a second
  // takes 0.6 %); the bound is for what would cost far more, such as a page that never sleeps.
  check(cpu < 1.5, `waiting on the menu costs the renderer ${cpu.toFixed(2)} % of a core (under 1.5)`);
}
const soundedBefore = await page.evaluate(() => window.tessivar.soundedTones());

await page.keyboard.press('4');
const table = rgba(reference.table.file);
let tableDiffers = -1;
try {
  // The picture comes whole in one frame: once the canvas has its size, it is there.
  await page.waitForFunction((width, height) => {
    const canvas = document.getElementById('screen');
    return canvas.width === width && canvas.height === height;
  }, { timeout: 10000, polling: 20 }, reference.table.width, reference.table.height);
  const shown = await canvasPixels();
  tableDiffers = differingPixels(Buffer.from(shown.pixels, 'base64'), table, shown.width);
} catch { /* never shown */ }
check(tableDiffers === 0, `the periodic table is the frame buffer pixel for pixel (${tableDiffers} differ)`);
await page.keyboard.press('Enter');
await waitForText('Beep Sounds are', 'the main menu after the picture');

// The chirp of the menu, after the sound has rested, is played again and on time.
const sounded = await page.evaluate(() => [window.tessivar.soundedTones(), window.tessivar.lateTones()]);
check(sounded[0] > soundedBefore && sounded[1] === 0,
      `the tones after the rest sound on time (${sounded[0] - soundedBefore} more, ${sounded[1]} late)`);

const tones = await page.evaluate(() => window.tessivar.tones());
const sameTones = tones.length === reference.tones.length && tones.every(([hz, , seconds], i) =>
  hz === reference.tones[i][0] && Math.abs(seconds - reference.tones[i][1]) < 1 / 48000 + 1e-6);
check(sameTones, `the tones are the headless host's (${tones.length} of ${reference.tones.length})` +
      (sameTones ? '' : `\n  page: ${JSON.stringify(tones)}\n  want: ${JSON.stringify(reference.tones)}`));
// The tones the program asked for before the one before had ended lie end to end, as on the
// headless host.
let gaps = 0;
for (let i = 1; i < Math.min(tones.length, reference.tones.length); ++i) {
  const [, length, asked] = reference.tones[i - 1];
  if (reference.tones[i][2] > asked + length + 1e-6) continue;  // after a silence
  if (Math.abs(tones[i][1] - (tones[i - 1][1] + tones[i - 1][2])) > 1e-4) ++gaps;
}
check(gaps === 0, `no gap between the tones of a pattern (${gaps})`);

// A touch screen's keys: a tap shows them; F10 asks to quit, N stays.
await page.touchscreen.tap(500, 300);
check(await page.$eval('#keys', (k) => getComputedStyle(k).display !== 'none'), 'a touch shows the on-screen keys');
await page.click('#keys button[data-key="F10"]');
await waitForText('E X I T I N G', 'F10 on the on-screen keys');
await page.click('#keys button[data-key="n"]');
await waitForText('Beep Sounds are', 'N on the on-screen keys');
// A typed entry through the field, as an on-screen keyboard fills it (input events only).
await page.click('#keys button[data-key="2"]');
await waitForText('Find Data by:', '2 on the on-screen keys');
await page.click('#keys button[data-key="1"]');
await waitForText('? ', '1 on the on-screen keys');
await page.evaluate(() => {
  const field = document.getElementById('typing');
  field.value = 'iron';
  field.dispatchEvent(new InputEvent('input', { data: 'iron', inputType: 'insertText' }));
});
await page.click('#keys button[data-key="Enter"]');
if (await waitForText('ELECTRON', 'an entry typed into the field')) {
  check((await screenText()).some((row) => row.includes('Iron')), 'an entry typed into the field finds iron');
}
await page.click('#keys button[data-key="Escape"]');
await waitForText('Find Data by:', 'Esc on the on-screen keys');
await page.click('#keys button[data-key="Escape"]');
await waitForText('Beep Sounds are', 'Esc on the on-screen keys');

// F10 and Y end the program; the page says so.
await page.keyboard.press('F10');
await waitForText('E X I T I N G', 'F10');
await page.keyboard.press('y');
try {
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('Tessivar has ended'),
                             { timeout: 10000 });
  check(true, 'the page says when the program has ended');
} catch {
  check(false, 'the page says when the program has ended');
}
// The keys Tessivar keeps from the browser; any of them starts it again, from the title. Tab
// is the page's: it moves the focus.
const kept = await page.evaluate(() => ['F1', 'F5', 'F12', 'Escape', 'Backspace', 'Tab'].filter((key) =>
  !document.dispatchEvent(new KeyboardEvent('keydown', { key, code: key, bubbles: true, cancelable: true }))));
check(kept.join() === 'F1,F5,F12,Escape,Backspace',
      `F1 to F12, Esc and Backspace are kept from the browser, Tab is not (kept: ${kept.join(', ')})`);
if (await waitForText('A study aid for the chemical elements', 'a key after the end')) {
  check(await page.$eval('#status', (s) => s.textContent === ''), 'a key after the end starts the title again');
}
check(errors.length === 0, `no error in the page${errors.length ? ': ' + errors.join('; ') : ''}`);
console.log(`the session took ${((Date.now() - opened) / 1000).toFixed(1)} s`);
await page.close();
await checkAccessibility(browser, address, check);
await checkPhoneTyping(browser, address, check);
await checkInstallAndOffline(browser, site, address, unpacked, check);
// Every file of the site, and of the zip a teacher hands out, readable by all: a web server of
// another user serves them (the icons were once the builder's alone).
const unreadable = fs.readdirSync(site).filter((name) => (fs.statSync(path.join(site, name)).mode & 0o444) !== 0o444);
check(unreadable.length === 0, `every file of the site is readable by all${unreadable.length ? ' (not ' + unreadable.join(', ') + ')' : ''}`);
const zipModes = execFileSync('python3', ['-c',
  'import sys, zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, format((i.external_attr >> 16) & 0o777, "o"))',
  path.join(output, 'site.zip')]).toString().trim().split('\n');
const closed = zipModes.filter((line) => (parseInt(line.split(' ')[1], 8) & 0o444) !== 0o444);
check(zipModes.length > 5 && closed.length === 0, `every file of the zip is readable by all${closed.length ? ' (not ' + closed.join(', ') + ')' : ''}`);
await checkReflow(browser, address, check);
await checkRecord(browser, address, check);
await checkWithoutIndexedDb(browser, address, check);
await checkTwoTabs(browser, address, check);
await checkRecordGuards(browser, address, check);
await checkAnswerFiles(browser, address, check);
await checkSlowSoundStart(browser, address, check);
await walkFirefox(site, reference, check);
// A record as the earlier pages wrote it with SQLite (page size, journal and schema as theirs).
const earlier = path.join(output, 'earlier.sqlite3');
fs.rmSync(earlier, { force: true });
execFileSync('python3', ['-c', `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""PRAGMA journal_mode=DELETE;
CREATE TABLE answers (id INTEGER PRIMARY KEY, at INTEGER NOT NULL, number INTEGER NOT NULL, given TEXT NOT NULL,
  asked TEXT NOT NULL, answer TEXT NOT NULL, right INTEGER NOT NULL);
ALTER TABLE answers ADD COLUMN symbol TEXT NOT NULL DEFAULT '';
ALTER TABLE answers ADD COLUMN name TEXT NOT NULL DEFAULT '';
CREATE TABLE shown (id INTEGER PRIMARY KEY, at INTEGER NOT NULL, number INTEGER NOT NULL, how TEXT NOT NULL);
INSERT INTO answers (at, number, symbol, name, given, asked, answer, right) VALUES
  (1766600000, 8, 'O', 'Oxygen', 'symbol', 'name', 'oxygen', 1),
  (1766600010, 8, 'O', 'Oxygen', 'symbol', 'number', '9', 0),
  (1766600050, 79, 'Au', 'Gold', 'name', 'number', '79', 1);
INSERT INTO shown (at, number, how) VALUES (1766600100, 79, 'find');
PRAGMA user_version=3; PRAGMA application_id=1414747730;""")
db.close()`, earlier]);
await checkEarlierRecord(browser, address, check, earlier);

await browser.close();
server.close();
if (failures.length) {
  console.error(`${failures.length} check(s) failed`);
  process.exit(1);
}
