// The steps the page's checks take in a session: waits for the screen's text, typing, and
// the way to the main menu and into the quiz.
export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const rows = (page) => page.evaluate(() => window.tessivar.screenText());

// Waits until `text` is on the screen (true), or says what never showed (false).
export async function waitFor(page, text, check, what) {
  try {
    await page.waitForFunction((t) => window.tessivar.screenText().some((row) => row.includes(t)),
                               { timeout: 20000, polling: 20 }, text);
    return true;
  } catch {
    check(false, `${what}: "${text}" never showed:\n${(await rows(page)).join('\n')}`);
    return false;
  }
}

export async function type(page, text) {
  for (const key of text) await page.keyboard.press(key);
}

// From the title past the credits to the main menu.
export async function toMenu(page, check) {
  await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
  await waitFor(page, 'Press any key to continue', check, 'the credits');
  await page.keyboard.press('Enter');
  return waitFor(page, 'Beep Sounds are', check, 'the main menu');
}

// From the main menu to the first question of quiz `kind` over `low` to `high`.
export async function toQuiz(page, kind, low, high, check) {
  await page.keyboard.press('3');
  await waitFor(page, 'Quiz Data by:', check, 'the quiz');
  await page.keyboard.press(kind);
  await waitFor(page, 'Select the lowest', check, 'the quiz range');
  await type(page, String(low));
  await page.keyboard.press('Enter');
  await waitFor(page, 'Select highest', check, 'the quiz range');
  await type(page, String(high));
  await page.keyboard.press('Enter');
  return waitFor(page, '? ', check, 'the question');
}

// From the main menu to the find menu.
export async function toFind(page, check) {
  await page.keyboard.press('2');
  return waitFor(page, 'Find Data by:', check, 'find');
}

// From the find menu: find by atomic number `number`.
export async function findNumber(page, number, check) {
  await page.keyboard.press('2');
  await waitFor(page, 'Enter element atomic number to find:', check, 'find by number');
  await type(page, String(number));
  await page.keyboard.press('Enter');
}

// Waits until the page's store (IndexedDB) holds `count` answers or more: what a reload reads.
export function waitForStoredAnswers(page, count) {
  return page.waitForFunction((n) => new Promise((resolve) => {
    const open = indexedDB.open('tessivar-record', 1);
    open.onupgradeneeded = () => open.transaction.abort();  // no store yet: none made here
    open.onerror = () => resolve(false);
    open.onsuccess = () => {
      const db = open.result;
      const all = db.transaction('rows').objectStore('rows').getAll();
      all.onsuccess = () => {
        db.close();
        resolve(all.result.filter((row) => row.line.startsWith('a\t')).length >= n);
      };
      all.onerror = () => {
        db.close();
        resolve(false);
      };
    };
  }), { timeout: 10000, polling: 50 }, count);
}

// The rows of the screen `got` that are not those of `want` (the headless host's), told row by
// row; the clock and the date on row 25 are the real ones, not the headless host's.
export function differingRows(got, want) {
  const withoutClock = (row) => (row || '').replace(/\d\d:\d\d:\d\d [ap]m/, 'hh:mm:ss xm')
    .replace(/\d\d-\d\d-\d\d\d\d/, 'mm-dd-yyyy');
  const differing = [];
  for (let row = 0; row < 25; ++row) {
    const a = row === 24 ? withoutClock(got[row]) : got[row];
    const b = row === 24 ? withoutClock(want[row]) : want[row];
    if (a !== b) differing.push(`row ${row + 1}:\n  page: "${got[row]}"\n  want: "${want[row]}"`);
  }
  return differing;
}
