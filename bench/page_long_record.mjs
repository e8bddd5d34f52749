// What a long record costs the page: ANSWERS answers put in the page's store (IndexedDB, as
// the page keeps them), the page opened again; then the time until the record is read, the
// time from a click on Progress to its table, and the memory of the wasm and of the page's
// JavaScript, beside the same page with an empty record. Not a test.
//
//   node bench/page_long_record.mjs SITE [ANSWERS, default 100000]
import path from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.join(here, '../tests/web');
const { launchChromium } = await import(path.join(web, 'chromium.mjs'));
const { serve } = await import(path.join(web, 'static_server.mjs'));

const site = process.argv[2];
const answers = Number(process.argv[3] || 100000);
const server = await serve(site);
const browser = await launchChromium();

async function measure(count) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(server.address);
  await page.waitForFunction(() => window.tessivar.recordRead(), { timeout: 20000 });
  await page.evaluate((count) => new Promise((resolve, reject) => {
    const open = indexedDB.open('tessivar-record', 1);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const t = open.result.transaction('rows', 'readwrite');
      const store = t.objectStore('rows');
      const start = Math.floor(Date.now() / 1000) - count * 20;
      const kinds = ['number', 'symbol'];
      for (let i = 0; i < count; ++i) {
        const at = start + i * 20, n = 1 + (i * 7) % 118, asked = kinds[i % 2];
        store.put({ key: `${String(at * 1000).padStart(15, '0')}-bench-${String(i).padStart(8, '0')}`,
                    line: `a\t${at}\t${n}\tXx\tElement\tname\t${asked}\t${i % 5 ? n : 0}\t${i % 5 ? 1 : 0}` });
      }
      t.oncomplete = () => resolve();
      t.onerror = () => reject(t.error);
    };
  }), count);
  const started = Date.now();
  await page.reload();
  await page.waitForFunction(() => window.tessivar.recordRead(), { timeout: 60000, polling: 10 });
  const read = Date.now() - started;
  const progress = await page.evaluate(() => new Promise((resolve) => {
    const begin = performance.now();
    document.getElementById('show-progress').click();
    const wait = () => (document.querySelector('#progress table')
      ? resolve(performance.now() - begin) : requestAnimationFrame(wait));
    wait();
  }));
  const client = await page.createCDPSession();
  await client.send('HeapProfiler.collectGarbage');
  const { usedSize } = await client.send('Runtime.getHeapUsage');
  const wasm = await page.evaluate(() => window.Module.HEAP8.length);
  await context.close();
  return { read, progress, wasm: wasm / 1048576, js: usedSize / 1048576 };
}

const empty = await measure(0);
const long = await measure(answers);
const row = (what, m) => console.log(`| ${what} | ${m.read} ms | ${m.progress.toFixed(0)} ms | ` +
                                     `${m.wasm.toFixed(1)} MB | ${m.js.toFixed(1)} MB |`);
console.log('| record | read after a reload | Progress shown | wasm memory | JS heap |');
console.log('|---|---|---|---|---|');
row('empty', empty);
row(`${answers} answers`, long);
await browser.close();
server.close?.();
process.exit(0);
