// What the web site weighs: every file raw, with gzip -9 and with brotli (quality 11), and the
// whole, beside two peers: a static page of the elements (the 118 cells of elements.json as an
// HTML table, the least a periodic table can weigh) and a React page of the same table (React 18
// and ReactDOM, minified, from the npm registry, with the cells and a few lines to lay them out).
// The first title pixels after a cold start: bench/first_pixels.mjs. Not a CI test.
//
//   node bench/site_weight.mjs SITE_FOLDER        (scripts/web build SITE_FOLDER first)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import zlib from 'node:zlib';

const site = process.argv[2];
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node bench/site_weight.mjs SITE_FOLDER (a built site)');
  process.exit(2);
}
const sizes = (bytes) => [bytes.length, zlib.gzipSync(bytes, { level: 9 }).length,
  zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length];
const kB = (n) => (n / 1024).toFixed(1).padStart(8);
function table(title, files) {
  console.log(`\n${title}`);
  console.log(`${'file'.padEnd(26)}${'raw kB'.padStart(8)}${'gzip kB'.padStart(9)}${'brotli kB'.padStart(10)}`);
  const total = [0, 0, 0];
  for (const [name, bytes] of files) {
    const s = sizes(bytes);
    s.forEach((v, i) => { total[i] += v; });
    console.log(`${name.padEnd(26)}${kB(s[0])} ${kB(s[1])}  ${kB(s[2])}`);
  }
  console.log(`${'all'.padEnd(26)}${kB(total[0])} ${kB(total[1])}  ${kB(total[2])}`);
  return total;
}

const names = fs.readdirSync(site).sort();
table(`The site (${site})`, names.map((n) => [n, fs.readFileSync(path.join(site, n))]));

const cells = JSON.parse(fs.readFileSync(path.join(site, 'elements.json'), 'utf8'));
const rows = [];
for (const c of cells) (rows[c.row] ||= []).push(c);
const staticPage = '<!DOCTYPE html><html lang="en"><meta charset="utf-8"><title>Elements</title>' +
  '<table>' + rows.filter(Boolean).map((r) => '<tr>' + r.map((c) =>
    `<td>${c.number} ${c.symbol} ${c.name ?? ''}</td>`).join('') + '</tr>').join('') + '</table></html>';
table('A static page of the elements', [['index.html', Buffer.from(staticPage)]]);

// React from the npm registry, taken once into a cache of its own.
const cache = path.join(os.tmpdir(), 'tessivar-bench-react');
const react = path.join(cache, 'react/package/umd/react.production.min.js');
const dom = path.join(cache, 'react-dom/package/umd/react-dom.production.min.js');
try {
  for (const [name, version] of [['react', '18.3.1'], ['react-dom', '18.3.1']]) {
    const folder = path.join(cache, name);
    if (fs.existsSync(path.join(folder, 'package'))) continue;
    fs.mkdirSync(folder, { recursive: true });
    const tarball = execFileSync('npm', ['pack', `${name}@${version}`, '--silent'], { cwd: folder }).toString().trim();
    execFileSync('tar', ['xzf', tarball], { cwd: folder });
  }
  const app = 'const e=React.createElement;fetch("elements.json").then(r=>r.json()).then(c=>{const rows=[];' +
    'for(const x of c)(rows[x.row]||=[]).push(x);ReactDOM.createRoot(document.getElementById("root")).render(' +
    'e("table",null,e("tbody",null,rows.filter(Boolean).map((r,i)=>e("tr",{key:i},r.map(x=>e("td",{key:x.number},' +
    '`${x.number} ${x.symbol}`))))))) });';
  const html = '<!DOCTYPE html><html lang="en"><meta charset="utf-8"><title>Elements</title><div id="root"></div>' +
    '<script src="react.production.min.js"></script><script src="react-dom.production.min.js"></script>' +
    '<script src="app.js"></script></html>';
  table('A React page of the elements (React 18.3.1 and ReactDOM, minified)', [
    ['index.html', Buffer.from(html)], ['react.production.min.js', fs.readFileSync(react)],
    ['react-dom.production.min.js', fs.readFileSync(dom)], ['app.js', Buffer.from(app)],
    ['elements.json', fs.readFileSync(path.join(site, 'elements.json'))]]);
} catch (e) {
  console.log(`\nThe React page: not measured (React could not be taken from the npm registry: ${e.message})`);
}
