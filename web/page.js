// The page around the game: the canvas at a whole scale of 4:3, the keyboard,
// the mouse (pointer lock) and gamepads queued for the game's pump, the sound
// an audio worklet plays, the score table kept in the browser's
// storage, and the end of the program. With ?headless&script=URL the page
// plays a script in virtual time instead and leaves its state dump and exit
// status on window.kestrelPage.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const headless = params.has('headless');
  const touch = !headless && (params.has('touch') || (navigator.maxTouchPoints > 0 && matchMedia('(pointer: coarse)').matches));
  if (touch) document.body.classList.add('touch');
  document.getElementById('keys').hidden = !touch;
  // The score table lives in the browser's storage, but for a headless run,
  // which starts from none unless asked (&storage).
  const keepScores = !headless || params.has('storage');
  const scoreDirectory = '/home/web_user/.local/share/kestrel';
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusBox = document.getElementById('status');
  const soundButton = document.getElementById('sound');
  const context2d = canvas.getContext('2d');

  // What a test (or a curious player) can read.
  const page = (window.kestrelPage = {
    headless,
    touch,
    firstFrameMs: null,
    frames: 0,
    exitStatus: null,
    dump: null,
    output: [],
    filesSaved: 0,
    soundRunning: false,
    paused: false,     // the game stands still for help or the player away
    samplesQueued: 0,  // rendered by the game
    samplesPlayed: 0,  // played by the audio worklet
    volume: 1,         // the gain of the sound
  });

  function showStatus(text) {
    statusBox.textContent = text;
    statusBox.hidden = !text;
  }

  // ---- The screen, sized in device pixels: every game column the same whole
  // number of them, every row too, the rows near 1.2 columns high (4:3) as
  // whole numbers go, at the largest size that fits. A size in CSS pixels
  // alone would leave rows of 9 and 10 at 4K and uneven columns at ratio 1.25.
  // The layout holds positions and sizes in sixty-fourths of a CSS pixel: a
  // size it cannot hold exactly splits a row somewhere, so only those count.
  const exact = (css) => Math.abs(css * 64 - Math.round(css * 64)) < 1e-6;
  function wholePixels(width, height, ratio = 1) {
    const most = { column: Math.max(1, Math.floor(width / 320)), row: Math.max(1, Math.floor(height / 200)) };
    let best = null;
    for (let column = 1; column <= most.column; column++) {
      for (let row = 1; row <= most.row; row++) {
        const shape = row / column;
        if (shape < 0.9 || shape > 1.5 || !exact((320 * column) / ratio) || !exact((200 * row) / ratio)) continue;
        // The size, less for a shape far from 4:3.
        const score = column * row * (1 - 2 * Math.abs(shape - 1.2));
        if (!best || score > best.score) best = { column, row, score };
      }
    }
    return best ? { column: best.column, row: best.row } : { column: 1, row: 1 };
  }
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const { column, row } = wholePixels(stage.clientWidth * ratio, stage.clientHeight * ratio, ratio);
    canvas.style.width = (320 * column) / ratio + 'px';
    canvas.style.height = (200 * row) / ratio + 'px';
    // Centred on a whole device pixel too, or the browser splits a row; and
    // on one that the layout's sixty-fourths of a CSS pixel hold exactly.
    const room = stage.getBoundingClientRect();
    const at = (start, size, used) => {
      const centre = Math.round(start * ratio + (size * ratio - used) / 2);
      let device = centre;
      for (let step = 1; step < 64 && !exact(device / ratio); step++) device = centre + (step & 1 ? (step + 1) / 2 : -step / 2);
      return device / ratio - start;
    };
    canvas.style.left = at(room.left, room.width, 320 * column) + 'px';
    canvas.style.top = at(room.top, room.height, 200 * row) + 'px';
  }
  page.wholePixels = wholePixels;
  window.addEventListener('resize', fit);
  // A change of zoom or of screen changes the ratio without always resizing.
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  })();
  document.addEventListener('fullscreenchange', fit);
  fit();

  // The picture is drawn straight from the game's memory: an image over it,
  // made again only when that memory moves (it grew) or the picture did.
  let image = null;
  function present(memory, at, firstRow, rows) {
    if (!image || image.data.buffer !== memory || image.data.byteOffset !== at) {
      image = new ImageData(new Uint8ClampedArray(memory, at, 320 * 200 * 4), 320, 200);
    }
    context2d.putImageData(image, 0, 0, 0, firstRow, 320, rows);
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
  const kinds = { keyDown: 1, mouseMotion: 2, mouseButton: 3, focus: 4, stick: 5, away: 6, mousePlace: 7 };
  const queue = [];
  let sleeping = null;  // how the waiting game goes on, while it waits
  let timer = 0;
  function post(kind, a = 0, b = 0, c = 0) {
    queue.push([kind, a, b, c]);
    wakeGame();
  }

  function wakeGame() {
    const wakeUp = sleeping;
    if (!wakeUp) return;
    clearTimeout(timer);
    sleeping = null;
    try {
      wakeUp();
    } catch (error) {
      // The game ended (exit) while it ran: onExit has seen to the page.
      if (!error || error.name !== 'ExitStatus') throw error;
    }
  }

  function wait(milliseconds, wakeUp) {
    sleeping = wakeUp;
    // Input that came while the game ran: it goes on at once, outside this call.
    timer = setTimeout(wakeGame, queue.length ? 0 : milliseconds);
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

  // Keys the game has no use for stay the browser's: reload, find, the
  // address bar, devtools, fullscreen (F11), and Alt with a key (its menus,
  // back and forward); F1 is the game's.
  const browserKey = (event) => /^F([2-9]|1[0-9])$/.test(event.code) || (event.altKey && event.code !== 'Enter' && event.code !== 'NumpadEnter');

  window.addEventListener('keydown', (event) => {
    startSound();
    if (event.metaKey || browserKey(event)) return;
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
    if (event.button !== 0 || touch) return;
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
    if (!audio) return;
    audio.node.port.postMessage('clear');
    if (on) audio.context.suspend();
    else if (soundWanted) audio.context.resume();
  }

  // ---- Touch: on a touch screen (or with ?touch) the picture is pointed at
  // directly, as the game's direct pointer has it: a tap moves the arrow there
  // and presses, a drag moves it only; a mouse there points without capture.
  // On-screen keys stand for the keys a voyage needs, and a hidden text field
  // brings up the system's keyboard for the name.
  function pictureAt(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) / box.width) * 320);
    const y = Math.floor(((event.clientY - box.top) / box.height) * 200);
    return [Math.min(319, Math.max(0, x)), Math.min(199, Math.max(0, y))];
  }
  let stroke = null;  // the finger (or button) down on the picture
  canvas.addEventListener('pointerdown', (event) => {
    if (!touch || (event.pointerType === 'mouse' && event.button !== 0)) return;
    event.preventDefault();
    startSound();
    if (canvas.setPointerCapture) canvas.setPointerCapture(event.pointerId);
    stroke = { id: event.pointerId, x: event.clientX, y: event.clientY, dragged: false };
    post(kinds.mousePlace, ...pictureAt(event));
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!touch) return;
    if (!stroke) {
      if (event.pointerType === 'mouse') post(kinds.mousePlace, ...pictureAt(event));
      return;
    }
    if (event.pointerId !== stroke.id) return;
    // A finger is never quite still: a few pixels are still a tap.
    if (Math.hypot(event.clientX - stroke.x, event.clientY - stroke.y) > 12) stroke.dragged = true;
    post(kinds.mousePlace, ...pictureAt(event));
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!touch || !stroke || event.pointerId !== stroke.id) return;
    const tapped = !stroke.dragged;
    stroke = null;
    if (tapped) {
      post(kinds.mouseButton, 1);
      post(kinds.mouseButton, 0);
    }
  });
  canvas.addEventListener('pointercancel', () => { stroke = null; });

  function postKey(code, character = '', modifiers = 0) {
    startSound();
    const shifted = character && character !== character.toLowerCase() ? 1 : 0;
    post(kinds.keyDown, usages[code], modifiers | shifted, character ? character.charCodeAt(0) : 0);
  }
  document.getElementById('keys').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    postKey(button.dataset.key, button.dataset.character || '');
  });
  const typing = document.getElementById('typing');
  document.getElementById('type').addEventListener('click', () => typing.focus());
  // The system keyboard's letters come as text (its key events name no key).
  const codeOfCharacter = (c) =>
    /[a-z]/i.test(c) ? 'Key' + c.toUpperCase() : /[0-9]/.test(c) ? 'Digit' + c
      : { ' ': 'Space', '-': 'Minus', '.': 'Period', ',': 'Comma', "'": 'Quote' }[c];
  typing.addEventListener('input', () => {
    for (const c of typing.value) {
      const code = codeOfCharacter(c);
      if (code) postKey(code, c);
    }
    typing.value = '';
  });

  // ---- Gamepads: the first one is the joystick; its state is posted when it changes.
  // Read at every turn of the game while one is there; with none, a few times
  // a second (asking costs the main thread), or at once when one comes.
  let posted = { connected: false, x: 0, y: 0, fire: false };
  let padLookedAt = -Infinity;
  window.addEventListener('gamepadconnected', () => { padLookedAt = -Infinity; });
  function pollGamepad() {
    if (!navigator.getGamepads) return;
    if (!posted.connected) {
      const now = performance.now();
      if (now - padLookedAt < 250) return;
      padLookedAt = now;
    }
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
  // The game renders on its main thread, in chunks of a fiftieth of a second
  // or so; the page posts each to an audio worklet (web/sound-worklet.js),
  // which plays them off the main thread. On or off and the volume are kept in the browser's storage.
  const settings = {
    get: (name) => { try { return localStorage.getItem('kestrel.' + name); } catch { return null; } },
    set: (name, value) => { try { localStorage.setItem('kestrel.' + name, value); } catch { /* private mode */ } },
  };
  const volumeSlider = document.getElementById('volume');
  let soundWanted = !params.has('nosound') && settings.get('sound') !== 'off';
  const storedVolume = Number(settings.get('volume'));
  if (settings.get('volume') !== null && storedVolume >= 0 && storedVolume <= 100) volumeSlider.value = String(storedVolume);
  let audio = null, audioStarting = false;
  async function startSound() {
    if (!soundWanted || audio || audioStarting || headless) return;
    audioStarting = true;
    try {
      const context = new AudioContext({ sampleRate: 48000 });
      context.resume();  // within the gesture
      await context.audioWorklet.addModule('sound-worklet.js');
      const node = new AudioWorkletNode(context, 'kestrel-sound', { numberOfInputs: 0, outputChannelCount: [1] });
      node.port.onmessage = (event) => { page.samplesPlayed = event.data; };
      const gain = context.createGain();
      node.connect(gain).connect(context.destination);
      audio = { context, node, gain };
      setVolume();
      if (!soundWanted || page.exitStatus !== null) context.suspend();
      page.soundRunning = true;
    } catch (error) {
      console.warn('no sound:', error);
      soundWanted = false;
      updateSoundButton();
    }
    audioStarting = false;
  }
  function pushAudio(samples) {
    if (!audio || !soundWanted) return;
    page.samplesQueued += samples.length;
    const chunk = samples.slice();
    audio.node.port.postMessage(chunk, [chunk.buffer]);
  }
  function audioRate() {
    return audio ? audio.context.sampleRate : 0;
  }
  // A slider's share as loudness: the ear hears the square nearer to even steps.
  function setVolume() {
    const share = Number(volumeSlider.value) / 100;
    page.volume = share * share;
    if (audio) audio.gain.gain.value = page.volume;
  }
  volumeSlider.addEventListener('input', () => {
    setVolume();
    settings.set('volume', volumeSlider.value);
  });
  setVolume();
  function updateSoundButton() {
    soundButton.textContent = 'Sound: ' + (soundWanted ? 'on' : 'off');
    soundButton.setAttribute('aria-pressed', String(soundWanted));
  }
  soundButton.addEventListener('click', () => {
    soundWanted = !soundWanted;
    settings.set('sound', soundWanted ? 'on' : 'off');
    if (audio) {
      if (soundWanted) audio.context.resume();
      else audio.context.suspend();
      audio.node.port.postMessage('clear');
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
    // The program has ended: another game is a new page.
    const again = document.createElement('button');
    again.id = 'again';
    again.type = 'button';
    again.textContent = 'Play again';
    again.addEventListener('click', () => location.reload());
    statusBox.append('\n\n', again);
    again.focus();
  }

  // The end of the program unwinds the game's stack as an exception; when the
  // game ends while it runs on after a file system wait (a headless run whose
  // score table went to storage), nothing of ours is below it to catch that.
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  // ---- Loading: the bytes of the game (kestrel.wasm, counted as it streams
  // in) and of its data files (emscripten's progress) shown as they come. A
  // compressed download tells no size to count towards: then the bytes alone.
  const loading = { wasm: { loaded: 0, total: 0 }, data: { loaded: 0, total: 0 }, over: false };
  const progressBar = document.createElement('progress');
  function showLoading() {
    if (loading.over || page.firstFrameMs !== null) return;
    const loaded = loading.wasm.loaded + loading.data.loaded;
    const known = loading.wasm.total && loading.data.total;
    const total = loading.wasm.total + loading.data.total;
    const kilobytes = (bytes) => Math.round(bytes / 1024);
    showStatus(`Loading\u2026 ${kilobytes(loaded)}` + (known ? ` of ${kilobytes(total)} KB` : ' KB'));
    if (known) progressBar.value = Math.min(1, loaded / total);
    else progressBar.removeAttribute('value');
    statusBox.append('\n', progressBar);
  }
  const plainFetch = window.fetch.bind(window);
  window.fetch = (resource, options) => {
    const url = new URL(resource instanceof Request ? resource.url : String(resource), location.href);
    if (!url.pathname.endsWith('/kestrel.wasm') || typeof TransformStream === 'undefined') return plainFetch(resource, options);
    return plainFetch(resource, options).then((response) => {
      if (!response.ok || !response.body) return response;
      loading.wasm.total = response.headers.get('Content-Encoding') ? 0 : Number(response.headers.get('Content-Length')) || 0;
      const counter = new TransformStream({
        transform(chunk, controller) {
          loading.wasm.loaded += chunk.byteLength;
          showLoading();
          controller.enqueue(chunk);
        },
      });
      return new Response(response.body.pipeThrough(counter), { status: response.status, statusText: response.statusText, headers: response.headers });
    });
  };
  function dataProgress(text) {
    const counts = /\((\d+)\/(\d+)\)/.exec(text);
    if (!counts) return;
    loading.data.loaded = Number(counts[1]);
    loading.data.total = Number(counts[2]);
    showLoading();
  }

  // ---- Offline: the service worker keeps the site (not for a headless run,
  // whose script comes from the network).
  if (!headless && 'serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch((error) => console.warn('not kept for offline play:', error));
  }

  const args = ['--data', '/data'];
  // ?nopause: leaving the page does not pause the game.
  if (params.has('nopause')) args.push('--no-pause-on-focus-loss');
  if (headless) args.push('--headless', '--script', '/script.txt', '--dump-state', '/dump.json');
  if (touch) args.push('--direct-pointer');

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
    setStatus: dataProgress,
    onRuntimeInitialized: () => {
      loading.over = true;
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
