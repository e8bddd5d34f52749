// Files of answers in the page: "Add answers from a file" adds another device's CSV to the
// record, each answer once, kept across a reload; a file that is not one is refused line by
// line; "Class" reads a class's files in a worker with a progress bar while the page stays
// responsive, and shows them as tables axe-core finds nothing on.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { axeFinds } from './accessibility_checks.mjs';
import { toMenu } from './session_steps.mjs';

const header = 'when,number,symbol,name,given,asked,answer,right\r\n';
const yesterday = new Date(Date.now() - 86400000).toISOString().replace(/\.\d+Z$/, 'Z');
const line = (number, symbol, name, asked, answer, right) =>
  `${yesterday},${number},${symbol},${name},name,${asked},${answer},${right ? 1 : 0}\r\n`;

// The files the checks open, in a folder of their own.
function writeFiles() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tessivar-files-'));
  const write = (name, text) => {
    fs.writeFileSync(path.join(folder, name), text);
    return path.join(folder, name);
  };
  const files = {
    ada: write('ada.csv', header + line(26, 'Fe', 'Iron', 'number', '26', true) +
                          line(26, 'Fe', 'Iron', 'symbol', 'Fe', true)),
    ben: write('ben.csv', header + line(26, 'Fe', 'Iron', 'number', '26', true) +
                          line(26, 'Fe', 'Iron', 'symbol', 'Fx', false)),
    bad: write('bad.csv', header + line(26, 'Fe', 'Iron', 'number', '26', true) +
                          line(119, '', '', 'number', '119', true)),
    many: [],
  };
  // A class big enough to take a while: 60 learners of 5,000 answers.
  const start = Date.parse('2026-09-01T08:00:00Z') / 1000;
  for (let learner = 0; learner < 60; ++learner) {
    let text = header;
    for (let i = 0; i < 5000; ++i) {
      const at = new Date((start + i * 600) * 1000).toISOString().replace(/\.\d+Z$/, 'Z');
      const n = 1 + ((i * 7 + learner) % 36);
      text += `${at},${n},,,name,${i % 2 ? 'symbol' : 'number'},x,${(i + learner) % 3 ? 1 : 0}\r\n`;
    }
    files.many.push(write(`learner${learner}.csv`, text));
  }
  return { folder, files };
}

// Opens `paths` through the file picker the click on `selector` opens.
async function choose(page, selector, paths) {
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 5000 }), page.click(selector)]);
  await chooser.accept(paths);
}

const statusText = (page, selector) => page.$eval(selector, (s) => s.textContent).catch(() => '');

// Folders of a class's files, as the teacher keeps them: two classes that each have an ada, one
// with notes and last year's files beside them, and a folder of drafts that holds no CSV.
function writeFolders(folder) {
  const write = (name, text) => {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), text);
  };
  write('class-a/ada.csv', header + line(26, 'Fe', 'Iron', 'number', '26', true));
  write('class-a/ben.csv', header + line(26, 'Fe', 'Iron', 'number', '26', false));
  write('class-a/notes.txt', 'not a learner\n');
  write('class-a/last-year/cy.csv', header + line(8, 'O', 'Oxygen', 'number', '8', true));
  write('class-b/ada.csv', header + line(8, 'O', 'Oxygen', 'number', '8', true));
  write('drafts/notes.txt', 'not a learner\n');
  return (name) => path.join(folder, name);
}

const learnerNames = (page) =>
  page.$$eval('#class table:first-of-type tbody th', (ths) => ths.map((th) => th.textContent).join(', '));

// A folder stands for the CSVs it holds itself, whether picked or dropped; two learners of the
// same name are told apart by their folders, and a folder without a CSV is told.
async function checkFolders(page, folder, check) {
  const at = writeFolders(folder);
  const before = await statusText(page, '#class [role=status]');
  const chooser = await Promise.all([page.waitForFileChooser({ timeout: 5000 }),
                                     page.click('#class button:nth-of-type(2)')]).then(([c]) => c, () => null);
  if (chooser) await chooser.accept([at('class-a')]);
  await page.waitForFunction((b) => document.querySelector('#class [role=status]').textContent !== b &&
                             document.querySelector('#class [role=status]').textContent.startsWith('A class of'),
                             { timeout: 10000 }, before).catch(() => {});
  let said = await statusText(page, '#class [role=status]');
  let names = await learnerNames(page);
  check(said === 'A class of 2 learners, 2 answers.' && names === 'ada, ben',
        `a folder picked is the CSVs it holds itself (${said} ${names})`);
  const client = await page.createCDPSession();
  const data = { items: [], files: [at('class-a'), at('class-b'), at('drafts')], dragOperationsMask: 1 };
  const screen = await page.$eval('#screen', (s) => {
    s.scrollIntoView();
    const box = s.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  });
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await client.send('Input.dispatchDragEvent', { type, ...screen, data });
  }
  await page.waitForFunction(() => document.querySelector('#class [role=status]').textContent.startsWith('A class of 3'),
                             { timeout: 10000 }).catch(() => {});
  said = await statusText(page, '#class [role=status]');
  names = await learnerNames(page);
  const leftOut = await statusText(page, '#class ul');
  check(said === 'A class of 3 learners, 3 answers. 1 file left out.' &&
        names === 'class-a/ada, ben, class-b/ada' && leftOut === 'drafts: a folder without a .csv file',
        `folders dropped: learners of one name told apart, a folder without a CSV told (${said} ${names}; ${leftOut})`);
  await client.detach();
}

