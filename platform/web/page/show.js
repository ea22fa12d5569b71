// show.js: the web edition's page. Loads the core (demo.wasm), the programs
// translated to GLSL ES (programs.json) and the song (song.flac), runs the
// start-up steps with a progress bar, starts the show on a click or key (the
// browser lets sound start only after one), then draws one frame of the core
// per animation frame. The timeline, tracks, camera and passes are the core's;
// this file only loads, plays the sound and reports the position heard.
//
// Query: ?beat=T starts at beat T; ?size=WxH fixes the canvas's pixel size;
// ?capture keeps the first frame's picture in show.firstFrame (tests).
// window.show holds the page's state for tests and curious people.
"use strict";

(() => {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("show");
  const overlay = document.getElementById("overlay");
  const message = document.getElementById("message");
  const fill = document.getElementById("fill");
  const kSampleRate = 44100;
  const kBytesPerFrame = 4;

  const show = {
    state: "loading",   // loading, ready, playing, ended, failed
    message: "",
    startBeat: 0,
    startByte: 0,
    loadMs: null,        // page start to ready
    clickMs: null,       // page time of the click or key that started the show
    firstFrameMs: null,  // click to the first frame drawn
    frameCount: 0,
    frames: [],          // the latest frames: {beat, heardBytes, at: page time of the reading}
    endCode: null,
    firstFrame: null,
    audio: "none",       // none, or the sound's state
  };
  window.show = show;

  function fail(text) {
    show.state = "failed";
    show.message = text;
    message.textContent = text;
    message.className = "error";
    fill.parentElement.style.display = "none";
    overlay.classList.remove("hidden");
    console.warn("demo: " + text);
  }

  function progress(share) { fill.style.width = (100 * Math.min(Math.max(share, 0), 1)).toFixed(1) + "%"; }

  // The canvas size: ?size=WxH, or the show's 1280x720.
  const size = /^(\d+)x(\d+)$/.exec(params.get("size") || "");
  if (size) {
    canvas.width = +size[1];
    canvas.height = +size[2];
  }
  const beatParam = params.get("beat");
  if (beatParam !== null) show.startBeat = Number(beatParam);

  // What the show needs: WebGL 2, float render targets, linear filtering of
  // float textures. Checked on a canvas of its own before anything loads.
  function missingCapability() {
    const gl = document.createElement("canvas").getContext("webgl2");
    if (!gl) return "This show needs WebGL 2, which this browser or its graphics driver does not offer.";
    if (!gl.getExtension("EXT_color_buffer_float"))
      return "This show needs float render targets (the WebGL extension EXT_color_buffer_float), " +
             "which this browser or its graphics driver does not offer.";
    if (!gl.getExtension("OES_texture_float_linear"))
      return "This show needs linear filtering of float textures (the WebGL extension OES_texture_float_linear), " +
             "which this browser or its graphics driver does not offer.";
    const lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return null;
  }

  // A file with its download's progress.
  async function fetchBytes(url, onProgress) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    const total = Number(response.headers.get("Content-Length")) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      onProgress(received, total);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const c of chunks) { bytes.set(c, at); at += c.length; }
    return bytes;
  }

  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

  // --- Sound ------------------------------------------------------------------
  const audio = { context: null, buffer: null, source: null, startedAt: 0, songBytes: 0, lastHeard: 0, heardAt: 0 };

  function openAudio() {
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      audio.context = new Context({ sampleRate: kSampleRate, latencyHint: "playback" });
    } catch (e) {
      console.info("demo: no sound: " + e.message);
    }
  }

  // The byte position the listener hears, counted from the byte playback
  // started at, or -1 without sound. The output timestamp gives the context
  // time being heard at a moment of the page's clock; carried forward to now
  // by at most 50 ms, so a device that stalls is seen standing still.
  function heardBytes() {
    if (!audio.source) return -1;
    const c = audio.context;
    let heard;
    if (c.getOutputTimestamp) {
      const stamp = c.getOutputTimestamp();
      heard = stamp.contextTime;
      if (c.state === "running" && stamp.performanceTime > 0)
        heard += Math.min(Math.max(performance.now() - stamp.performanceTime, 0), 50) / 1000;
    } else {
      heard = c.currentTime - (c.outputLatency || 0) - (c.baseLatency || 0);
    }
    audio.heardAt = performance.now();
    const frames = Math.floor((heard - audio.startedAt) * kSampleRate);
    audio.lastHeard = Math.min(Math.max(frames, 0) * kBytesPerFrame, audio.songBytes);
    return audio.lastHeard;
  }

  function startAudio(startByte) {
    if (!audio.context || !audio.buffer) return;
    const c = audio.context;
    audio.source = c.createBufferSource();
    audio.source.buffer = audio.buffer;
    audio.source.connect(c.destination);
    audio.startedAt = c.currentTime;
    audio.songBytes = audio.buffer.length * kBytesPerFrame - startByte;
    audio.source.start(audio.startedAt, startByte / kBytesPerFrame / kSampleRate);
    show.audio = c.state;
  }

  function stopAudio() {
    if (audio.source) audio.source.stop();
    if (audio.context) audio.context.close();
    audio.source = null;
  }

  // --- The core ---------------------------------------------------------------
  let core = null;
  let ended = false;

  function endShow(code) {
    if (ended) return;
    ended = true;
    show.state = "ended";
    show.endCode = code;
    stopAudio();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    message.textContent = "The show has ended. Reload the page to watch it again.";
    fill.parentElement.style.display = "none";
    overlay.querySelector(".keys").style.display = "none";
    overlay.classList.remove("hidden");
  }

  async function load() {
    const started = performance.now();
    const missing = missingCapability();
    if (missing) return fail(missing);
    if (!Number.isFinite(show.startBeat) || show.startBeat < 0) return fail(`?beat wants a beat from 0 on, got "${beatParam}"`);
    openAudio();

    // Downloads: 70 % of the bar, by bytes; then the start-up steps and the
    // precalculation's draws.
    const names = ["demo.wasm", "programs.json", "song.flac"];
    const loaded = [0, 0, 0], totals = [0, 0, 0];
    const onProgress = (k) => (received, total) => {
      loaded[k] = received;
      totals[k] = total;
      const all = totals.reduce((a, b) => a + b, 0);
      if (all > 0) progress(0.7 * loaded.reduce((a, b) => a + b, 0) / all);
    };
    message.textContent = "Loading…";
    let wasm, programs, flac;
    try {
      [wasm, programs, flac] = await Promise.all(names.map((n, k) => fetchBytes(n, onProgress(k))));
    } catch (e) {
      return fail("Loading failed: " + e.message);
    }
    if (audio.context) {
      try {
        audio.buffer = await audio.context.decodeAudioData(flac.buffer);
      } catch (e) {
        console.info("demo: the song could not be decoded, the show plays silently: " + e);
      }
    }

    core = await createDemo({ wasmBinary: wasm, canvas, printErr: (t) => console.warn(t),
                              webAudioBytes: heardBytes, webStartAudio: startAudio, webEnded: endShow });
    core.webAudioBytes = heardBytes;
    core.webStartAudio = startAudio;
    core.webEnded = endShow;
    core._web_load();
    const endBeat = core._web_end_beat();
    if (show.startBeat >= endBeat) return fail(`?beat wants a beat below ${endBeat}, got ${show.startBeat}`);

    message.textContent = "Preparing the pictures…";
    const table = JSON.parse(new TextDecoder().decode(programs));
    for (const p of table.programs) core.ccall("web_add_program", null, ["string", "string"], [p.key, p.glsl]);
    const steps = ["display", "programs", "render targets", "precalculation"];
    for (let step = 0; step < steps.length; ++step) {
      await nextFrame();
      if (ended) return;
      const error = core._web_step(step);
      if (error) return fail(`Start-up failed (${steps[step]}): ${core.UTF8ToString(error)}`);
      progress(0.7 + 0.02 * (step + 1));
    }
    // The precalculation's draws run on the GPU after the calls return.
    for (;;) {
      const done = core._web_draws_done();
      progress(0.78 + 0.22 * done);
      if (done >= 1) break;
      await nextFrame();
    }
    if (ended) return;  // Escape while loading
    show.loadMs = performance.now() - started;
    show.state = "ready";
    message.textContent = "Ready: click or press a key to start.";
    if (show.clickMs !== null) play();
  }

  // --- Playing ----------------------------------------------------------------
  function frame() {
    if (ended) return;
    const result = core._web_frame();
    if (result !== 0) return endShow(result);
    const beat = core._web_last_beat();
    if (show.frameCount === 0) {
      show.firstFrameMs = performance.now() - show.clickMs;
      if (params.has("capture")) show.firstFrame = canvas.toDataURL("image/png");
    }
    ++show.frameCount;
    show.frames.push({ beat, heardBytes: audio.source ? audio.lastHeard : -1, at: audio.heardAt });
    if (show.frames.length > 1200) show.frames.splice(0, 600);
    if (audio.context) show.audio = audio.context.state;
    requestAnimationFrame(frame);
  }

  function play() {
    if (show.state !== "ready") return;
    show.state = "playing";
    overlay.classList.add("hidden");
    if (audio.context) audio.context.resume();
    show.startByte = core._web_play(show.startBeat);
    requestAnimationFrame(frame);
  }

  // A click or key starts the show (and opens the sound, which needs one).
  function gesture() {
    if (show.clickMs === null) show.clickMs = performance.now();
    if (audio.context && audio.context.state === "suspended") audio.context.resume();
    play();
  }

  let wasFullscreen = false;
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch((e) => console.info("demo: no fullscreen: " + e.message));
  }
  document.addEventListener("fullscreenchange", () => {
    // Escape in fullscreen is taken by the browser to leave it: the show ends too.
    if (wasFullscreen && !document.fullscreenElement && show.state === "playing") core._web_escape();
    wasFullscreen = !!document.fullscreenElement;
  });

  overlay.addEventListener("click", gesture);
  canvas.addEventListener("click", gesture);
  document.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      if (show.state === "playing") core._web_escape();
      else if (show.state !== "failed") endShow(2);
      return;
    }
    if (e.key === "f" || e.key === "F") {
      toggleFullscreen();
      if (show.state !== "ready" && show.state !== "loading") return;
    }
    if (!e.repeat && !e.ctrlKey && !e.altKey && !e.metaKey) gesture();
  });

  load().catch((e) => fail("The show could not start: " + e.message));
})();
