// The page as an app a class installs: its manifest and icons, no installability error, a
// visit and then a reload without a network that reaches the title, the main menu and a find
// with the learner's choices kept, a new build taken on the next visit with the old cache
// gone, and a phone on its side with cells of 8 CSS px that no key covers.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';
import { KnownDevices } from 'puppeteer-core';
import { findNumber, pause, toFind, waitFor } from './session_steps.mjs';
import { serve } from './static_server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// The PNG's width and height, from its header.
function pngSize(bytes) {
  return bytes.length > 24 ? [bytes.readUInt32BE(16), bytes.readUInt32BE(20)] : [0, 0];
}

async function checkManifest(page, address, check) {
  const href = await page.$eval('link[rel="manifest"]', (l) => l.getAttribute('href')).catch(() => null);
  check(href !== null, 'the page links a manifest');
  if (href === null) return;
  const manifest = await (await fetch(new URL(href, address))).json();
  check(manifest.name === 'Tessivar' && manifest.short_name === 'Tessivar' && manifest.description,
        'the manifest has a name, a short name and a description');
  check(manifest.start_url === '.' && manifest.scope === '.', 'its start_url and scope are relative');
  check(manifest.display === 'standalone' && manifest.theme_color && manifest.background_color,
        'it is standalone, with theme colours');
  check((manifest.categories || []).includes('education'), 'its category is education');
  const want = [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']];
  for (const [sizes, purpose] of want) {
    const icon = (manifest.icons || []).find((i) => i.sizes === sizes && (i.purpose || 'any').includes(purpose));
    let size = [0, 0];
    if (icon) size = pngSize(Buffer.from(await (await fetch(new URL(icon.src, address))).arrayBuffer()));
    check(icon && `${size[0]}x${size[1]}` === sizes, `an icon of ${sizes} for ${purpose} (${size.join('x')})`);
  }
  const client = await page.createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `Chromium reports no installability error` +
        (installabilityErrors.length ? `: ${JSON.stringify(installabilityErrors)}` : ''));
}

async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
                             { timeout: 20000 });
}

// Opened once, then again with no network: the title, the main menu, a find, and the
// learner's steady text kept.
async function checkOffline(browser, address, check, what) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.bringToFront();
  await page.goto(address);
  await waitFor(page, 'Press any key to continue', check, `${what}: the credits`);
  await page.click('#steady');  // a choice of the learner's, which must be kept
  const chosen = (await page.evaluate(() => window.tessivar.looks())).steady;
  try {
    await controlled(page);
  } catch {
    check(false, `${what}: the service worker takes the page`);
    await context.close();
    return;
  }
  await page.setOfflineMode(true);
  await page.reload();
  let ok = false;
  try {
    await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
    ok = await waitFor(page, 'Press any key to continue', check, `${what} offline: the credits`);
  } catch {
    check(false, `${what}: offline, the title picture never showed`);
  }
  if (ok) {
    await page.keyboard.press('Enter');
    await waitFor(page, 'Beep Sounds are', check, `${what} offline: the main menu`);
    await toFind(page, check);
    await findNumber(page, 79, check);
    check(await waitFor(page, 'Gold', check, `${what} offline: find 79`), `${what}: offline it starts, and finds gold`);
    const kept = (await page.evaluate(() => window.tessivar.looks())).steady;
    check(chosen && kept, `${what}: offline the learner's steady text is kept (chosen ${chosen}, kept ${kept})`);
  }
  await context.close();
}

// A second build with one file changed: the next visit takes it and drops the old cache.
async function checkNewBuild(browser, site, check) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'tessivar-site-'));
  for (const name of fs.readdirSync(site)) fs.copyFileSync(path.join(site, name), path.join(copy, name));
  const server = await serve(copy);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(server.address);
  await controlled(page).catch(() => {});
  const before = await page.evaluate(() => caches.keys());
  fs.appendFileSync(path.join(copy, 'page.js'), '\n// the second build\n');
  execFileSync(path.join(here, '../../web/service_worker.sh'), [copy]);
  await page.reload();
  let after = before;
  for (let i = 0; i < 100 && (after.length !== 1 || after[0] === before[0]); ++i) {
    await pause(100);
    after = await page.evaluate(() => caches.keys());
  }
  await page.reload();
  const served = await page.evaluate(() => fetch('page.js').then((r) => r.text()));
  check(before.length === 1 && after.length === 1 && after[0] !== before[0],
        `the next visit after a new build drops the old cache (${before} -> ${after})`);
  check(served.includes('the second build'), 'and the page then runs the new build\'s files');
  await context.close();
  server.close();
  fs.rmSync(copy, { recursive: true, force: true });
}

