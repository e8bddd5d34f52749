// What the web page costs while it waits on its main menu (the sound resting), beside a
// static periodic-table page of the same elements: the renderer's CPU (% of a core, as the
// DevTools protocol counts it) and its wake-ups of the program a second, `runs` runs of
// `seconds` each, each in a browser of its own. Prints one line a run: "page-cpu ref-cpu
// page-wakeups". Run by bench/cost.sh, from the project folder, after scripts/web build.
//
//   node bench/page_cost.mjs SITE_FOLDER [seconds] [runs]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { measureWaitingPage, rendererCpuPercent } from '../tests/web/chromium.mjs';
import { pause, toMenu } from '../tests/web/session_steps.mjs';
import { serve } from '../tests/web/static_server.mjs';

const [site, seconds = '10', runs = '3'] = process.argv.slice(2);
const fail = (message) => { throw new Error(message); };

// The reference: the elements in their places of the periodic table, and nothing that moves.
const reference = fs.mkdtempSync(path.join(os.tmpdir(), 'tessivar-page-ref-'));
const elements = JSON.parse(fs.readFileSync(path.join(site, 'elements.json')));
const cells = elements.map((e) =>
  `<div style="grid-row:${e.row + 1};grid-column:${e.col + 1}">${e.number}<br>${e.symbol}</div>`);
fs.writeFileSync(path.join(reference, 'index.html'), '<!DOCTYPE html><html lang="en"><title>Table</title>' +
  '<body style="display:grid;grid-template-columns:repeat(18,3em);gap:2px;font:12px sans-serif">' +
  cells.join('') + '</body></html>');
const pageServer = await serve(site), referenceServer = await serve(reference);

function measure(address, toWaiting) {
  return measureWaitingPage(address, toWaiting, async (page) => {
    const before = await page.evaluate(() => window.tessivar?.sleeps() ?? 0);
    const cpu = await rendererCpuPercent(page, Number(seconds));
    const wakes = ((await page.evaluate(() => window.tessivar?.sleeps() ?? 0)) - before) / Number(seconds);
    return [cpu, wakes];
  });
}

for (let run = 0; run < Number(runs); ++run) {
  const [pageCpu, wakes] = await measure(pageServer.address, async (page) => {
    if (!(await toMenu(page, (ok, what) => ok || fail(what)))) fail('no main menu');
    await pause(1500 + 5000);  // the menu's chirp, then the sound at rest
  });
  const [referenceCpu] = await measure(referenceServer.address, () => pause(3000));
  console.log(`${pageCpu.toFixed(3)} ${referenceCpu.toFixed(3)} ${wakes.toFixed(2)}`);
}
pageServer.close();
referenceServer.close();
fs.rmSync(reference, { recursive: true, force: true });
