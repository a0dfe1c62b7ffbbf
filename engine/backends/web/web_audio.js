// Web Audio for the engine's sound (engine_web/web_services.h): buffers decoded once from the
// preloaded files, one music source, effects by id. Every source goes through a gain of its own
// (the output's levels, engine/audio_output.h) into one limiter in front of the speakers.
mergeInto(LibraryManager.library, {
  $JsAudio__deps: ['$FS'],
  $JsAudio: {
    context: null,
    output: null,  // the limiter every source feeds
    buffers: {},   // file -> Promise of an AudioBuffer (null when it cannot play)
    warned: {},
    effects: {},   // id -> source
    music: null,   // {file, loop, source, startedAt, offset, paused, token}
    token: 0,
    ctx: function() {
      if (JsAudio.context) return JsAudio.context;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      JsAudio.context = new Context();
      // A hard, fast compressor just under full scale: the browser's form of the limiter.
      const limiter = JsAudio.context.createDynamicsCompressor();
      limiter.threshold.value = -1;
      limiter.knee.value = 0;
      limiter.ratio.value = 20;
      limiter.attack.value = 0.001;
      limiter.release.value = 0.08;
      limiter.connect(JsAudio.context.destination);
      JsAudio.output = limiter;
      // Browsers hold audio back until the player touches the page.
      const wake = function() { if (JsAudio.context.state === 'suspended') JsAudio.context.resume(); };
      ['pointerdown', 'touchstart', 'keydown', 'mousedown'].forEach(function(name) {
        window.addEventListener(name, wake, {capture: true, passive: true});
      });
      return JsAudio.context;
    },
    warnOnce: function(file, why) {
      if (JsAudio.warned[file]) return;
      JsAudio.warned[file] = true;
      console.warn('sound ' + file + ': ' + why + '; it stays silent');
    },
    buffer: function(file) {
      if (file in JsAudio.buffers) return JsAudio.buffers[file];
      const ctx = JsAudio.ctx();
      let promise;
      if (!ctx) {
        JsAudio.warnOnce(file, 'this browser has no Web Audio');
        promise = Promise.resolve(null);
      } else {
        let bytes = null;
        try {
          bytes = FS.readFile(file);
        } catch (e) {
          JsAudio.warnOnce(file, 'not in the asset package');
        }
        promise = bytes === null ? Promise.resolve(null) : new Promise(function(resolve) {
          const copy = bytes.slice().buffer;
          ctx.decodeAudioData(copy, resolve, function() {
            JsAudio.warnOnce(file, 'the browser cannot decode it');
            resolve(null);
          });
        });
      }
      JsAudio.buffers[file] = promise;
      return promise;
    },
    // A source's way out: its own gain into the limiter.
    connect: function(source, gain) {
      const level = JsAudio.context.createGain();
      level.gain.value = gain;
      source.connect(level);
      level.connect(JsAudio.output);
    },
    startMusic: function(music) {
      const ctx = JsAudio.ctx();
      const token = music.token;
      JsAudio.buffer(music.file).then(function(buffer) {
        if (!buffer || JsAudio.music !== music || music.token !== token || music.paused) return;
        const source = ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = music.loop;
        JsAudio.connect(source, music.gain);
        const offset = music.offset % buffer.duration;
        source.start(0, offset);
        music.source = source;
        music.startedAt = ctx.currentTime - offset;
        music.duration = buffer.duration;
        source.onended = function() {
          if (JsAudio.music === music && music.source === source && !music.paused) music.ended = true;
        };
      });
    },
    stopSource: function(source) {
      if (!source) return;
      source.onended = null;
      try { source.stop(); } catch (e) {}
      source.disconnect();
    },
  },

  js_audio_play_music__deps: ['$JsAudio'],
  js_audio_play_music: function(file, loop, gain) {
    if (JsAudio.music) JsAudio.stopSource(JsAudio.music.source);
    JsAudio.music = {file: UTF8ToString(file), loop: !!loop, gain: gain, source: null, offset: 0,
                     paused: false, ended: false, token: ++JsAudio.token};
    JsAudio.startMusic(JsAudio.music);
  },
  js_audio_pause_music__deps: ['$JsAudio'],
  js_audio_pause_music: function() {
    const music = JsAudio.music;
    if (!music || music.paused) return;
    if (music.source) {
      music.offset = JsAudio.context.currentTime - music.startedAt;
      JsAudio.stopSource(music.source);
      music.source = null;
    }
    music.paused = true;
  },
  js_audio_resume_music__deps: ['$JsAudio'],
  js_audio_resume_music: function() {
    const music = JsAudio.music;
    if (!music || !music.paused) return;
    music.paused = false;
    music.token = ++JsAudio.token;
    JsAudio.startMusic(music);
  },
  js_audio_stop_music__deps: ['$JsAudio'],
  js_audio_stop_music: function() {
    if (JsAudio.music) JsAudio.stopSource(JsAudio.music.source);
    JsAudio.music = null;
  },
  js_audio_music_playing__deps: ['$JsAudio'],
  js_audio_music_playing: function() {
    const music = JsAudio.music;
    return music && !music.paused && !music.ended ? 1 : 0;
  },
  js_audio_play_effect__deps: ['$JsAudio'],
  js_audio_play_effect: function(file, id, gain) {
    const name = UTF8ToString(file);
    const ctx = JsAudio.ctx();
    if (!ctx) return 0;
    JsAudio.effects[id] = null;
    JsAudio.buffer(name).then(function(buffer) {
      if (!buffer || !(id in JsAudio.effects)) { delete JsAudio.effects[id]; return; }
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      JsAudio.connect(source, gain);
      source.onended = function() { if (JsAudio.effects[id] === source) delete JsAudio.effects[id]; };
      JsAudio.effects[id] = source;
      source.start();
    });
    return 1;
  },
  js_audio_stop_effect__deps: ['$JsAudio'],
  js_audio_stop_effect: function(id) {
    if (!(id in JsAudio.effects)) return;
    JsAudio.stopSource(JsAudio.effects[id]);
    delete JsAudio.effects[id];
  },
  js_audio_stop_all_effects__deps: ['$JsAudio'],
  js_audio_stop_all_effects: function() {
    Object.keys(JsAudio.effects).forEach(function(id) { JsAudio.stopSource(JsAudio.effects[id]); });
    JsAudio.effects = {};
  },
  js_audio_preload__deps: ['$JsAudio'],
  js_audio_preload: function(file) {
    JsAudio.buffer(UTF8ToString(file));
  },
  // An effect still sounding keeps its buffer until it ends; the next play decodes it again.
  js_audio_unload__deps: ['$JsAudio'],
  js_audio_unload: function(file) {
    delete JsAudio.buffers[UTF8ToString(file)];
  },

  // The store's folder to IndexedDB, one sync at a time.
  js_store_sync__deps: ['$FS'],
  js_store_sync: function() {
    const state = Module.juicestormSync || (Module.juicestormSync = {running: false, again: false, count: 0});
    if (state.running) { state.again = true; return; }
    state.running = true;
    FS.syncfs(false, function(error) {
      state.running = false;
      if (error) console.warn('settings: IndexedDB did not take them: ' + error);
      else state.count++;
      if (state.again) { state.again = false; _js_store_sync(); }
    });
  },
});
