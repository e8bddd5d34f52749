// The learner's record in the page: a quiz's answers kept in the browser survive a reload,
// the Progress table shows where the learner stands, and its CSV holds the answers.
import fs from 'node:fs';
import { pause, toMenu, toQuiz, type, waitFor, waitForStoredAnswers } from './session_steps.mjs';
export async function checkRecord(browser, address, check) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.bringToFront();
  await page.goto(address);
  if (!(await toMenu(page, check))) return;
  await toQuiz(page, '1', 1, 2, check);
  await waitFor(page, 'What is the atomic number:', check, 'the record: the question');
  const helium = (await page.evaluate(() => window.tessivar.screenText())).some((r) => r.includes('Helium'));
  await type(page, helium ? '2' : '1');  // right
  await page.keyboard.press('Enter');
  await waitFor(page, 'What is the atomic symbol:', check, 'the record: the second question');
  await type(page, 'Zz');  // wrong
  await page.keyboard.press('Enter');
  await waitFor(page, 'Press any key to continue', check, 'the record: the turn');
  await waitForStoredAnswers(page, 2);
  await page.reload();
  await page.waitForFunction(() => window.tessivar.recordRead(), { timeout: 10000 });
  const answers = await page.evaluate(() => window.tessivar.record());
  const name = helium ? 'Helium' : 'Hydrogen', symbol = helium ? 'He' : 'H';
  check(answers.length === 2 && answers[0].name === name && answers[0].asked === 'number' &&
        answers[0].right && answers[1].answer === 'Zz' && !answers[1].right,
        `the answers survive a reload (${JSON.stringify(answers.map((a) => [a.name, a.asked, a.answer, a.right]))})`);
  await page.click('#show-progress');
  await page.waitForFunction(() => document.querySelector('#progress table') !== null, { timeout: 5000 })
    .catch(() => {});
  const table = await page.$eval('#progress', (p) => p.textContent).catch(() => '');
  check(table.includes(`${helium ? 2 : 1} ${symbol}: missed last time`) && table.includes(`Most missed: ${name} (1)`),
        'the Progress table shows where the learner stands and the most missed');
  // Made at the click: the link's address is the CSV's from then on.
  const csv = await page.$eval('#progress a[download]', (a) => {
    a.dispatchEvent(new MouseEvent('click', { cancelable: true }));
    return fetch(a.href).then((r) => r.text());
  }).catch(() => '');
  const lines = csv.trim().split('\r\n');
  check(lines[0] === 'when,number,symbol,name,given,asked,answer,right' && lines.length === 3 &&
        lines[2].endsWith(`,${helium ? 2 : 1},${symbol},${name},name,symbol,Zz,0`),
        `the CSV download holds the answers (${lines.length - 1} rows)`);
  await context.close();
}

// A browser with no IndexedDB (some embedded and private ones): the page runs every screen,
// with no record, and says once that answers cannot be kept; an unknown choice in the address
// is said, and the page goes on without it.
export async function checkWithoutIndexedDb(browser, address, check) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
  });
  await page.goto(address + '?palette=xyz');
  if (!(await toMenu(page, check))) return;
  const status = await page.$eval('#status', (s) => s.textContent);
  check(status.includes('Answers cannot be kept in this browser'),
        `without IndexedDB the page runs and says so (${status})`);
  check(status.includes('palette=xyz is not a choice (use one of: vga, contrast)'),
        'an unknown choice in the address is said');
  await context.close();
}

// One quiz turn given the name (quiz 1): the number right or wrong, the symbol wrong, and on to
// another question.
async function answerTurn(page, check, what) {
  await waitFor(page, 'What is the atomic number:', check, `${what}: the question`);
  await type(page, '1');
  await page.keyboard.press('Enter');
  await waitFor(page, 'What is the atomic symbol:', check, `${what}: the second question`);
  await type(page, 'Zz');
  await page.keyboard.press('Enter');
  // The element's screen after a miss, then the score: on to another question.
  for (let step = 0; step < 4; ++step) {
    const seen = await page.waitForFunction(() => {
      const text = window.tessivar.screenText().join('\n');
      return text.includes('Another question') ? 'again' : text.includes('Press any key') ? 'key' : '';
    }, { timeout: 20000, polling: 20 }).then((h) => h.jsonValue()).catch(() => '');
    if (seen === 'again') {
      await page.keyboard.press('y');
      await page.waitForFunction(() => !window.tessivar.screenText().some((r) => r.includes('Another question')),
                                 { timeout: 10000 }).catch(() => {});
      return;
    }
    if (seen === 'key') {  // on when the screen has changed
      const before = await page.evaluate(() => window.tessivar.screenText().slice(0, 24).join('\n'));
      await page.keyboard.press('Enter');
      await page.waitForFunction((b) => window.tessivar.screenText().slice(0, 24).join('\n') !== b,
                                 { timeout: 10000, polling: 20 }, before).catch(() => {});
    }
  }
  check(false, `${what}: never on to another question`);
}

