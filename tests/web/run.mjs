// The browser build played in Chromium (headless, WebGL on SwiftShader) through playwright-core.
//   node tests/web/run.mjs <site folder> [--native-cold-start-ms N] [--native-sim FILE]
// Serves the folder on 127.0.0.1, runs every check below in order, prints one line per check and
// the figures (first frame, download sizes), and exits non-zero when any check fails.
// JUICESTORM_CHROMIUM names the browser (default: chromium on PATH).
import { chromium } from 'playwright-core';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, '../../build/web/site'));
const nativeIndex = process.argv.indexOf('--native-cold-start-ms');
const nativeColdStart = nativeIndex > 0 ? Number(process.argv[nativeIndex + 1]) : null;
// The native build's simulator, which plays the golden script for the cross-build check.
const simIndex = process.argv.indexOf('--native-sim');
const nativeSim = simIndex > 0 ? path.resolve(process.argv[simIndex + 1]) : null;
// The scripts both builds play: the golden run of tests/sim (a level, with thrown fruit and
// swipes) and the way through the menus to level 1 from the title screen.
const crossBuildRuns = [
  {script: path.join(here, '../sim/golden.script'), seed: 2024, level: 3, seconds: 20},
  {script: path.join(here, '../../docs/pictures/menus.script'), seed: 9, level: 0, seconds: 7.5},
];
const DESIGN = {width: 1280, height: 720};

function findChromium() {
  if (process.env.JUICESTORM_CHROMIUM) return process.env.JUICESTORM_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no Chromium on PATH; install it (apt-get install chromium) or set JUICESTORM_CHROMIUM');
}

function chromiumArgs() {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', '--autoplay-policy=no-user-gesture-required',
    '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  return args;
}

// Serves `folder` (the site unless told) on `port` (any free one unless told).
async function serve(folder = site, port = 0) {
  const child = spawn(process.execPath, [path.join(here, '../../hosts/web/serve.mjs'), folder, '--port', String(port)],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
      if (m) resolve(m[0]);
    });
    child.on('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
  return {child, url};
}

async function launch(userDataDir) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: findChromium(), headless: true, args: chromiumArgs(),
    viewport: {width: 1280, height: 720},
  });
}

const state = (page) => page.evaluate(() => window.juicestorm.state());

// Polls an async condition in the page (caches and workers answer through promises) until it
// holds, for up to `seconds`.
async function waitInPage(page, what, condition, arg, seconds) {
  const until = Date.now() + seconds * 1000;
  while (!(await page.evaluate(condition, arg))) {
    if (Date.now() > until) throw new Error(`${what} did not happen in ${seconds} s`);
    await page.waitForTimeout(250);
  }
}

async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.juicestorm.firstFrameMs !== null || window.juicestorm.error,
                             null, {timeout: 60000});
  const error = await page.evaluate(() => window.juicestorm.error);
  if (error) throw new Error(`the page reports: ${error}`);
}

// Design units (origin bottom left) to page pixels, through the canvas' box.
const inBox = (box, x, y) => ({x: box.x + x / DESIGN.width * box.width, y: box.y + (1 - y / DESIGN.height) * box.height});
async function toPage(page, x, y) {
  return inBox(await page.locator('#canvas').boundingBox(), x, y);
}

async function tap(page, x, y) {
  const at = await toPage(page, x, y);
  await page.mouse.click(at.x, at.y);
}

// The title screen, when the game starts on one: its button nearest the middle (the play
// button) until a level runs.
// From wherever the game is, taps through its screens to level 1: the title screen's play button,
// the first theme's card in the middle of the theme select, then level 1 on the level select.
const kWayToLevelOne = {
  LayerWelcome: [750, 330],
  LayerThemeSelect: [640, 339],
  LayerLevelSelect: [290, 450],
};
async function enterLevelOne(page) {
  for (let i = 0; i < 30; ++i) {
    const s = await state(page);
    if (s.level && s.level.gameState === 2) return s;
    const at = s.level ? null : kWayToLevelOne[s.scene];
    if (at) await tap(page, at[0], at[1]);
    await page.waitForTimeout(1000);
  }
  throw new Error('no level started after 30 s');
}

// The distance from point p to the segment a-b, in design units.
function segmentDistance(p, a, b) {
  const dx = b[0] - a[0], dy = b[1] - a[1];
  const t = Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1]);
}

