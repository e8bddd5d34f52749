// The page as every learner meets it: axe-core finds no violation on the title, the main
// menu, an element screen and the picture; the accessibility tree holds the screen's text
// and the periodic table as a table; the live region says what changed; Tab leaves the
// screen and Shift+Tab comes back; steady text and reduced motion keep the menu's pixels
// still; the contrast palette draws every text cell at 4.5 : 1 or more.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { findNumber, pause, rows, toFind, toMenu, toQuiz, type, waitFor } from './session_steps.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const axeSource = fs.readFileSync(path.join(here, 'node_modules/axe-core/axe.min.js'), 'utf8');
const kSettle = 500;  // the page's text settles 300 ms after the screen
async function open(browser, url, media = []) {
  const page = await browser.newPage();
  await page.bringToFront();  // a page behind another has its timers slowed
  await page.setViewport({ width: 1000, height: 800 });
  if (media.length) await page.emulateMediaFeatures(media);
  // What the live region itself says, each change as it comes (not the page's own list).
  await page.evaluateOnNewDocument(() => {
    window.heard = [];
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('announce');
      new MutationObserver(() => window.heard.push(region.textContent))
        .observe(region, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(url);
  return page;
}

const heard = (page) => page.evaluate(() => window.heard.slice());

// After a quiz turn's answers: on past the element and the score, no other question, and back
// through the quiz menu to the main menu.
async function toMainMenuAfterTurn(page, check, what) {
  await page.keyboard.press('x');
  await waitFor(page, 'ELECTRON', check, `the element after ${what}`);
  await page.keyboard.press('x');
  await waitFor(page, 'Another question', check, `the score after ${what}`);
  await page.keyboard.press('n');
  await waitFor(page, 'Quiz Data by:', check, `the quiz menu after ${what}`);
  await page.keyboard.press('4');
  return waitFor(page, 'Beep Sounds are', check, `the main menu after ${what}`);
}

export async function axeFinds(page, what, check) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.addScriptTag({ content: axeSource });
  const violations = await page.evaluate(async () => (await window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
  })).violations.map((v) => `${v.id} (${v.nodes.length}): ${v.help}`));
  check(violations.length === 0, `axe-core finds nothing on ${what}` +
        (violations.length ? `:\n  ${violations.join('\n  ')}` : ''));
}

// Every name in the page's accessibility tree, joined.
async function accessibleText(page) {
  const names = [];
  const walk = (node) => {
    if (!node) return;
    if (node.name) names.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot({ interestingOnly: false }));
  return names.join('\n');
}

// The least contrast of the canvas's text cells (8 x 16 pixels of exactly two colours).
const leastContrast = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const luminance = (rgb) => [16, 8, 0].map((s) => {
    const v = ((rgb >> s) & 0xFF) / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  let least = 21, where = '';
  for (let row = 0; row < canvas.height / 16; ++row) {
    for (let col = 0; col < 80; ++col) {
      const colours = new Set();
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 8; ++x) {
          const i = ((row * 16 + y) * canvas.width + col * 8 + x) * 4;
          colours.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
        }
      }
      if (colours.size !== 2) continue;
      const [a, b] = [...colours].map(luminance).sort((p, q) => q - p);
      const ratio = (a + 0.05) / (b + 0.05);
      if (ratio < least) [least, where] = [ratio, `${row + 1}:${col + 1}`];
    }
  }
  return { least, where };
});

// The menu's pixels outside the clock row, looked at every 100 ms for `ms`: how many of them
// ever differ from the first look.
const changedPixels = (page, ms) => page.evaluate(async (ms) => {
  const canvas = document.getElementById('screen');
  const take = () => canvas.getContext('2d').getImageData(0, 0, 640, 24 * 16).data;
  const first = take();
  const changed = new Set();
  for (let waited = 0; waited < ms; waited += 100) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = take();
    for (let i = 0; i < first.length; i += 4) {
      if (first[i] !== now[i] || first[i + 1] !== now[i + 1] || first[i + 2] !== now[i + 2]) changed.add(i);
    }
  }
  return changed.size;
}, ms);

