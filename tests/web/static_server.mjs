// A folder served on 127.0.0.1 as a static web host serves it, with the types the site needs.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
                '.webmanifest': 'application/manifest+json' };

// Resolves to { address, close() }.
export async function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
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
      stream.pipe(response);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { address: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}