// One stroke through the page along `points` (design units), with the mouse or a finger, as the
// browser's own input: a press, then each move followed by a frame of the game (it tests the
// latest step of a stroke once a frame), then a still move, where a run of three cuts or more is
// paid, and a release. Events of one step go out together: awaiting each on its own waits a frame
// for each, which on a slow machine leaves the fruit far from where the stroke was aimed.
const nextFrames = (page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
async function drag(page, touch, cdp, box, points) {
  const at = points.map((p) => inBox(box, p[0], p[1]));
  const last = at[at.length - 1];
  const still = {x: last.x + 1, y: last.y};
  const send = touch
    ? (kind, p) => cdp.send('Input.dispatchTouchEvent',
                            {type: {press: 'touchStart', move: 'touchMove', release: 'touchEnd'}[kind],
                             touchPoints: kind === 'release' ? [] : [{...p, id: 1}]})
    : (kind, p) => cdp.send('Input.dispatchMouseEvent',
                            {type: {press: 'mousePressed', move: 'mouseMoved', release: 'mouseReleased'}[kind],
                             ...p, button: 'left', buttons: kind === 'release' ? 0 : 1, clickCount: 1});
  const started = Date.now();
  const first = [];
  if (!touch) first.push(cdp.send('Input.dispatchMouseEvent', {type: 'mouseMoved', ...at[0], button: 'none', buttons: 0}));
  first.push(send('press', at[0]), send('move', at[1]));
  await Promise.all(first);
  await nextFrames(page);
  for (const p of at.slice(2)) {
    await send('move', p);
    await nextFrames(page);
  }
  await send('move', still);
  await send('release', still);
  // How long a step of a stroke really took, for aiming the next stroke: a step waits for a frame
  // of the game, and on a slow or busy machine frames come late.
  const pace = (Date.now() - started) / 1000 / (at.length - 1);
  const was = strokePace.get(page);
  strokePace.set(page, was === undefined ? pace : 0.7 * was + 0.3 * pace);
}
const strokePace = new WeakMap();

// The player: reads where the fruit is from the page's state and cuts up to four fruit on screen
// with one stroke through them from left to right, each led by its speed since the last look and
// by the time the stroke takes to reach it (as long as the last strokes' steps took), leaving out
// any fruit whose step passes near a bomb. False when there was nothing to cut.
const lastLook = new WeakMap();
async function swipeFruit(page, touch, cdp) {
  // The state and the canvas' box in one call: each call to the page costs a few milliseconds.
  const {s, box} = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {s: window.juicestorm.state(), box: {x: r.x, y: r.y, width: r.width, height: r.height}};
  });
  const now = Date.now();
  const all = s.level?.fruits || [];
  const before = lastLook.get(page);
  lastLook.set(page, {time: now, fruits: all});
  // Where a fruit will be `seconds` from now, at the speed it had since the last look.
  const lead = (f, seconds) => {
    if (!before || now - before.time > 400 || now === before.time) return f;
    const seen = before.fruits.filter((g) => g[2] === f[2])
                              .sort((a, b) => Math.hypot(a[0] - f[0], a[1] - f[1]) - Math.hypot(b[0] - f[0], b[1] - f[1]))[0];
    if (!seen || Math.hypot(seen[0] - f[0], seen[1] - f[1]) > 150) return f;
    const ahead = seconds / ((now - before.time) / 1000);
    return [f[0] + (f[0] - seen[0]) * ahead, f[1] + (f[1] - seen[1]) * ahead, f[2]];
  };
  const step = strokePace.get(page) ?? 0.07;  // seconds from one point of a stroke to the next
  const bombs = all.filter((f) => f[2] === 101);
  const near = (a, b, leg) => bombs.some((bomb) => segmentDistance(lead(bomb, step * leg), a, b) < 110 ||
                                                   segmentDistance(lead(bomb, step * (leg + 1)), a, b) < 110);
  const onScreen = (f) => f[1] > 50 && f[1] < 690 && f[0] > 50 && f[0] < 1230;
  const fruit = all.filter((f) => f[2] < 100 && onScreen(f)).sort((a, b) => a[0] - b[0]);
  const chosen = [];
  for (const f of fruit) {
    if (chosen.length === 4) break;
    const aim = lead(f, step * (chosen.length + 1));
    if (!onScreen(aim)) continue;
    const from = chosen.length ? chosen[chosen.length - 1] : [aim[0] - 70, aim[1] + 40];
    if (near(from, aim, chosen.length)) continue;
    chosen.push(aim);
  }
  if (!chosen.length) return false;
  const end = chosen[chosen.length - 1];
  const beyond = [end[0] + 70, end[1] - 40];
  const start = [chosen[0][0] - 70, chosen[0][1] + 40];
  if (near(end, beyond, chosen.length)) chosen.push([end[0], end[1] - 1]);
  else chosen.push(beyond);
  await drag(page, touch, cdp, box, [start, ...chosen]);
  return true;
}