export async function checkAccessibility(browser, address, check) {
  const page = await open(browser, address);
  await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
  await pause(kSettle);
  await axeFinds(page, 'the title', check);
  check((await accessibleText(page)).includes('The title picture: an atom'),
        'the title picture has a text alternative');
  if (!(await toMenu(page, check))) return;
  await pause(kSettle);
  // The title, the star field and the credits as heard: words only (no frame, shade or
  // block), the star field said once as what it is, the header not again and again.
  const title = await heard(page);
  const framed = title.filter((a) => /[\u2500-\u259f]/.test(a));
  check(title.length > 0 && framed.length === 0,
        `the title and credits are heard as words (${title.length} said, ${framed.length} with frames or shades)`);
  check(title.filter((a) => a.includes('twinkling stars')).length === 1 && title.length <= 12,
        `the star field is said once (${title.length} said in all: ${JSON.stringify(title.map((a) => a.slice(0, 40)))})`);
  check(title.filter((a) => a.startsWith('Tessivar\n')).length <= 1,
        'the header is said only when it changes');
  // By default the brackets blink (the pixel check below can see a change).
  const blinked = await changedPixels(page, 1500);
  check(blinked > 0, `by default the main menu's pixels blink (${blinked} change)`);
  await axeFinds(page, 'the main menu', check);
  // (The tree's names have their spaces run together.)
  const menu = (await rows(page)).slice(0, 24).map((r) => r.trim().replace(/\s+/g, ' ')).filter(Boolean);
  const tree = (await accessibleText(page)).replace(/[ \t]+/g, ' ');
  const missing = menu.filter((line) => !tree.includes(line));
  check(missing.length === 0, `the accessibility tree holds the main menu's lines${missing.length ? ' (not: ' + missing.join(' | ') + ')' : ''}`);

  // Tab leaves the screen for the page's controls, each with its outline; Shift+Tab comes back.
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  const away = await page.evaluate(() => {
    const e = document.activeElement;
    return { id: e.id || e.textContent, outline: getComputedStyle(e).outlineStyle };
  });
  check(away.id !== 'screen' && away.outline !== 'none',
        `Tab moves the focus out of the screen, with an outline (${away.id}, ${away.outline})`);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  check(await page.evaluate(() => document.activeElement.id === 'screen'), 'Shift+Tab brings it back to the screen');
  check(await page.evaluate(() => Boolean(document.querySelector('main h1'))), 'a main landmark with a level-one heading');

  // Find by name: Iron's screen, in the tree and on axe's word.
  await toFind(page, check);
  await page.keyboard.press('1');
  await waitFor(page, 'Enter the element name to find:', check, 'find by name');
  await type(page, 'iron');
  await page.keyboard.press('Enter');
  if (await waitFor(page, 'ELECTRON', check, 'iron')) {
    await pause(kSettle);
    const text = await accessibleText(page);
    check(text.includes('Iron') && /\b26\b/.test(text), 'after find by name "iron" the tree says Iron and 26');
    const said = await heard(page);
    check(said.some((a) => a.includes('(K) (L) (M) (N) (O) (P) (Q)\n2 8 14 2')),
          'the live region says the shells and their electrons on an element screen');
    await axeFinds(page, 'an element screen', check);
  }
  // A number out of range: its error line is announced.
  await page.keyboard.press('Escape');
  await waitFor(page, 'Find Data by:', check, 'find again');
  await findNumber(page, 200, check);
  await waitFor(page, 'Sorry the number is greater than', check, 'a number out of range');
  await pause(kSettle);
  check((await heard(page)).some((a) => a.includes('Sorry the number is greater than')),
        'the live region says the error line of a number out of range');

  // A right answer in the quiz: CORRECT!!! is announced, the clock never.
  await page.keyboard.press('Escape');
  await waitFor(page, 'Beep Sounds are', check, 'back to the menu');
  await toQuiz(page, '1', 26, 27, check);
  // Iron or cobalt, by the name the question gives: its number and symbol are the answers.
  const cobalt = (await rows(page)).some((row) => row.includes('Cobalt'));
  await type(page, cobalt ? '27' : '26');
  await page.keyboard.press('Enter');
  await type(page, cobalt ? 'Co' : 'Fe');
  await page.keyboard.press('Enter');
  await waitFor(page, 'CORRECT!!!', check, 'a right answer');
  await pause(kSettle);
  const said = await heard(page);
  check(said.some((a) => a.includes('CORRECT!!!')) &&
        said.some((a) => a.includes('What is the atomic number:')),
        'the live region says the question and CORRECT!!! after a right answer');
  check(!said.some((a) => /\d\d:\d\d:\d\d/.test(a)), 'the live region never says the clock');

  await toMainMenuAfterTurn(page, check, 'the turn');
  // The quiz given the number: the number is said with its question.
  await toQuiz(page, '2', 26, 27, check);
  if (await waitFor(page, 'Element number is:', check, 'a question by number')) {
    await pause(kSettle);
    const asked = (await heard(page)).find((a) => a.includes('Element number is:')) || '';
    check(/Element number is:[^\n]*\b2[67]\b|Element number is:\n2[67]\b/.test(asked),
          `the live region says the number a question by number gives (${JSON.stringify(asked)})`);
    // The number stands on a row of its own (the status line's clock may hold a 26 too).
    const iron = (await rows(page)).some((row) => row.trim() === '26');
    await type(page, iron ? 'Iron' : 'Cobalt');
    await page.keyboard.press('Enter');
    await type(page, iron ? 'Fe' : 'Co');
    await page.keyboard.press('Enter');
    await waitFor(page, 'CORRECT!!!', check, 'a right answer by number');
    await toMainMenuAfterTurn(page, check, 'the turn by number');
  }
  // The exit dialog's keys are said: [ Y / N ].
  await page.keyboard.press('F10');
  await waitFor(page, 'Are you sure you wish to exit', check, 'the exit dialog');
  await pause(kSettle);
  check((await heard(page)).some((a) => a.includes('[ Y / N ]')), 'the live region says the exit dialog\'s [ Y / N ]');
  await page.keyboard.press('n');
  await waitFor(page, 'Beep Sounds are', check, 'the main menu after the exit dialog');
  // The picture: the periodic table as a table of all 118 elements.
  await page.keyboard.press('4');
  await page.waitForFunction(() => document.querySelector('#screen-text table') !== null, { timeout: 10000 })
    .catch(() => {});
  const table = await accessibleText(page);
  const symbols = await page.evaluate(() => fetch('elements.json').then((r) => r.json()));
  const absent = symbols.filter((e) => !table.includes(`${e.number} ${e.symbol} ${e.name}`));
  check(symbols.length === 118 && absent.length === 0,
        `while the picture stands the tree holds a table of all 118 elements${absent.length ? ' (not ' + absent.length + ')' : ''}`);
  await axeFinds(page, 'the periodic table picture', check);
  await page.close();

  // Steady text, asked for by the address and by the system's reduced motion: the menu's
  // pixels do not change in 3 s outside the clock row (by default the brackets blink).
  for (const [what, url, media] of [['?blink=off', address + '?blink=off', []],
    ['reduced motion', address, [{ name: 'prefers-reduced-motion', value: 'reduce' }]]]) {
    const p = await open(browser, url, media);
    // The title's star field too: its stars stay as they were drawn.
    if (await waitFor(p, 'Tessivar, Version 4.0.1 SW', check, `the star field with ${what}`)) {
      const stars = await changedPixels(p, 1500);
      check(stars === 0, `with ${what} the title's star field holds still (${stars} changed)`);
    }
    if (await toMenu(p, check)) {
      await pause(1000);
      const differ = await changedPixels(p, 3000);
      check(differ === 0, `with ${what} the main menu's pixels hold still (${differ} changed)`);
    }
    await p.close();
  }

  // The contrast palette: every text cell of the menu, an element screen, a quiz turn and
  // the score at 4.5 : 1 or more.
  const p = await open(browser, address + '?palette=contrast');
  const least = [];
  if (await toMenu(p, check)) {
    await pause(100);
    least.push(['the main menu', await leastContrast(p)]);
    await toFind(p, check);
    await findNumber(p, 79, check);
    await waitFor(p, 'ELECTRON', check, 'gold');
    least.push(['an element screen', await leastContrast(p)]);
    await p.keyboard.press('Escape');
    await waitFor(p, 'Find Data by:', check, 'find');
    await p.keyboard.press('Escape');
    await waitFor(p, 'Beep Sounds are', check, 'the menu');
    await toQuiz(p, '1', 1, 2, check);
    await type(p, '1');
    await p.keyboard.press('Enter');
    await type(p, 'X');
    await p.keyboard.press('Enter');
    await waitFor(p, 'Press any key', check, 'the turn');
    least.push(['a quiz turn', await leastContrast(p)]);
    await p.keyboard.press('x');
    await waitFor(p, 'ELECTRON', check, 'the element');
    await p.keyboard.press('x');
    await waitFor(p, 'Another question', check, 'the score');
    least.push(['the score', await leastContrast(p)]);
  }
  for (const [what, { least: ratio, where }] of least) {
    check(ratio >= 4.5, `with ?palette=contrast ${what} stands at ${ratio.toFixed(2)} : 1 or more (least at ${where})`);
  }
  await p.close();

  // Forced colours (Windows' high contrast) ask for the contrast palette, as more contrast does.
  // (puppeteer's emulation does not know the feature: the DevTools protocol's own call.)
  const forced = await browser.newPage();
  await forced.bringToFront();
  await (await forced.createCDPSession()).send('Emulation.setEmulatedMedia',
    { features: [{ name: 'forced-colors', value: 'active' }] });
  await forced.goto(address);
  if (await toMenu(forced, check)) {
    await pause(100);
    const { least: ratio } = await leastContrast(forced);
    check(ratio >= 4.5 && (await forced.evaluate(() => window.tessivar.looks().contrast)),
          `with forced colours the main menu stands at ${ratio.toFixed(2)} : 1 or more`);
  }
  await forced.close();
}

