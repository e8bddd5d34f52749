// The walk in Firefox ESR (Debian's firefox-esr, driven over WebDriver BiDi): the title and
// credits, the main menu as the headless host has it, study, find, the quiz, the picture and
// the exit; the tones of the first key heard (Firefox starts its sound late); the record kept
// across a reload and shared by two tabs; the site offline through its service worker; Tab out
// of the screen and back. Skipped where there is no firefox-esr.
import { launchFirefox } from './chromium.mjs';
import {
  differingRows, findNumber, rows, toFind, toMenu, toQuiz, type, waitFor, waitForStoredAnswers,
} from './session_steps.mjs';
import { serve } from './static_server.mjs';

// One quiz turn over hydrogen and helium given the name: the number right, the symbol wrong.
async function answerTurn(page, check) {
  await waitFor(page, 'What is the atomic number:', check, 'Firefox: the question');
  const helium = (await rows(page)).some((r) => r.includes('Helium'));
  await type(page, helium ? '2' : '1');
  await page.keyboard.press('Enter');
  await waitFor(page, 'What is the atomic symbol:', check, 'Firefox: the second question');
  await type(page, 'Zz');
  await page.keyboard.press('Enter');
  return helium ? 'Helium' : 'Hydrogen';
}

export async function walkFirefox(site, reference, check) {
  const browser = await launchFirefox();
  if (!browser) {
    console.log('skip Firefox: no firefox-esr (scripts/setup-deps browser installs it)');
    return;
  }
  const server = await serve(site);
  const errors = [];
  const page = await browser.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.address);
  await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 20000 });
  check(true, `Firefox ${await browser.version()}: the title picture after ` +
        `${(await page.evaluate(() => window.tessivar.firstPictureMillis())).toFixed(0)} ms`);
  if (await waitFor(page, 'Press any key to continue', check, 'Firefox: the credits')) {
    const differing = differingRows(await rows(page), reference.credits);
    check(differing.length === 0, `Firefox: the credits as the headless host's${differing.length ? '\n' + differing.join('\n') : ''}`);
  }
  if (!(await toMenu(page, check))) return;
  const menu = differingRows(await rows(page), reference.menu);
  check(menu.length === 0, `Firefox: the main menu as the headless host's${menu.length ? '\n' + menu.join('\n') : ''}`);
  await page.waitForFunction(() => window.tessivar.soundState() === 'running', { timeout: 5000 }).catch(() => {});
  const [asked, sounded] = await page.evaluate(() => [window.tessivar.tones().length, window.tessivar.soundedTones()]);
  check(asked > 0 && sounded === asked, `Firefox: the first key's tones are heard (${sounded} of ${asked})`);

  // Tab out of the screen to the page's controls, Shift+Tab back.
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  const away = await page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const back = await page.evaluate(() => document.activeElement.id);
  check(away !== 'screen' && back === 'screen', `Firefox: Tab leaves the screen (for ${away}) and Shift+Tab comes back`);

  // Study, find, the picture.
  await page.keyboard.press('1');
  await waitFor(page, 'Sequential Study', check, 'Firefox: study');
  await page.keyboard.press('1');
  check(await waitFor(page, 'Number of Elements loaded =  118', check, 'Firefox: sequential study'),
        'Firefox: sequential study loads the 118 elements');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await waitFor(page, 'Beep Sounds are', check, 'Firefox: back to the menu');
  await toFind(page, check);
  await findNumber(page, 79, check);
  check(await waitFor(page, 'Gold', check, 'Firefox: find by number'), 'Firefox: find by number 79 shows gold');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await waitFor(page, 'Beep Sounds are', check, 'Firefox: back to the menu after find');
  await page.keyboard.press('4');
  await page.waitForFunction(() => document.querySelector('#screen-text table') !== null, { timeout: 10000 })
    .then(() => check(true, 'Firefox: the periodic table picture and its table'),
          () => check(false, 'Firefox: the periodic table picture and its table'));
  await page.keyboard.press('Enter');
  await waitFor(page, 'Beep Sounds are', check, 'Firefox: the menu after the picture');

  // The quiz, kept across a reload, and heard by a second tab.
  const second = await browser.newPage();
  await second.goto(server.address);
  await second.waitForFunction(() => window.tessivar && window.tessivar.recordRead(), { timeout: 20000 });
  await page.bringToFront();
  await toQuiz(page, '1', 1, 2, check);
  const name = await answerTurn(page, check);
  await waitForStoredAnswers(page, 2).catch(() => {});
  await page.reload();
  await page.waitForFunction(() => window.tessivar && window.tessivar.recordRead(), { timeout: 20000 });
  const kept = await page.evaluate(() => window.tessivar.record());
  check(kept.length === 2 && kept[0].name === name && kept[0].right && !kept[1].right,
        `Firefox: the quiz's answers are kept across a reload (${kept.length})`);
  await second.bringToFront();
  await second.click('#show-progress');
  await second.waitForFunction((n) => document.querySelector('#progress').textContent.includes(`Most missed: ${n} (1)`),
                               { timeout: 10000 }, name).catch(() => {});
  check((await second.$eval('#progress', (p) => p.textContent)).includes(`Most missed: ${name} (1)`),
        'Firefox: a second tab shows the first tab\'s answers in Progress');
  await second.close();

  // The exit, and the page says the program has ended.
  await page.bringToFront();
  if (await toMenu(page, check)) {
    await page.keyboard.press('F10');
    await waitFor(page, 'Are you sure you wish to exit', check, 'Firefox: the exit dialog');
    await page.keyboard.press('y');
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('Tessivar has ended'),
                               { timeout: 10000 }).catch(() => {});
    check((await page.$eval('#status', (s) => s.textContent)).includes('Tessivar has ended'),
          'Firefox: the exit ends the program, and the page says so');
  }

  // Offline: the server gone, the site comes from its service worker.
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, { timeout: 20000 })
    .catch(() => {});
  server.close();
  const gone = await fetch(server.address).then(() => false, () => true);
  await page.reload().catch(() => {});
  const offline = await page.waitForFunction(() => window.tessivar && window.tessivar.firstPictureMillis() !== null,
                                             { timeout: 20000 }).then(() => true, () => false);
  check(gone && offline && (await toMenu(page, check)),
        'Firefox: offline (the server gone) the site starts from its service worker, to the menu');
  check(errors.length === 0, `Firefox: no error in the page${errors.length ? ': ' + errors.join('; ') : ''}`);
  await browser.close();
}