// The answers the page's record holds once Progress is shown again.
async function shownAnswers(page) {
  await page.bringToFront();
  if (await page.$eval('#progress', (p) => !p.hidden)) await page.click('#show-progress');
  await page.click('#show-progress');
  await page.waitForFunction(() => document.querySelector('#progress table') !== null, { timeout: 5000 })
    .catch(() => {});
  const today = await page.$eval('#progress', (p) => (p.textContent.match(/Today: (\d+) answers/) || [])[1])
    .catch(() => undefined);
  return { today: Number(today), answers: await page.evaluate(() => window.tessivar.record()) };
}

// Two tabs of one browser answering in turns keep every answer, each tab's Progress showing the
// other's; the browser's site data cleared while they run loses none of them either.
export async function checkTwoTabs(browser, address, check) {
  const context = await browser.createBrowserContext();
  const tabs = [await context.newPage(), await context.newPage()];
  for (const tab of tabs) {
    await tab.bringToFront();
    await tab.goto(address);
    if (!(await toMenu(tab, check))) return;
    await toQuiz(tab, '1', 1, 10, check);
  }
  for (let turn = 0; turn < 6; ++turn) {
    const tab = tabs[turn % 2];
    await tab.bringToFront();
    await answerTurn(tab, check, `tab ${turn % 2 + 1}, turn ${turn + 1}`);
  }
  await pause(300);
  for (const [i, tab] of tabs.entries()) {
    const { today, answers } = await shownAnswers(tab);
    check(answers.length === 12 && today === 12,
          `two tabs answering in turns: tab ${i + 1} shows all 12 answers (${answers.length}, today ${today})`);
  }
  // Cleared under the page: what it knows is kept again, and the next answers too.
  const client = await tabs[0].createCDPSession();
  await client.send('Storage.clearDataForOrigin', { origin: new URL(address).origin, storageTypes: 'indexeddb' });
  await pause(300);
  await tabs[0].bringToFront();
  await tabs[0].click('#show-progress');  // back to the screen's keys
  await tabs[0].focus('#screen');
  await answerTurn(tabs[0], check, 'after the site data was cleared');
  await pause(300);
  const status = await tabs[0].$eval('#status', (s) => s.textContent);
  check(status.includes('cleared its stored data'), `the page says once that the stored data was cleared (${status})`);
  // The other tab keeps what it holds again too, and neither takes the other's again.
  await tabs[1].bringToFront();
  await tabs[1].click('#show-progress');
  await tabs[1].focus('#screen');
  await answerTurn(tabs[1], check, 'in the other tab, after the site data was cleared');
  await pause(300);
  for (const [i, tab] of tabs.entries()) {
    await tab.bringToFront();
    const { answers } = await shownAnswers(tab);
    check(answers.length === 16, `after both tabs kept their answers again, tab ${i + 1} holds each once (${answers.length} of 16)`);
  }
  const fresh = await context.newPage();
  await fresh.goto(address);
  await fresh.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
  const { answers } = await shownAnswers(fresh);
  check(answers.length === 16, `after the site data was cleared, no answer is lost or kept twice (${answers.length} of 16)`);
  await context.close();
}