// A Pixel 5 on its side: the canvas's cells at least 8 CSS px wide, and no key over it.
async function checkPhone(browser, address, check) {
  const page = await browser.newPage();
  await page.emulate(KnownDevices['Pixel 5 landscape']);
  await page.goto(address);
  await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
  await pause(300);
  const layout = await page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const keys = [...document.querySelectorAll('#keys button, #keys input')].map((k) => k.getBoundingClientRect());
    const overlaps = keys.filter((k) => k.width > 0 && k.left < screen.right && k.right > screen.left &&
                                        k.top < screen.bottom && k.bottom > screen.top).length;
    return { cell: screen.width / 80, keys: keys.filter((k) => k.width > 0).length, overlaps,
             view: [window.innerWidth, window.innerHeight] };
  });
  check(layout.cell >= 8, `a Pixel 5 on its side shows cells ${layout.cell.toFixed(2)} CSS px wide (at least 8; view ${layout.view.join(' x ')})`);
  check(layout.keys > 0 && layout.overlaps === 0, `its on-screen keys are there (${layout.keys}) and cover no part of the screen (${layout.overlaps})`);
  await page.close();
  // Phones on their side, the iPhone SE's too: the whole screen in the view, and with Progress
  // open its button is still the button under a tap (not a cell of the table).
  for (const [width, height] of [[568, 320], [667, 375], [851, 393]]) {
    const phone = await browser.newPage();
    await phone.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await phone.goto(address);
    await phone.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
    await pause(300);
    const fits = await phone.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect();
      return c.top >= -0.5 && c.bottom <= innerHeight + 0.5 && c.height > 0;
    });
    check(fits, `a ${width} x ${height} phone on its side shows the whole screen`);
    await phone.tap('#show-progress');
    await phone.waitForFunction(() => document.querySelector('#progress table') !== null, { timeout: 5000 })
      .catch(() => {});
    const hit = await phone.evaluate(() => {
      const b = document.getElementById('show-progress').getBoundingClientRect();
      const at = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
      return at ? at.id || at.tagName : 'nothing';
    });
    check(hit === 'show-progress', `with Progress open on a ${width} x ${height} phone on its side, a tap on its button lands on it (${hit})`);
    await phone.close();
  }
}

// `folder` served by a web server running as another user (nobody), as a school's server
// would serve it: a file only its builder may read is refused there. Run by a user who cannot
// be another, it is served as it is.
async function serveAsAnotherUser(folder) {
  if (process.getuid?.() !== 0) return serve(folder);
  const room = fs.mkdtempSync(path.join(os.tmpdir(), 'tessivar-other-user-'));
  fs.chmodSync(room, 0o755);
  fs.cpSync(folder, path.join(room, 'site'), { recursive: true });  // with the files' modes
  fs.copyFileSync(path.join(here, 'static_server.mjs'), path.join(room, 'static_server.mjs'));
  fs.writeFileSync(path.join(room, 'serve.mjs'), "import { serve } from './static_server.mjs';\n" +
    'console.log((await serve(process.argv[2])).address);\n');
  for (const name of ['static_server.mjs', 'serve.mjs']) fs.chmodSync(path.join(room, name), 0o644);
  const server = spawn('setpriv', ['--reuid=nobody', '--regid=nogroup', '--clear-groups', process.execPath,
                                   path.join(room, 'serve.mjs'), path.join(room, 'site')],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve) => {
    server.stdout.once('data', (line) => resolve(line.toString().trim()));
    server.once('exit', () => resolve(null));
  });
  const close = () => {
    if (server.exitCode === null) server.kill();
    fs.rmSync(room, { recursive: true, force: true });
  };
  if (!address) close();
  return address ? { address, close } : null;
}

export async function checkInstallAndOffline(browser, site, address, unpacked, check) {
  const page = await browser.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
  await checkManifest(page, address, check);
  await page.close();
  await checkOffline(browser, address, check, 'the site');
  if (unpacked) {
    const server = await serveAsAnotherUser(unpacked);
    check(server !== null, 'a web server of another user serves the unpacked zip');
    if (server) {
      await checkOffline(browser, server.address, check, 'the site unpacked from its zip, served by another user');
      server.close();
    }
  }
  await checkNewBuild(browser, site, check);
  await checkPhone(browser, address, check);
}
