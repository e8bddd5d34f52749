// How soon the title picture shows after a cold start: each site opened `runs` times, each
// time in a browser of its own with a new profile (nothing cached, nothing compiled), the
// sites in turns so that what else the machine does falls on all of them alike; the time from
// the start of the navigation to the first picture on the canvas, median, least and most.
// Another site (an earlier build of it, say) stands beside it for a fair comparison. With
// --link KBIT/MS, served as over a slow link: KBIT kbit/s shared by every request (the page's
// and its service worker's), each answered MS ms late (1600/150: a slow mobile connection).
// Not a CI test.
//
//   node bench/first_pixels.mjs [--link KBIT/MS] RUNS SITE_FOLDER [OTHER_SITE_FOLDER ...]
import process from 'node:process';
import { measureWaitingPage } from '../tests/web/chromium.mjs';
import { serve } from '../tests/web/static_server.mjs';

const args = process.argv.slice(2);
const linkText = args[0] === '--link' ? args.splice(0, 2)[1] : null;
const [runsText, ...sites] = args;
const runs = Number(runsText);
const [kbit, roundTrip] = linkText === null ? [] : linkText.split('/').map(Number);
const link = linkText === null ? null : { bytesPerSecond: kbit * 1000 / 8, roundTripMillis: roundTrip };
if (!Number.isInteger(runs) || runs < 1 || sites.length === 0 ||
    (link && !(kbit > 0 && roundTrip >= 0))) {
  console.error('usage: node bench/first_pixels.mjs [--link KBIT/MS] RUNS SITE_FOLDER [OTHER_SITE_FOLDER ...]');
  process.exit(2);
}

// In a browser of its own (measureWaitingPage opens and closes it).
const firstPictureMillis = (address) => measureWaitingPage(address,
  (page) => page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 60000 }),
  (page) => page.evaluate(() => window.tessivar.firstPictureMillis()));

const servers = await Promise.all(sites.map((site) => serve(site, link)));
const times = sites.map(() => []);
try {
  for (let run = 0; run < runs; ++run) {
    for (let i = 0; i < sites.length; ++i) times[i].push(await firstPictureMillis(servers[i].address));
  }
} finally {
  servers.forEach((server) => server.close());
}
console.log(`The first title picture after a cold start, ms (${runs} runs each, in turns` +
            `${link ? `, over a link of ${kbit} kbit/s and ${roundTrip} ms` : ''})`);
console.log(`${'site'.padEnd(32)}${'median'.padStart(8)}${'least'.padStart(8)}${'most'.padStart(8)}`);
sites.forEach((site, i) => {
  const sorted = times[i].slice().sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[sorted.length >> 1]
    : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  const cell = (ms) => ms.toFixed(1).padStart(8);
  console.log(`${site.padEnd(32)}${cell(median)}${cell(sorted[0])}${cell(sorted.at(-1))}`);
});
