// The page around the game: the canvas at a whole scale of 4:3, the keyboard,
// the mouse (pointer lock) and gamepads queued for the game's pump, the sound
// buffer an audio callback plays, the score table kept in the browser's
// storage, and the end of the program. With ?headless&script=URL the page
// plays a script in virtual time instead and leaves its state dump and exit
// status on window.kestrelPage.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const headless = params.has('headless');
  // The score table lives in the browser's storage, but for a headless run,
  // which starts from none unless asked (&storage).
  const keepScores = !headless || params.has('storage');
  const scoreDirectory = '/home/web_user/.local/share/kestrel';
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusBox = document.getElementById('status');
  const soundButton = document.getElementById('sound');
  const context2d = canvas.getContext('2d');
  const image = context2d.createImageData(320, 200);

  // What a test (or a curious player) can read.
  const page = (window.kestrelPage = {
    headless,
    firstFrameMs: null,
    frames: 0,
    exitStatus: null,
    dump: null,
    output: [],
    filesSaved: 0,
    soundRunning: false,
    paused: false,     // the game stands still for help or the player away
    samplesQueued: 0,  // rendered by the game
    samplesPlayed: 0,  // taken by the audio callback
  });

  function showStatus(text) {
    statusBox.textContent = text;
    statusBox.hidden = !text;
  }

  // ---- The screen: the largest whole multiple of 320 x 240 that fits.
  function fit() {
    const width = stage.clientWidth, height = stage.clientHeight;
    const scale = Math.max(1, Math.floor(Math.min(width / 320, height / 240)));
    canvas.style.width = 320 * scale + 'px';
    canvas.style.height = 240 * scale + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function present(rgba) {
    image.data.set(rgba);
    context2d.putImageData(image, 0, 0);
    page.frames++;
    if (page.firstFrameMs === null) {
      page.firstFrameMs = performance.now();
      showStatus('');
    }
  }

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }

  // ---- Input for the pump: records of four numbers (see host/web/browser.cpp).
  const kinds = { keyDown: 1, mouseMotion: 2, mouseButton: 3, focus: 4, stick: 5, away: 6 };
  const queue = [];
  let wakeGame = null;
  function post(kind, a = 0, b = 0, c = 0) {
    queue.push([kind, a, b, c]);
    if (wakeGame) wakeGame();
  }

  function wait(milliseconds, wakeUp) {
    let timer = 0;
    wakeGame = () => {
      clearTimeout(timer);
      wakeGame = null;
      try {
        wakeUp();
      } catch (error) {
        // The game ended (exit) while it ran: onExit has seen to the page.
        if (!error || error.name !== 'ExitStatus') throw error;
      }
    };
    if (queue.length) {
      // Input came while the game ran: it goes on at once, outside this call.
      timer = setTimeout(wakeGame, 0);
      return;
    }
    timer = setTimeout(wakeGame, milliseconds);
  }

  function takeInput(records, maxRecords) {
    pollGamepad();
    const n = Math.min(queue.length, maxRecords);
    for (let i = 0; i < n; i++) records.set(queue[i], i * 4);
    queue.splice(0, n);
    return n;
  }

  // Browser key codes as USB HID usage ids, as the desktop's keys are named.
  const usages = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
    BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55, Slash: 56,
    Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
    ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85,
    NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
  };
  for (let i = 0; i < 26; i++) usages['Key' + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; i++) {
    usages['Digit' + i] = 29 + i;
    usages['Numpad' + i] = 88 + i;
  }
  usages.Digit0 = 39;
  for (let i = 1; i <= 10; i++) usages['F' + i] = 57 + i;

  window.addEventListener('keydown', (event) => {
    startSound();
    if (event.metaKey) return;
    if (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    const usage = usages[event.code];
    if (usage === undefined) return;
    // Ctrl with a key belongs to the browser (reload, new tab, ...), but for
    // Ctrl+C and Ctrl+Break, the game's break.
    if (event.ctrlKey && event.code !== 'KeyC' && event.code !== 'Pause') return;
    event.preventDefault();
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.repeat ? 8 : 0);
    const character = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
    post(kinds.keyDown, usage, modifiers, character < 128 ? character : 0);
  });

  // ---- The mouse: captured (pointer lock) while the game uses it.
  let mouseWanted = false;
  let buttonHeld = false;
  const locked = () => document.pointerLockElement === canvas;
  function mouseInUse(inUse) {
    mouseWanted = inUse;
    if (!inUse && locked()) document.exitPointerLock();
  }
  canvas.addEventListener('mousedown', (event) => {
    startSound();
    canvas.focus();
    if (event.button !== 0) return;
    if (gamePaused) {
      // The click that ends a pause goes to it (the game never sees it),
      // and captures the mouse again for a game that uses it.
      buttonHeld = true;
      post(kinds.mouseButton, 1);
      if (mouseWanted && !locked()) {
        const request = canvas.requestPointerLock();
        if (request && request.catch) request.catch(() => {});
      }
      return;
    }
    if (!mouseWanted) return;
    if (!locked()) {
      // The click that captures the mouse is no press in the game.
      const request = canvas.requestPointerLock();
      if (request && request.catch) request.catch(() => {});
      return;
    }
    buttonHeld = true;
    post(kinds.mouseButton, 1);
  });
  window.addEventListener('mouseup', (event) => {
    if (event.button !== 0 || !buttonHeld) return;
    buttonHeld = false;
    post(kinds.mouseButton, 0);
  });
  document.addEventListener('mousemove', (event) => {
    if (locked() && (event.movementX || event.movementY)) post(kinds.mouseMotion, event.movementX, event.movementY);
  });
  function lostFocus() {
    if (buttonHeld) buttonHeld = false;
    post(kinds.focus, 0);
  }
  document.addEventListener('pointerlockchange', () => {
    if (!locked()) lostFocus();
  });
  window.addEventListener('blur', () => {
    if (locked()) document.exitPointerLock();
    lostFocus();
    post(kinds.away, 1);
  });
  // A hidden tab pauses the game, as leaving the window does.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) post(kinds.away, 1);
  });

  // ---- The game paused (help, or the player away): its sound stops, and
  // what was buffered is dropped, so nothing old plays when it goes on.
  let gamePaused = false;
  function paused(on) {
    gamePaused = on;
    page.paused = on;
    ring.count = 0;
    ring.primed = false;
    if (!audio) return;
    if (on) audio.context.suspend();
    else if (soundWanted) audio.context.resume();
  }

  // ---- Gamepads: the first one is the joystick; its state is posted when it changes.
  let posted = { connected: false, x: 0, y: 0, fire: false };
  function pollGamepad() {
    if (!navigator.getGamepads) return;
    const pad = Array.from(navigator.getGamepads()).find((p) => p && p.connected);
    const now = { connected: !!pad, x: 0, y: 0, fire: false };
    if (pad) {
      const pressed = (i) => pad.buttons[i] && pad.buttons[i].pressed;
      now.x = pad.axes.length > 0 ? pad.axes[0] : 0;
      now.y = pad.axes.length > 1 ? pad.axes[1] : 0;
      // The pad moves like a stick pushed all the way (the standard layout).
      if (pressed(14)) now.x = -1;
      if (pressed(15)) now.x = 1;
      if (pressed(12)) now.y = -1;
      if (pressed(13)) now.y = 1;
      now.fire = [0, 1, 2, 3].some(pressed);
    }
    if (now.connected === posted.connected && now.x === posted.x && now.y === posted.y && now.fire === posted.fire) return;
    posted = now;
    queue.push([kinds.stick, (now.connected ? 1 : 0) | (now.fire ? 2 : 0), Math.round(now.x * 32767), Math.round(now.y * 32767)]);
  }

  // ---- Sound: started by the first key or click (browsers want a gesture).
  // The game renders into this ring on its main thread; the audio callback
  // only reads it, holding back until a little is buffered after a gap.
  let soundWanted = !params.has('nosound');
  let audio = null;
  const ring = { data: new Float32Array(48000), read: 0, count: 0, primed: false };
  function startSound() {
    if (!soundWanted || audio || headless) return;
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      const context = new Context({ sampleRate: 48000 });
      const node = context.createScriptProcessor(2048, 0, 1);
      node.onaudioprocess = (event) => playFromRing(event.outputBuffer.getChannelData(0), context.sampleRate);
      node.connect(context.destination);
      context.resume();
      audio = { context, node };
      ring.data = new Float32Array(context.sampleRate);
      page.soundRunning = true;
    } catch (error) {
      console.warn('no sound:', error);
      soundWanted = false;
      updateSoundButton();
    }
  }
  function playFromRing(out, rate) {
    if (!ring.primed && ring.count >= rate * 0.08) ring.primed = true;
    let i = 0;
    if (ring.primed) {
      for (; i < out.length && ring.count > 0; i++) {
        out[i] = ring.data[ring.read];
        ring.read = (ring.read + 1) % ring.data.length;
        ring.count--;
      }
      page.samplesPlayed += i;
      if (i < out.length) ring.primed = false;  // ran dry: wait for a buffer again
    }
    out.fill(0, i);
  }
  function pushAudio(samples) {
    if (!audio || !soundWanted) return;
    page.samplesQueued += samples.length;
    const size = ring.data.length;
    for (let i = 0; i < samples.length; i++) {
      ring.data[(ring.read + ring.count) % size] = samples[i];
      if (ring.count < size) ring.count++;
      else ring.read = (ring.read + 1) % size;
    }
    // Far behind the game (a stalled tab): jump to a short buffer again.
    const most = Math.floor(size * 0.3), keep = Math.floor(size * 0.1);
    if (ring.count > most) {
      ring.read = (ring.read + ring.count - keep) % size;
      ring.count = keep;
    }
  }
  function audioRate() {
    return audio ? audio.context.sampleRate : 0;
  }
  function updateSoundButton() {
    soundButton.textContent = 'Sound: ' + (soundWanted ? 'on' : 'off');
    soundButton.setAttribute('aria-pressed', String(soundWanted));
  }
  soundButton.addEventListener('click', () => {
    soundWanted = !soundWanted;
    if (audio) {
      if (soundWanted) audio.context.resume();
      else audio.context.suspend();
      ring.count = 0;
      ring.primed = false;
    } else {
      startSound();
    }
    updateSoundButton();
    canvas.focus();
  });
  updateSoundButton();

  // ---- Files: the score table lives in the browser's storage.
  function saveFiles() {
    if (!keepScores) return;
    Module.FS.syncfs(false, (error) => {
      if (error) console.warn('the score table could not be saved:', error);
      else page.filesSaved++;
    });
  }

  function ended(status) {
    if (page.exitStatus !== null) return;
    page.exitStatus = status;
    if (mouseWanted && locked()) document.exitPointerLock();
    if (headless) {
      try {
        // The game gives its files the permissions of the process's umask,
        // which in this file system leaves none: the page reads it anyway.
        Module.FS.chmod('/dump.json', 0o644);
        page.dump = Module.FS.readFile('/dump.json', { encoding: 'utf8' });
      } catch (error) {
        console.warn('no state dump:', error);
        page.dump = null;
      }
    }
    if (audio) audio.context.suspend();
    const message = status === 0 ? '' : '\n\n' + page.output.slice(-6).join('\n');
    showStatus('Game over \u2014 reload to play again' + message);
  }

  // The end of the program unwinds the game's stack as an exception; when the
  // game ends while it runs on after a file system wait (a headless run whose
  // score table went to storage), nothing of ours is below it to catch that.
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  const args = ['--data', '/data'];
  // ?nopause: leaving the page does not pause the game.
  if (params.has('nopause')) args.push('--no-pause-on-focus-loss');
  if (headless) args.push('--headless', '--script', '/script.txt', '--dump-state', '/dump.json');

  window.Module = {
    canvas,
    arguments: args,
    kestrel: { present, takeInput, wait, audioRate, pushAudio, mouseInUse, saveFiles, paused },
    print: (line) => {
      page.output.push(line);
      console.log(line);
    },
    printErr: (line) => {
      page.output.push(line);
      console.warn(line);
    },
    preRun: [
      () => {
        const FS = Module.FS;
        if (headless) {
          Module.addRunDependency('script');
          fetch(params.get('script'))
            .then((response) => (response.ok ? response.text() : Promise.reject(new Error(response.statusText))))
            .then((text) => {
              FS.writeFile('/script.txt', text);
              Module.removeRunDependency('script');
            })
            .catch((error) => showStatus('The script could not be loaded: ' + error.message));
        }
        if (!keepScores) return;
        // Loaded before the game starts; the game writes here since its own
        // data directory is read-only (see onRuntimeInitialized).
        FS.mkdirTree(scoreDirectory);
        FS.mount(FS.filesystems.IDBFS, {}, scoreDirectory);
        Module.addRunDependency('scores');
        FS.syncfs(true, (error) => {
          if (error) console.warn('the saved score table could not be read:', error);
          Module.removeRunDependency('scores');
        });
      },
    ],
    onRuntimeInitialized: () => {
      if (keepScores) Module.FS.chmod('/data/pak', 0o555);
      canvas.focus();
    },
    onExit: ended,
    onAbort: (what) => {
      page.output.push(String(what));
      ended(-1);
    },
  };
})();