async function sliceUntilScore(page, touch, cdp, above, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const s = await state(page);
    if (s.level && s.level.score > above) return s.level.score;
    if (!(await swipeFruit(page, touch, cdp))) await page.waitForTimeout(100);
  }
  throw new Error(`the score stayed at ${above} for ${seconds} s of swipes`);
}

// The HUD's score digits, as pixels of a screenshot.
async function scoreShot(page) {
  const a = await toPage(page, 70, 700), b = await toPage(page, 180, 640);
  return page.screenshot({clip: {x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y}});
}

// FNV-1a, 64 bits, of a text's UTF-8 bytes, as 16 hex digits.
function fnv1a(text) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(text, 'utf8')) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);
  return hash.toString(16).padStart(16, '0');
}

// Where two texts first differ, as a line number and a few characters of each.
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) ++i;
  const line = a.slice(0, i).split('\n').length;
  return `line ${line}, character ${i}: native "${a.slice(i, i + 60)}", browser "${b.slice(i, i + 60)}"`;
}

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
}

const results = [];
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    results.push(true);
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    results.push(false);
    console.log(`FAIL ${name}: ${error.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

let {child: server, url} = await serve();
const stopServer = () => new Promise((done) => {
  if (server.exitCode !== null || server.signalCode !== null) return done();
  server.once('exit', done);
  server.kill();
});
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'juicestorm-chromium-'));
let context = await launch(profile);
let page = context.pages()[0] || await context.newPage();
const pageInput = await context.newCDPSession(page);
const pageErrors = [];
page.on('pageerror', (e) => pageErrors.push(e.message));
let firstFrameMs = null;

try {
  await check('the page loads its package and draws a first frame', async () => {
    await openGame(page, url);
    firstFrameMs = await page.evaluate(() => window.juicestorm.firstFrameMs);
    expect(await page.evaluate(() => window.juicestorm.progress) === 1, 'the progress bar did not reach the end');
    expect(await page.locator('#overlay').isHidden(), 'the loading overlay still shows');
  });

  await check('the golden script and the way through the menus, played in the browser, end where the native simulator ends', async () => {
    expect(nativeSim, 'no native simulator to compare with (give --native-sim build/debug/juicestorm-sim)');
    for (const run of crossBuildRuns) {
      const name = path.basename(run.script);
      const script = fs.readFileSync(run.script, 'utf8');
      // The native build's dumps in this same run, not a value kept from an earlier one.
      const native = execFileSync(nativeSim, ['--seed', String(run.seed), ...(run.level ? ['--level', String(run.level)] : []),
                                              '--seconds', String(run.seconds), '--script', run.script],
                                  {encoding: 'utf8', maxBuffer: 64 << 20});
      // One scripted run a page.
      const scripted = await context.newPage();
      scripted.on('pageerror', (e) => pageErrors.push(e.message));
      try {
        await scripted.goto(`${url}?scripted`);
        await scripted.waitForFunction(() => window.juicestorm.scripted || window.juicestorm.error, null, {timeout: 60000});
        const error = await scripted.evaluate(() => window.juicestorm.error);
        expect(!error, `the page reports: ${error}`);
        const browser = await scripted.evaluate(([text, r]) => window.juicestorm.playScript(text, r),
                                                [script, {seed: run.seed, level: run.level, seconds: run.seconds}]);
        const last = (text) => text.trimEnd().split('\n').pop();
        const nativeHash = fnv1a(last(native)), browserHash = fnv1a(last(browser));
        expect(native.length > 0 && nativeHash === browserHash && native === browser,
               `${name}: the browser ended on ${browserHash}, the native build on ${nativeHash}; ` +
               `first difference at ${firstDifference(native, browser)}`);
        console.log(`     (${name}: both end on ${nativeHash}, on ${JSON.parse(last(native)).scene})`);
      } finally {
        await scripted.close();
      }
    }
  });

  await check('the canvas fits the window at 16:9', async () => {
    for (const [w, h] of [[1000, 800], [1280, 500]]) {
      await page.setViewportSize({width: w, height: h});
      await page.waitForTimeout(300);
      const box = await page.locator('#canvas').boundingBox();
      expect(Math.abs(box.width / box.height - 16 / 9) < 0.01, `canvas ${box.width}x${box.height} is not 16:9`);
      expect(Math.round(box.width) === w || Math.round(box.height) === h, 'the canvas does not fill the window');
      const s = await state(page);
      expect(Math.abs(s.view[0] - box.width) < 1.5, `the game's view ${s.view} is not the canvas' size`);
    }
    await page.setViewportSize({width: 1280, height: 720});
    await page.waitForTimeout(300);
  });

  await check('tapping through the title screen reaches level 1', async () => {
    const s = await enterLevelOne(page);
    expect(s.level.level === 1, `level ${s.level.level} runs`);
  });

  await check('mouse swipes across fruit raise the score, on the page and on screen', async () => {
    const before = await scoreShot(page);
    const score = await sliceUntilScore(page, false, pageInput, 0, 20);
    await page.waitForTimeout(600);
    const after = await scoreShot(page);
    expect(score > 0, 'no score');
    expect(!before.equals(after), 'the score digits look the same after scoring');
  });

  await check('pause stops the clock and resume restarts it', async () => {
    for (let i = 0; i < 3 && !(await state(page)).level.pauseMenu; ++i) {
      await tap(page, 45, 45);
      await page.waitForTimeout(1000);
    }
    await page.waitForFunction(() => window.juicestorm.state().paused, null, {timeout: 10000});
    const paused = await state(page);
    expect(paused.level.pauseMenu, 'no pause menu');
    await page.waitForTimeout(1500);
    expect((await state(page)).level.timeLeft === paused.level.timeLeft, 'the clock ran while paused');
    await page.waitForTimeout(500);  // the buttons fly in
    const resume = (await state(page)).buttons.sort((a, b) => Math.hypot(a[0] - 960, a[1] - 255) - Math.hypot(b[0] - 960, b[1] - 255))[0];
    await tap(page, resume[0], resume[1]);
    await page.waitForFunction(() => !window.juicestorm.state().paused, null, {timeout: 5000});
    await page.waitForTimeout(2200);
    expect((await state(page)).level.timeLeft < paused.level.timeLeft, 'the clock did not run after resuming');
  });

  await check('Escape is the back key, as on the desktop: it pauses play', async () => {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.juicestorm.state().paused, null, {timeout: 5000});
    await page.waitForTimeout(500);  // the buttons fly in
    const resume = (await state(page)).buttons.sort((a, b) => Math.hypot(a[0] - 960, a[1] - 255) - Math.hypot(b[0] - 960, b[1] - 255))[0];
    await tap(page, resume[0], resume[1]);
    await page.waitForFunction(() => !window.juicestorm.state().paused, null, {timeout: 5000});
  });

  await check('on a phone-sized touch screen the game fills it at 16:9 and finger swipes raise the score', async () => {
    const phone = await context.newPage();
    await phone.setViewportSize({width: 844, height: 390});
    const cdp = await context.newCDPSession(phone);
    await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    await openGame(phone, url);
    // The game fills the phone's screen at 16:9 and the page neither scrolls nor zooms.
    const fit = await phone.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      const e = document.scrollingElement;
      return {width: r.width, height: r.height, scrolls: e.scrollHeight > innerHeight || e.scrollWidth > innerWidth,
              viewport: document.querySelector('meta[name=viewport]').content};
    });
    expect(Math.round(fit.height) === 390 && Math.abs(fit.width / fit.height - 16 / 9) < 0.01,
           `the canvas is ${fit.width}x${fit.height} on an 844x390 screen`);
    expect(!fit.scrolls, 'the page scrolls');
    expect(/user-scalable=no/.test(fit.viewport) && /maximum-scale=1/.test(fit.viewport),
           `the page can be zoomed (viewport "${fit.viewport}")`);
    await enterLevelOne(phone);
    const start = (await state(phone)).level.score;
    await sliceUntilScore(phone, true, cdp, start, 20);
    await phone.close();
  });

  await check('winning level 1 and the sound setting survive a reload and a browser restart', async () => {
    await openGame(page, url);
    // The title screen's sound switch, once the title screen is up.
    let s = await state(page);
    let toggle = null;
    for (let i = 0; i < 50 && !toggle; ++i) {
      s = await state(page);
      // The sound switch is the lower of the pair in the corner (the music switch sits above it).
      toggle = s.level ? null : s.buttons.filter((b) => b[2] === 'SoundToggles')
                                          .sort((a, b) => a[1] - b[1])[0];
      if (!toggle) await page.waitForTimeout(100);
    }
    let soundWanted = s.soundEnabled;
    if (toggle) {
      await tap(page, toggle[0], toggle[1]);
      await page.waitForTimeout(500);
      soundWanted = (await state(page)).soundEnabled;
      expect(soundWanted !== s.soundEnabled, 'the sound switch did not change the setting');
    }
    // Slice until the level ends: 86 points win level 1. The swipes aim from the page's view of
    // a moving game, so on a slow or busy machine a game can fall short (or catch a bomb): then
    // the page is opened again and level 1 played again, as a player would, up to three games.
    const scores = [];
    let score = 0;
    for (let game = 0; game < 3; ++game) {
      if (game > 0) await openGame(page, url);
      await enterLevelOne(page);
      const until = Date.now() + 70000;
      score = 0;
      for (;;) {
        s = await state(page);
        if (!s.level || s.level.gameState === 3) break;
        score = s.level.score;
        expect(Date.now() < until, 'level 1 did not end');
        if (!(await swipeFruit(page, false, pageInput))) await page.waitForTimeout(50);
      }
      await page.waitForTimeout(3000);
      s = await state(page);
      scores.push(`${score} points, ${s.scene}`);
      if (s.unlockedLevel >= 2) break;
    }
    expect(s.unlockedLevel >= 2, `level 1 was not won in ${scores.length} games (${scores.join('; ')})`);
    if (scores.length > 1) console.log(`     (games before the win: ${scores.slice(0, -1).join('; ')})`);
    console.log(`     (level 1 won with ${s.level?.score ?? score} points)`);
    const kept = JSON.stringify(s.store);
    await page.waitForFunction(() => (Module.juicestormSync?.count || 0) > 0 && !Module.juicestormSync.running);
    await page.reload();
    await openGame(page, url);
    s = await state(page);
    expect(JSON.stringify(s.store) === kept, `after a reload the store is ${JSON.stringify(s.store)}, was ${kept}`);
    expect(s.unlockedLevel >= 2 && s.soundEnabled === soundWanted, 'the progress or the sound setting was lost');
    await context.close();
    context = await launch(profile);
    page = context.pages()[0] || await context.newPage();
    await openGame(page, url);
    s = await state(page);
    expect(JSON.stringify(s.store) === kept, `after a browser restart the store is ${JSON.stringify(s.store)}`);
    expect(toggle, 'the title screen has no sound switch');
  });

  await check('hiding the page saves the store and comes back to a paused level', async () => {
    const tab = await context.newPage();
    tab.on('pageerror', (e) => pageErrors.push(e.message));
    await openGame(tab, url);
    await enterLevelOne(tab);
    const synced = await tab.evaluate(() => Module.juicestormSync?.count || 0);
    // Headless Chromium never hides a page by itself: the page is told it is hidden as a browser
    // tells it when another tab comes to the front.
    const setHidden = (hidden) => tab.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await tab.waitForFunction((n) => Module.juicestormSync.count > n && !Module.juicestormSync.running,
                              synced, {timeout: 10000});
    await setHidden(false);
    await tab.waitForFunction(() => window.juicestorm.state().level?.pauseMenu, null, {timeout: 10000});
    const frames = (await state(tab)).frames;
    await tab.waitForTimeout(1000);
    expect((await state(tab)).frames > frames, 'no frames after the page showed again');
    await tab.close();
  });

  await check('a missing asset package is one clear message', async () => {
    // A browser of its own: the installed worker of the profile would serve the package from its
    // cache.
    const other = await chromium.launch({executablePath: findChromium(), headless: true, args: chromiumArgs()});
    try {
      const broken = await (await other.newContext({serviceWorkers: 'block'})).newPage();
      await broken.route('**/index.data', (route) => route.fulfill({status: 404, body: 'gone'}));
      await broken.goto(url);
      await broken.waitForFunction(() => window.juicestorm.error, null, {timeout: 20000});
      const text = await broken.evaluate(() => window.juicestorm.error);
      expect(/index\.data|asset/i.test(text), `the message "${text}" does not name the package`);
    } finally {
      await other.close();
    }
  });

  await check('after one visit the game starts and plays offline, with its progress', async () => {
    await openGame(page, url);
    // The worker has kept this build and controls the page.
    await waitInPage(page, 'the service worker keeping the build',
                     async () => window.juicestorm.worker === 'ready' && !!navigator.serviceWorker.controller &&
                                 (await caches.keys()).some((k) => k.startsWith('juicestorm-')),
                     null, 60);
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    expect(manifest.display === 'standalone' && manifest.orientation === 'landscape' &&
           manifest.icons.map((i) => i.sizes).join() === '192x192,512x512', 'the manifest lacks what installing needs');
    const kept = JSON.stringify((await state(page)).store);
    await page.waitForFunction(() => !Module.juicestormSync?.running);
    await stopServer();
    await context.setOffline(true);
    await page.reload();
    await openGame(page, url);
    const s = await state(page);
    expect(JSON.stringify(s.store) === kept, `offline the store is ${JSON.stringify(s.store)}, was ${kept}`);
    expect(s.unlockedLevel >= 2, 'offline the progress is gone');
    await enterLevelOne(page);
    await sliceUntilScore(page, false, await context.newCDPSession(page), 0, 20);
    await context.setOffline(false);
  });

  await check('a new build served replaces the cached one', async () => {
    // The same site with a changed page, served at the same address.
    const next = fs.mkdtempSync(path.join(os.tmpdir(), 'juicestorm-next-build-'));
    try {
      for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(next, f));
      const page0 = fs.readFileSync(path.join(next, 'index.html'), 'utf8');
      fs.writeFileSync(path.join(next, 'index.html'),
                       page0.replace('<title>', '<meta name="juicestorm-build" content="next"><title>'));
      const web = path.join(here, '../../hosts/web');
      execFileSync(process.execPath, [path.join(web, 'make_site.mjs'), next, path.join(site, 'icon-192.png'),
                                      path.join(site, 'icon-512.png'), path.join(web, 'sw.js'),
                                      path.join(site, 'manifest.webmanifest')]);
      const version = /const VERSION = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(next, 'sw.js'), 'utf8'))[1];
      await stopServer();
      ({child: server} = await serve(next, Number(new URL(url).port)));
      // This start still comes from the cache; the worker fetches the new build behind it.
      await page.reload();
      await openGame(page, url);
      await waitInPage(page, 'the new build replacing the cached one',
                       async (v) => (await caches.keys()).join() === `juicestorm-${v}`, version, 60);
      await page.reload();
      await openGame(page, url);
      expect(await page.evaluate(() => document.querySelector('meta[name=juicestorm-build]')?.content) === 'next',
             'the next start is not the new build');
      expect((await state(page)).unlockedLevel >= 2, 'the progress was lost with the update');
    } finally {
      await stopServer();
      fs.rmSync(next, {recursive: true, force: true});
    }
  });

  await check('no script errors on the page', async () => {
    expect(pageErrors.length === 0, pageErrors.join('; '));
  });
} finally {
  await context.close().catch(() => {});
  await stopServer();
  fs.rmSync(profile, {recursive: true, force: true});
}

const sizes = ['index.html', 'index.js', 'index.wasm', 'index.data'].map((f) => {
  const file = path.join(site, f);
  return `${f} ${(fs.statSync(file).size / 1024).toFixed(0)} KiB (gzip ${(gzipSize(file) / 1024).toFixed(0)} KiB)`;
});
console.log(`first frame ${firstFrameMs === null ? '-' : firstFrameMs.toFixed(0)} ms after the page started loading` +
            (nativeColdStart ? `; desktop cold start ${nativeColdStart} ms` : ''));
console.log(`download: ${sizes.join(', ')}`);
const failed = results.filter((r) => !r).length;
console.log(failed ? `${failed} of ${results.length} web checks failed` : `all ${results.length} web checks passed`);
process.exit(failed ? 1 : 0);