// At any zoom and on any phone (WCAG 1.4.4, 1.4.10): at 320 CSS px wide, at 200 % zoom of a
// 1280 x 800 window (640 x 400) and on a small phone held upright, nothing lies beyond the
// view's width, every control can be reached (within the width, scrolled to if need be), and
// upright the screen takes the width (cells of 4.5 CSS px or more on a 375 px phone).
export async function checkReflow(browser, address, check) {
  const views = [['320 x 640', 320, 640], ['320 x 256', 320, 256], ['200 % zoom', 640, 400],
                 ['a 375 x 667 phone upright', 375, 667]];
  for (const [what, width, height] of views) {
    const page = await browser.newPage();
    await page.bringToFront();
    await page.setViewport({ width, height });
    await page.goto(address);
    await page.waitForFunction(() => window.tessivar.firstPictureMillis() !== null, { timeout: 10000 });
    const seen = await page.evaluate(() => {
      const canvas = document.getElementById('screen').getBoundingClientRect();
      const controls = [...document.querySelectorAll('#bar button')].map((b) => {
        b.scrollIntoView({ block: 'nearest' });
        const r = b.getBoundingClientRect();
        return r.width > 0 && r.left >= 0 && r.right <= innerWidth + 0.5 && r.top >= 0 &&
          r.bottom <= innerHeight + 0.5;
      });
      return { sideways: document.documentElement.scrollWidth - innerWidth, canvasWidth: canvas.width,
               canvasRight: canvas.right, reached: controls.filter(Boolean).length, controls: controls.length };
    });
    check(seen.sideways <= 0 && seen.canvasRight <= width + 0.5 && seen.reached === seen.controls,
          `at ${what} nothing lies beyond the width and every control is reached ` +
          `(${seen.reached} of ${seen.controls}, ${seen.sideways} px sideways)`);
    if (height > width) {
      check(seen.canvasWidth >= width - 0.5, `at ${what} the screen takes the width (${seen.canvasWidth} px)`);
      // The Progress table fits or scrolls within the view, and the screen stays.
      await page.click('#show-progress');
      await page.waitForFunction(() => document.querySelector('#progress table') !== null, { timeout: 5000 })
        .catch(() => {});
      const progress = await page.evaluate(() => {
        const box = document.getElementById('progress').getBoundingClientRect();
        const canvas = document.getElementById('screen').getBoundingClientRect();
        return { left: box.left, right: box.right, canvas: canvas.width,
                 sideways: document.documentElement.scrollWidth - innerWidth };
      });
      check(progress.left >= 0 && progress.right <= width + 0.5 && progress.sideways <= 0 &&
            progress.canvas >= width - 0.5,
            `at ${what} the Progress table stays within the view and the screen stays (${JSON.stringify(progress)})`);
    }
    await page.close();
  }
}