// A tab whose clock reads 2038-01-20 keeps its answers as of that day (the page's time is
// taken in 64 bits); another tab's broadcast is taken only as lines the program writes: one
// message of 5,000 lines, element 100000, element 4294967322 (26 in 32 bits) and a line of no
// kind add nothing, and nothing of them is kept again after the site data is cleared.
export async function checkRecordGuards(browser, address, check) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    const offset = Date.UTC(2038, 0, 20, 12) - Date.now(), now = Date.now.bind(Date);
    Date.now = () => now() + offset;
  });
  await page.bringToFront();
  await page.goto(address);
  if (!(await toMenu(page, check))) return;
  await toQuiz(page, '1', 1, 10, check);
  await answerTurn(page, check, 'in 2038');
  const { answers } = await shownAnswers(page);
  check(answers.length === 2 && answers.every((a) => a.when.startsWith('2038-01-20T')),
        `a tab whose clock reads 2038-01-20 keeps its answers as of that day (${answers.map((a) => a.when)})`);
  const other = await context.newPage();
  await other.goto(address);
  const base = Math.floor(Date.UTC(2038, 0, 20, 12) / 1000);
  await other.evaluate((at) => {
    const channel = new BroadcastChannel('tessivar-record');
    const line = (n) => `a\t${at}\t${n}\tFe\tIron\tname\tnumber\t26\t1`;
    const key = (i) => `${String(at * 1000).padStart(15, '0')}-evil-${String(i).padStart(8, '0')}`;
    channel.postMessage({ key: key(0), line: Array.from({ length: 5000 }, () => line(26)).join('\n') });
    channel.postMessage({ key: key(1), line: line(100000) });
    channel.postMessage({ key: key(2), line: line(4294967322) });
    channel.postMessage({ key: key(3), line: 'x\tnothing' });
    channel.postMessage({ key: 'not a key', line: line(26) });
    channel.postMessage({ key: key(4), line: line(26) });  // the one line as the program writes them
  }, base);
  await other.close();
  await page.bringToFront();
  const after = await shownAnswers(page);
  check(after.answers.length === 3 && after.answers.filter((a) => a.number === 26).length === 1,
        `another tab's broadcast is taken only as lines the program writes (${after.answers.length} answers)`);
  const client = await page.createCDPSession();
  await client.send('Storage.clearDataForOrigin', { origin: new URL(address).origin, storageTypes: 'indexeddb' });
  await pause(300);
  await page.click('#show-progress');
  await page.focus('#screen');
  await answerTurn(page, check, 'after the site data was cleared, in 2038');
  await pause(300);
  const stored = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('tessivar-record');
    open.onsuccess = () => {
      const all = open.result.transaction('rows').objectStore('rows').getAll();
      all.onsuccess = () => resolve(all.result.map((r) => r.line));
    };
    open.onerror = () => resolve([]);
  }));
  check(stored.filter((line) => line.startsWith('a\t')).length === 5 &&
        !stored.some((line) => line.includes('\t100000\t') || line.includes('4294967322')),
        `what is kept again after a clear is what the program wrote (${stored.length} lines)`);
  await context.close();
}

// A record as the earlier pages kept it: an SQLite file in IndexedDB's "/record", as
// emscripten's IDBFS stored it.
function putEarlierRecord(page, bytes) {
  return page.evaluate((bytes) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/record', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const t = open.result.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33152, contents: new Uint8Array(bytes) },
                                     '/record/record.sqlite3');
      t.oncomplete = () => (open.result.close(), resolve());
      t.onerror = () => reject(t.error);
    };
  }), bytes);
}

// The earlier pages' record is taken into the record, each answer once however often the page
// opens, and the old store left as it was (a tab of an earlier page may still write it); a
// damaged one never stops the page: it starts, with a record of its own.
export async function checkEarlierRecord(browser, address, check, sqliteFile) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
  await putEarlierRecord(page, [...fs.readFileSync(sqliteFile)]);
  for (const time of ['once', 'again']) {
    await page.reload();
    await page.waitForFunction(() => window.tessivar.recordRead(), { timeout: 10000 });
    const answers = await page.evaluate(() => window.tessivar.record());
    check(answers.length === 3 && answers[0].answer === 'oxygen' && answers[2].name === 'Gold',
          `the earlier pages' record is taken in, ${time} (${JSON.stringify(answers.map((a) => a.answer))})`);
  }
  const names = await page.evaluate(() => indexedDB.databases().then((d) => d.map((x) => x.name)));
  check(names.includes('/record'), `the earlier store is left as it was (${names.join(', ')})`);
  const damaged = [...fs.readFileSync(sqliteFile)].map((b, i) => (i > 100 && i % 7 === 0 ? 0xff : b));
  await putEarlierRecord(page, damaged);
  await page.reload();
  const started = await page.waitForFunction(() => window.tessivar.recordRead() &&
      window.tessivar.screenText().some((r) => r.includes('Press any key')), { timeout: 20000 })
    .then(() => true).catch(() => false);
  check(started, 'a damaged earlier record never stops the page');
  await context.close();
}
