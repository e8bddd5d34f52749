// The sound of a browser that takes its time to start it (Firefox's AudioContext runs 0.4 to
// 0.7 s after it is asked): the tones asked at the first key wait for it and are all heard.
import { toMenu } from './session_steps.mjs';

export async function checkSlowSoundStart(browser, address, check) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    const Real = window.AudioContext;
    // Made suspended, running 700 ms after each resume() asks for it.
    window.AudioContext = class extends Real {
      constructor(...options) {
        super(...options);
        Real.prototype.suspend.call(this);
      }
      resume() {
        return new Promise((done) => setTimeout(done, 700)).then(() => Real.prototype.resume.call(this));
      }
    };
  });
  await page.goto(address);
  if (!(await toMenu(page, check))) return;  // the first key: the main menu's chirp
  await page.waitForFunction(() => window.tessivar.soundState() === 'running', { timeout: 5000 }).catch(() => {});
  const [asked, sounded] = await page.evaluate(() => [window.tessivar.tones().length, window.tessivar.soundedTones()]);
  check(asked > 0 && sounded === asked,
        `a sound that starts late still plays the first key's tones (${sounded} of ${asked})`);
  await context.close();
}