// Typing on a phone's keyboard into the typing field: an input method composes each word (as
// Android keyboards do) and the word counts once it is committed; the keyboard's own
// Backspace and Enter in the field are the entry's keys.
export async function checkPhoneTyping(browser, address, check) {
  const page = await open(browser, address);
  if (!(await toMenu(page, check))) return page.close();
  await toFind(page, check);
  await page.keyboard.press('1');
  await waitFor(page, 'Enter the element name to find:', check, 'find by name, typed on a phone');
  if (!(await page.evaluate(() => document.getElementById('keys').classList.contains('shown')))) {
    await page.click('#keys-shown');
  }
  await page.focus('#typing');
  const client = await page.createCDPSession();
  for (const text of ['i', 'ir', 'iro', 'irox']) {
    await client.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  }
  await client.send('Input.insertText', { text: 'irox' });
  await pause(kSettle);
  const screen = (await rows(page)).join('\n');
  check(/\birox\b/i.test(screen) && !/iiri|irir/i.test(screen),
        `a composed word is typed once it is committed (${JSON.stringify(screen.match(/.*irox.*/i)?.[0]?.trim())})`);
  await page.keyboard.press('Backspace');
  for (const text of ['n']) {
    await client.send('Input.imeSetComposition', { text, selectionStart: 1, selectionEnd: 1 });
    await client.send('Input.insertText', { text });
  }
  await page.keyboard.press('Enter');
  check(await waitFor(page, 'ELECTRON', check, 'iron, typed on a phone'),
        "the field's Backspace and Enter are the entry's: iro(x)n finds iron");
  check((await rows(page)).some((row) => row.includes('Iron')), 'typed on a phone, the find shows Iron');
  await page.close();
}
