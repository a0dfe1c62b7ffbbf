// Completes the browser build's site folder into an installable web app: the icons (from the
// native build), the manifest, and the service worker with this build's version and the hashes of
// the files it keeps for offline play.
//   node hosts/web/make_site.mjs SITE ICON_192 ICON_512 SW_TEMPLATE MANIFEST
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [site, icon192, icon512, template, manifest] = process.argv.slice(2);
if (!manifest) {
  console.error('usage: make_site.mjs SITE ICON_192 ICON_512 SW_TEMPLATE MANIFEST');
  process.exit(2);
}
const write = (name, bytes) => {
  const temp = path.join(site, `.${name}.tmp`);
  fs.writeFileSync(temp, bytes);
  fs.renameSync(temp, path.join(site, name));
};
try {
  write('icon-192.png', fs.readFileSync(icon192));
  write('icon-512.png', fs.readFileSync(icon512));
  write('manifest.webmanifest', fs.readFileSync(manifest));
  const names = ['index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest',
                 'icon-192.png', 'icon-512.png'];
  const whole = crypto.createHash('sha256');
  const files = names.map((name) => {
    const bytes = fs.readFileSync(path.join(site, name));
    whole.update(name).update('\0').update(bytes);
    return {name, integrity: 'sha256-' + crypto.createHash('sha256').update(bytes).digest('base64')};
  });
  const version = whole.digest('hex').slice(0, 16);
  const worker = fs.readFileSync(template, 'utf8')
    .replace("'@VERSION@'", JSON.stringify(version))
    .replace('@FILES@', JSON.stringify(files, null, 2));
  write('sw.js', worker);
  console.log(`web app build ${version}`);
} catch (error) {
  console.error(`make_site: ${error.message}`);
  process.exit(1);
}
