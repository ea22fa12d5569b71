// The web edition in a real browser: Debian's Chromium, headless (WebGL 2 on
// SwiftShader), driven over the DevTools protocol by playwright-core.
//
//   node run.js SITE DEMOTOOL OUT_DIR
//
// Serves SITE on a free localhost port from this process, then checks:
//   - pages where WebGL 2 or a needed extension is missing say so;
//   - at ?beat=T&size=320x180 for beats 100, 300 and 500 the first frame
//     drawn is at beat T and matches `demotool frame --beat T --size 320x180`
//     (mean absolute difference in every channel under kMaxMeanDifference);
//     the pictures go to OUT_DIR;
//   - the audio position heard advances with the wall clock and the beat
//     drawn follows it, never stepping back;
//   - Escape ends the show;
//   - no page shows a console error.
// Every wait is bounded; past the watchdog the process exits, and
// playwright-core ends the browser it started, by its process id.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");
const { chromium } = require("playwright-core");

const [site, demotool, outDir] = process.argv.slice(2);
if (!site || !demotool || !outDir) {
  console.error("usage: node run.js SITE DEMOTOOL OUT_DIR");
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const kBeats = [100, 300, 500];
const kSize = [320, 180];
// Mean absolute difference per channel, of 255. The translated programs draw
// demotool's pictures on Mesa to within 0.001 (tests/gl/web_programs_test.cpp);
// the browser's GL (SwiftShader) rounds some operations differently in the last
// bit, and the show's arithmetic hashes turn that into other lit windows and
// rain streaks (the brightest windows are boosted up to 41 times): 0.3 to 3.2
// measured at these beats, concentrated in those spots. A frame a quarter beat
// off differs by 10 to 20, so the bound still sees a wrong beat, camera,
// uniform or pass.
const kMaxMeanDifference = 4;
const kReadyTimeoutMs = 600000;     // download, start-up and precalculation
const kWatchdogMs = 40 * 60000;
const kBytesPerBeat = 60480;
const kPositionLead = 8192;

let failures = 0;
let passes = 0;
function check(ok, what) {
  if (ok) ++passes;
  else ++failures;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
}

// --- A static file server on a free port -------------------------------------
const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                 ".json": "application/json", ".flac": "audio/flac", ".png": "image/png" };
function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const file = path.join(path.resolve(root), name === "/" ? "index.html" : name);
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      return response.end();
    }
    const body = fs.readFileSync(file);
    response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
                              "Content-Length": body.length, "Cache-Control": "no-store" });
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- PNG (8-bit RGB or RGBA, not interlaced) to RGB ----------------------------
function decodePng(bytes) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("ascii", at + 4, at + 8);
    const chunk = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      const depth = chunk[8], colour = chunk[9], interlace = chunk[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0) throw new Error("unexpected PNG format");
      channels = colour === 2 ? 3 : 4;
    } else if (type === "IDAT") {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + p) & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 3 + k] = line[x * channels + k];
    previous = line;
  }
  return { width, height, rgb: out };
}

// Mean absolute difference per channel, and the largest.
function compare(a, b) {
  const sums = [0, 0, 0];
  let largest = 0;
  for (let i = 0; i < a.rgb.length; ++i) {
    const d = Math.abs(a.rgb[i] - b.rgb[i]);
    sums[i % 3] += d;
    largest = Math.max(largest, d);
  }
  const n = a.width * a.height;
  return { means: sums.map((s) => s / n), largest };
}

// --- The browser ---------------------------------------------------------------
const kArgs = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--autoplay-policy=user-gesture-required"];

async function openPage(browser, url, initScript) {
  const context = await browser.newContext({ viewport: { width: 640, height: 400 } });
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  if (initScript) await page.addInitScript(initScript);
  await page.goto(url, { timeout: 60000 });
  return { context, page, errors };
}

const stateOf = (page) => page.evaluate(() => window.show && window.show.state);

