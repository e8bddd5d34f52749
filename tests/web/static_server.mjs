// A folder served on 127.0.0.1 as a static web host serves it, with the types the site needs.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { Transform } from 'node:stream';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
                '.webmanifest': 'application/manifest+json' };

// What goes out over a slow link: every response's bytes share `bytesPerSecond` (as on one
// connection to the learner, whatever the number of requests), each begun a round trip late.
function slowLink({ bytesPerSecond, roundTripMillis }) {
  let free = 0;  // when the link has sent what it was given so far
  const kPiece = 16384;
  return {
    delay: (then) => setTimeout(then, roundTripMillis),
    pace: () => new Transform({
      transform(chunk, encoding, done) {
        const pieces = [];
        for (let at = 0; at < chunk.length; at += kPiece) pieces.push(chunk.subarray(at, at + kPiece));
        const next = () => {
          if (pieces.length === 0) return done();
          const piece = pieces.shift();
          free = Math.max(free, performance.now()) + piece.length / bytesPerSecond * 1000;
          setTimeout(() => { this.push(piece); next(); }, free - performance.now());
        };
        next();
      },
    }),
  };
}

// Resolves to { address, close() }; with `link` ({ bytesPerSecond, roundTripMillis }), served
// as over a slow link.
export async function serve(folder, link = null) {
  const root = path.resolve(folder);
  const slow = link && slowLink(link);
  const server = http.createServer((request, response) => {
    if (slow) slow.delay(() => answer(request, response));
    else answer(request, response);
  });
  function answer(request, response) {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(root, name || 'index.html');
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    // A file the server may not read is refused, as a web server refuses it.
    const stream = fs.createReadStream(file);
    stream.on('error', () => response.writeHead(403).end());
    stream.on('open', () => {
      response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream',
                                'cache-control': 'no-cache' });
      (slow ? stream.pipe(slow.pace()) : stream).pipe(response);
    });
  }
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { address: `http://127.0.0.1:${server.address().port}/`, close: () => {
    server.close();
    server.closeAllConnections();  // a browser's kept-alive connections too: nothing is served after
  } };
}
