// What wakes Chromium while the web page waits on its main menu (the sound resting), beside a
// page that changes the same pixels (the menu's brackets, 32 x 144 pixels 3.75 times a second,
// and the clock once a second, on a desynchronized canvas) and a static page: for each, the
// wake-ups a second of every thread of its renderer processes (the kernel's context switches,
// /proc/PID/task/*/status) and the renderer's CPU (% of a core, as the DevTools protocol counts
// it), over `seconds`, in `rounds` interleaved rounds; the threads of the last round, then the
// medians. Linux only; not a CI test.
//
//   node bench/page_wakeups.mjs SITE_FOLDER [seconds] [rounds]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { measureWaitingPage, rendererCpuPercent } from '../tests/web/chromium.mjs';
import { toMenu } from '../tests/web/session_steps.mjs';
import { serve } from '../tests/web/static_server.mjs';

const [site, seconds = '10', rounds = '3'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/page_wakeups.mjs SITE_FOLDER [seconds]');
  process.exit(2);
}

const peers = fs.mkdtempSync(path.join(os.tmpdir(), 'tessivar-wakeups-'));
fs.writeFileSync(path.join(peers, 'static.html'),
  '<!DOCTYPE html><html lang="en"><title>Static</title><p>The elements, still.</p></html>');
fs.writeFileSync(path.join(peers, 'cells.html'), `<!DOCTYPE html><html lang="en"><title>Cells</title>
<canvas id="c" width="640" height="400"></canvas><script>
const g = document.getElementById('c').getContext('2d', { desynchronized: true });
g.fillStyle = '#0000aa'; g.fillRect(0, 0, 640, 400);
let on = false;
setInterval(() => { on = !on; g.fillStyle = on ? '#ffff55' : '#0000aa'; g.fillRect(100, 100, 32, 144); }, 1000 / 3.75);
setInterval(() => { g.fillStyle = '#' + Math.floor(Math.random() * 0xffffff).toString(16).padStart(6, '0');
  g.fillRect(16, 384, 64, 16); }, 1000);
</script></html>`);

const tree = () => {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(pid);
    } catch { /* gone */ }
  }
  return children;
};
// Every process of the browser: `root` and all below it.
function processes(root) {
  const children = tree(), found = [String(root)], todo = [String(root)];
  while (todo.length) for (const child of children.get(todo.pop()) || []) found.push(child), todo.push(child);
  return found;
}
// The CPU time of `pids` so far, in seconds (utime + stime of /proc/PID/stat).
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* gone */ }
  }
  return ticks / 100;  // USER_HZ
}
function renderers(root) {
  const children = tree(), found = [], todo = [String(root)];
  while (todo.length) {
    const pid = todo.pop();
    for (const child of children.get(pid) || []) {
      todo.push(child);
      try {
        if (fs.readFileSync(`/proc/${child}/cmdline`, 'utf8').includes('--type=renderer')) found.push(child);
      } catch { /* gone */ }
    }
  }
  return found;
}
// Context switches of each thread of `pids`, by "pid/name".
function switches(pids) {
  const out = new Map();
  for (const pid of pids) {
    for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        const status = fs.readFileSync(`/proc/${pid}/task/${tid}/status`, 'utf8');
        const n = (k) => Number((status.match(new RegExp(`${k}:\\s+(\\d+)`)) || [0, 0])[1]);
        const name = fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
        out.set(`${pid}/${tid} ${name}`, n('voluntary_ctxt_switches') + n('nonvoluntary_ctxt_switches'));
      } catch { /* gone */ }
    }
  }
  return out;
}

function measure(what, address, toWaiting, last) {
  return measureWaitingPage(address, toWaiting, async (page, browser) => {
    const pids = renderers(browser.process().pid);
    const all = processes(browser.process().pid);
    const before = switches(pids), allBefore = cpuSeconds(all);
    const cpu = await rendererCpuPercent(page, Number(seconds));
    const after = switches(pids), allCpu = (cpuSeconds(all) - allBefore) / Number(seconds) * 100;
    const rows = [...after].map(([k, v]) => [k, (v - (before.get(k) || 0)) / Number(seconds)])
      .filter(([, rate]) => rate > 0.05).sort((a, b) => b[1] - a[1]);
    const total = rows.reduce((sum, [, rate]) => sum + rate, 0);
    if (last) {
      console.log(`\n${what}: ${total.toFixed(1)} wake-ups a second in its renderer, ${cpu.toFixed(2)} % CPU ` +
                  `there, ${allCpu.toFixed(2)} % over all the browser's processes`);
      for (const [k, rate] of rows) console.log(`  ${rate.toFixed(1).padStart(6)}  ${k}`);
    }
    return [total, cpu, allCpu];
  });
}

const siteServer = await serve(site), peerServer = await serve(peers);
const check = (ok, message) => { if (!ok) throw new Error(message); };
const settle = () => new Promise((resolve) => setTimeout(resolve, 3000));  // its loading over
const kinds = [
  ['the page on its main menu', siteServer.address, async (page) => {
    await toMenu(page, check);
    await new Promise((resolve) => setTimeout(resolve, 2500));  // the sound rests
  }],
  ['a page changing the same pixels', peerServer.address + 'cells.html', settle],
  ['a static page', peerServer.address + 'static.html', settle],
];
const results = kinds.map(() => []);
for (let round = 0; round < Number(rounds); ++round) {
  for (const [i, [what, address, toWaiting]] of kinds.entries()) {
    results[i].push(await measure(what, address, toWaiting, round === Number(rounds) - 1));
  }
}
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log('\nmedians of the rounds: renderer wake-ups a second; renderer CPU %; all processes\' CPU % (each round\'s)');
for (const [i, [what]] of kinds.entries()) {
  const m = (k) => median(results[i].map((r) => r[k])).toFixed(k ? 2 : 1);
  console.log(`  ${what}: ${m(0)}; ${m(1)}; ${m(2)} (${results[i].map((r) => r[2].toFixed(2)).join(', ')})`);
}
siteServer.close();
peerServer.close();