async function main() {
  const server = await serve(site);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: kArgs,
                                          timeout: 60000 });
  const watchdog = setTimeout(() => {
    console.log("FAIL the test ran out of time");
    process.exit(1);
  }, kWatchdogMs);

  try {
    // Missing capabilities: the page says what is missing and starts nothing.
    const hide = (name) => `(() => {
      const get = WebGL2RenderingContext.prototype.getExtension;
      WebGL2RenderingContext.prototype.getExtension = function (n) { return n === "${name}" ? null : get.call(this, n); };
    })()`;
    const cases = [
      { what: "no WebGL 2", script: `(() => { const get = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (t, a) { return t === "webgl2" ? null : get.call(this, t, a); };
        })()`, expect: /needs WebGL 2/ },
      { what: "no float render targets", script: hide("EXT_color_buffer_float"), expect: /EXT_color_buffer_float/ },
      { what: "no linear filtering of float textures", script: hide("OES_texture_float_linear"),
        expect: /OES_texture_float_linear/ },
    ];
    for (const c of cases) {
      const { context, page, errors } = await openPage(browser, base, c.script);
      await page.waitForFunction(() => window.show && window.show.state === "failed", null, { timeout: 30000 });
      const text = await page.textContent("#message");
      check(c.expect.test(text), `${c.what}: the page says "${text}"`);
      check(errors.length === 0, `${c.what}: no console error ${errors.length ? JSON.stringify(errors) : ""}`);
      await context.close();
    }

    for (const beat of kBeats) {
      const url = `${base}?beat=${beat}&size=${kSize[0]}x${kSize[1]}&capture`;
      const { context, page, errors } = await openPage(browser, url);
      await page.waitForFunction(() => window.show && ["ready", "failed"].includes(window.show.state), null,
                                 { timeout: kReadyTimeoutMs, polling: 500 });
      const ready = await page.evaluate(() => ({ state: window.show.state, message: window.show.message,
                                                 loadMs: window.show.loadMs }));
      check(ready.state === "ready", `beat ${beat}: the page is ready (${ready.message || `${Math.round(ready.loadMs)} ms`})`);
      if (ready.state !== "ready") {
        await context.close();
        continue;
      }
      await page.mouse.click(320, 200);
      await page.waitForFunction(() => window.show.firstFrame !== null, null, { timeout: 60000, polling: 50 });
      const first = await page.evaluate(() => ({ beat: window.show.frames[0].beat, image: window.show.firstFrame,
                                                 ms: window.show.firstFrameMs, startByte: window.show.startByte }));
      console.log(`beat ${beat}: click to first frame ${first.ms.toFixed(0)} ms; page start to ready ${ready.loadMs.toFixed(0)} ms`);
      check(first.beat === beat, `beat ${beat}: the first frame is drawn at beat ${first.beat}`);

      const webFile = path.join(outDir, `beat${beat}_web.png`);
      const toolFile = path.join(outDir, `beat${beat}_demotool.png`);
      fs.writeFileSync(webFile, Buffer.from(first.image.split(",")[1], "base64"));
      execFileSync(demotool, ["frame", "--beat", String(beat), "--size", `${kSize[0]}x${kSize[1]}`, "--out", toolFile],
                   { stdio: "inherit", timeout: 600000 });
      const web = decodePng(fs.readFileSync(webFile));
      const tool = decodePng(fs.readFileSync(toolFile));
      const sameSize = web.width === tool.width && web.height === tool.height;
      check(sameSize, `beat ${beat}: the canvas is ${web.width}x${web.height}`);
      if (sameSize) {
        const d = compare(web, tool);
        const means = d.means.map((m) => m.toFixed(3)).join(" ");
        check(d.means.every((m) => m < kMaxMeanDifference),
              `beat ${beat}: mean absolute difference to demotool's frame (R G B) ${means}, largest ${d.largest}`);
      }

      if (beat === kBeats[0]) {
        // The position heard advances with the wall clock; the beat drawn follows it.
        await page.waitForTimeout(3000);
        const run = await page.evaluate(() => ({ frames: window.show.frames.slice(), audio: window.show.audio }));
        const heard = run.frames.filter((f) => f.heardBytes > 0);
        check(run.audio === "running" && heard.length > 10, `the sound runs (${run.audio}, ${heard.length} frames heard)`);
        if (heard.length > 10) {
          const a = heard[0], b = heard[heard.length - 1];
          const heardSeconds = (b.heardBytes - a.heardBytes) / 176400, wallSeconds = (b.at - a.at) / 1000;
          check(heardSeconds > 0.8 * wallSeconds && heardSeconds < 1.2 * wallSeconds,
                `the position heard advances ${heardSeconds.toFixed(3)} s in ${wallSeconds.toFixed(3)} s`);
          const steps = run.frames.slice(1).every((f, i) => f.beat >= run.frames[i].beat);
          check(steps, "the beat drawn never steps back");
          const off = heard.map((f) => Math.abs(f.beat - (first.startByte + f.heardBytes + kPositionLead) / kBytesPerBeat));
          check(Math.max(...off) < 1e-3, `the beat drawn follows the position heard (off by at most ${Math.max(...off).toExponential(2)} beats)`);
          check(b.beat - first.beat > 2, `the show moved on from beat ${first.beat} to ${b.beat.toFixed(3)}`);
        }
        await page.keyboard.press("Escape");
        await page.waitForFunction(() => window.show.state === "ended", null, { timeout: 10000 }).catch(() => {});
        const end = await page.evaluate(() => ({ state: window.show.state, code: window.show.endCode }));
        check(end.state === "ended" && end.code === 2, `Escape ends the show (${end.state}, code ${end.code})`);
      }
      check(errors.length === 0, `beat ${beat}: no console error ${errors.length ? JSON.stringify(errors) : ""}`);
      await context.close();
    }
  } finally {
    clearTimeout(watchdog);
    await browser.close();
    server.close();
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});