export async function checkAnswerFiles(browser, address, check) {
  const { folder, files } = writeFiles();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(address);
  if (!(await toMenu(page, check))) return;
  await page.click('#show-progress');
  await page.waitForSelector('#progress table', { timeout: 5000 }).catch(() => {});
  const imported = async (what) => {
    await page.waitForFunction((w) => document.querySelector('#progress [role=status]').textContent.includes(w),
                               { timeout: 5000 }, what).catch(() => {});
    return statusText(page, '#progress [role=status]');
  };
  await choose(page, '#progress button', [files.ada]);
  let said = await imported('ada.csv');
  check(said === '2 answers of ada.csv added (0 of them in the record already).',
        `"Add answers from a file" adds another device's answers (${said})`);
  const table = await statusText(page, '#progress table');
  check(!table.includes('26 Fe: not met yet'), 'Progress shows the answers added');
  await choose(page, '#progress button', [files.ada]);
  said = await imported('0 answers');
  check(said.startsWith('0 answers of ada.csv added (2 of them'), `the same file twice adds nothing (${said})`);
  await choose(page, '#progress button', [files.bad]);
  said = await imported('Nothing');
  check(said.includes('Nothing of bad.csv was added') &&
        said.includes('Line 3: no element has this number (1 to 118): 119'),
        `a bad file is refused line by line (${said})`);
  await page.reload();
  await page.waitForFunction(() => window.tessivar && window.tessivar.recordRead(), { timeout: 10000 });
  const kept = await page.evaluate(() => window.tessivar.record());
  check(kept.length === 2 && kept.every((a) => a.name === 'Iron'),
        `the answers added are kept across a reload (${kept.length})`);
  // A file dropped on Progress is the learner's own: added to the record, not read as a class.
  await page.click('#show-progress');
  await page.waitForSelector('#progress table', { timeout: 5000 }).catch(() => {});
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'ben.csv', { type: 'text/csv' }));
    document.getElementById('progress').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, fs.readFileSync(files.ben, 'utf8'));
  said = await imported('ben.csv');
  const classShown = await page.$eval('#class', (c) => !c.hidden);
  check(said === '1 answer of ben.csv added (1 of them in the record already).' && !classShown,
        `a file dropped on Progress adds its answers (${said}; the class ${classShown ? 'shown' : 'hidden'})`);

  // The class: the small one, then a big one read while the page keeps drawing frames.
  await page.click('#show-class');
  await choose(page, '#class button', [files.ada, files.ben, files.bad]);
  await page.waitForSelector('#class table', { timeout: 10000 }).catch(() => {});
  const view = await statusText(page, '#class');
  check(view.includes('A class of 2 learners, 4 answers. 1 file left out.') &&
        view.includes('26 Fe: 1 of 2 know it (50 %)') && view.includes('bad.csv line 3'),
        `Class shows a class's files (${view.slice(0, 200)})`);
  const rows = await page.$$eval('#class table:first-of-type tbody tr', (trs) => trs.map((tr) => tr.textContent));
  check(rows.length === 2 && rows[0].startsWith('ada2') && rows[1].startsWith('ben2'),
        `a line a learner (${rows.join(' | ')})`);
  await axeFinds(page, 'the class view', check);
  const before = await statusText(page, '#class [role=status]');
  await page.evaluate(() => {
    window.longestFrame = 0, window.barValues = [];
    let last = performance.now();
    const frame = (now) => {
      window.longestFrame = Math.max(window.longestFrame, now - last);
      last = now;
      const bar = document.querySelector('#class progress');
      if (!bar.hidden) window.barValues.push(bar.value);
      window.frames = requestAnimationFrame(frame);
    };
    window.frames = requestAnimationFrame(frame);
  });
  await choose(page, '#class button', files.many);
  await page.waitForFunction((b) => document.querySelector('#class [role=status]').textContent !== b &&
                             document.querySelector('#class [role=status]').textContent.includes('60 learners'),
                             { timeout: 30000 }, before).catch(() => {});
  const { longest, values } = await page.evaluate(() => {
    cancelAnimationFrame(window.frames);
    return { longest: window.longestFrame, values: window.barValues };
  });
  said = await statusText(page, '#class [role=status]');
  check(said.startsWith('A class of 60 learners, 300000 answers.'), `a class of 60 read (${said})`);
  check(values.some((v) => v > 0 && v < 1), `a progress bar while it reads (${values.length} frames)`);
  check(longest < 250, `the page stays responsive while the class is read (longest frame ${longest.toFixed(0)} ms)`);
  // A file dropped on the page.
  const dropped = fs.readFileSync(files.ben, 'utf8');
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'ben.csv', { type: 'text/csv' }));
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, dropped);
  await page.waitForFunction(() => document.querySelector('#class [role=status]').textContent.startsWith('A class of 1 learner'),
                             { timeout: 10000 }).catch(() => {});
  said = await statusText(page, '#class [role=status]');
  check(said === 'A class of 1 learner, 2 answers.', `a file dropped on the page is read as a class (${said})`);
  await checkFolders(page, folder, check);
  await context.close();
  fs.rmSync(folder, { recursive: true, force: true });
}
