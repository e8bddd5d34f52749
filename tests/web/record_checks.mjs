// The learner's record in the page: a quiz's answers kept in the browser survive a reload,
// the Progress table shows where the learner stands, and its CSV holds the answers.
import { pause, toMenu, toQuiz, type, waitFor } from './session_steps.mjs';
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
  await pause(500);  // the save to IndexedDB
  await page.reload();
  await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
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
  const csv = await page.$eval('#progress a[download]', (a) => fetch(a.href).then((r) => r.text())).catch(() => '');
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
