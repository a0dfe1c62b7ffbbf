#!/usr/bin/env node
// Serves the browser build's folder on 127.0.0.1 only and prints the address.
//   node hosts/web/serve.mjs <folder> [--port N]      (N = 0 picks a free port)
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
let root = null;
let port = 8080;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port' && i + 1 < args.length) port = Number(args[++i]);
  else if (!root) root = args[i];
  else { console.error(`serve: unexpected argument ${args[i]}`); process.exit(2); }
}
if (!root || !Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('usage: serve.mjs <folder> [--port N]');
  process.exit(2);
}
root = path.resolve(root);
if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.error(`serve: ${root} has no index.html; build the web preset first`);
  process.exit(1);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

const server = http.createServer((request, response) => {
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep) || request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(404).end();
    return;
  }
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end(`${name} not found\n`);
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD') response.end();
    else fs.createReadStream(file).pipe(response);
  });
});
server.on('error', (error) => {
  if (error.code === 'EADDRINUSE') {
    console.error(`serve: port ${port} is taken (another server, or the game already served); ` +
                  `pick another with --port N (./play.sh --web --port ${port < 65535 ? port + 1 : 8081}), ` +
                  'or --port 0 for any free one');
  } else {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${error.message}`);
  }
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Juice Storm is at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops it)`);
});
