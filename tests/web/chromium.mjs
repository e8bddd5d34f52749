// Debian's chromium as the browser checks and the bench start it (and its firefox-esr for the
// walk in Firefox): headless, in software rendering, with a profile of its own in a temporary
// folder that goes when it closes; and what a page costs it.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import puppeteer from 'puppeteer-core';

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* not this one */ }
  }
  throw new Error('no chromium on PATH (or in the setting CHROMIUM)');
}

// A browser launched by puppeteer with `options`, headless, in a profile of its own made in a
// temporary folder and removed when it is closed.
async function launchWithProfile(name, options) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), `tessivar-${name}-`));
  const browser = await puppeteer.launch({ ...options, headless: true, userDataDir });
  // Closed, the browser has ended: its profile can go.
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 5 });
  };
  return browser;
}

export async function launchChromium() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium will not start as root without it
  return launchWithProfile('chromium', { executablePath: findChromium(), args });
}

// Debian's firefox-esr (or FIREFOX), driven over WebDriver BiDi; null where there is none.
export async function launchFirefox() {
  let executablePath = process.env.FIREFOX || '';
  try {
    executablePath ||= execFileSync('sh', ['-c', 'command -v firefox-esr || command -v firefox']).toString().trim();
  } catch { /* none */ }
  if (!executablePath) return null;
  return launchWithProfile('firefox', { browser: 'firefox', executablePath,
    // Sound without a gesture of a real user (the test's keys are synthetic).
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 } });
}

// `address` opened in a browser of its own (a 1000 x 800 view), brought to where it waits by
// `toWaiting(page)`, then `measure(page, browser)`; the browser closed after: the benches' way.
export async function measureWaitingPage(address, toWaiting, measure) {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 800 });
    await page.goto(address);
    await toWaiting(page);
    return await measure(page, browser);
  } finally {
    await browser.close();
  }
}

// The CPU time of `page`'s renderer process over `seconds`, in % of a core, as the DevTools
// protocol counts it (the browser's own renderers, such as its address bar's, left out).
export async function rendererCpuPercent(page, seconds) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const processTime = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    const value = (name) => metrics.find((m) => m.name === name).value;
    return [value('ProcessTime'), value('Timestamp')];
  };
  const [cpuBefore, before] = await processTime();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const [cpuAfter, after] = await processTime();
  await cdp.detach();
  return (cpuAfter - cpuBefore) / (after - before) * 100;
}
