// Voyages kept and watched on the page. The game records every live run
// itself (host/recording: the whole run replaces its file in the game's state
// directory every two seconds and at each pause); this script keeps a copy of
// that file in the browser's storage (IndexedDB), one record a run replaced
// whole, the last few runs only. "Continue last voyage" loads the page again
// with ?continue=KEY: the kept run is put where the game finds its last run,
// and the game replays it (--continue) and is held, paused, where it was left.
// ?watch=URL, or a recording file dropped on the page, plays a recording at
// its pace (--playback). Nothing here is ever input of the game.
'use strict';

(function () {
  const Module = window.Module;  // page.js's; the game has not started yet
  const page = window.kestrelPage;
  if (!Module || !page) return;
  const params = new URLSearchParams(location.search);
  const stateDirectory = '/home/web_user/.local/state/kestrel';
  const lastRunFile = stateDirectory + '/last.kestrec';
  const watchFile = '/watch.kestrec';
  const dumpFile = '/dump.json';
  const keptRuns = 4;
  // About forty hours of play in the window: no voyage needs more.
  const mostWatchBytes = 16 << 20;
  const watchUrl = params.get('watch');
  const watchingDropped = params.has('watchdropped');
  const watching = watchUrl !== null || watchingDropped;
  // A live run of the page records itself; a script's run or a watched one does not.
  const recorded = !page.headless && !watching;
  // A test (or a curious player) may ask a live page for its state dump.
  if (!page.headless && params.has('dump')) Module.arguments.push('--dump-state', dumpFile);

  Object.assign(page, { runsStored: 0, continued: null, watching: null, replayMs: null, requestDump, keepRun: () => keepRun() });

  const buttons = document.getElementById('buttons');
  const note = document.createElement('p');
  note.id = 'voyage-note';
  note.setAttribute('role', 'status');
  note.hidden = true;
  note.style.cssText = 'margin: 0; flex-basis: 100%; color: #ff5;';
  document.querySelector('header').append(note);
  function showNote(text) {
    note.textContent = text;
    note.hidden = !text;
  }
  function addButton(id, text, onClick) {
    const button = document.createElement('button');
    button.id = id;
    button.type = 'button';
    button.textContent = text;
    button.hidden = true;
    button.addEventListener('click', onClick);
    buttons.prepend(button);
    return button;
  }

  // ---- The browser's storage: the runs by key (the time their page started).
  let db = null;
  function openStore() {
    return new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open('kestrel-voyages', 1);
      } catch {
        resolve(null);  // no storage (private mode): nothing is kept
        return;
      }
      request.onupgradeneeded = () => {
        request.result.createObjectStore('runs', { keyPath: 'key' });
        request.result.createObjectStore('dropped');
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
    });
  }
  function inStore(name, mode, work) {
    return new Promise((resolve, reject) => {
      const transaction = db.transaction(name, mode);
      const result = work(transaction.objectStore(name));
      transaction.oncomplete = () => resolve(result && 'result' in result ? result.result : undefined);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  }

  // ---- The page's own run, copied from the game's file whenever the game has
  // replaced it (each write is a new file renamed over the old one).
  let ownKey = 0;
  let placedNode = null;  // the continued run as this page put it there
  let copiedNode = null;
  let ownStored = false;
  let abandoned = false;
  // A page loaded and left without a key pressed holds no voyage: it does not
  // push the last one out of the storage, nor off the button.
  let played = false;
  function readGameFile(path) {
    const FS = Module.FS;
    // The game's files have the permissions of its umask, none here.
    FS.chmod(path, 0o644);
    return FS.readFile(path);
  }
  function keepRun(ended = false) {
    if (!db || !ownKey || abandoned || !played) return Promise.resolve();
    let node;
    try {
      node = Module.FS.lookupPath(lastRunFile).node;
    } catch {
      return Promise.resolve();  // none yet
    }
    if (node === placedNode || (node === copiedNode && !ended)) return Promise.resolve();
    copiedNode = node;
    const run = { key: ownKey, bytes: readGameFile(lastRunFile), savedAt: Date.now(), ended };
    return inStore('runs', 'readwrite', (runs) => runs.put(run))
      .then(() => {
        ownStored = true;
        page.runsStored++;
        return prune();
      })
      .catch((error) => console.warn('the voyage could not be kept:', error));
  }
  // The newest few stay, whatever they hold.
  function prune() {
    return inStore('runs', 'readwrite', (runs) => {
      const keys = runs.getAllKeys();
      keys.onsuccess = () => {
        for (const key of keys.result.sort((a, b) => b - a).slice(keptRuns)) runs.delete(key);
      };
    });
  }
  function markEnded(key) {
    if (!db) return;
    inStore('runs', 'readwrite', (runs) => {
      const got = runs.get(key);
      got.onsuccess = () => {
        if (got.result) runs.put({ ...got.result, ended: true });
      };
    }).catch(() => {});
  }

  // ---- Continuing.
  let offered = null;    // the last run, when it can be continued
  let continuing = null;  // the key of the run this page continues
  let startedAt = 0;
  const continueButton = addButton('continue', 'Continue last voyage', () => {
    if (!offered) return;
    // A voyage begun on this page is left only when the player says so.
    if (played && !confirm('Leave this voyage and continue the last one?')) return;
    abandoned = true;
    if (ownStored) inStore('runs', 'readwrite', (runs) => runs.delete(ownKey)).catch(() => {});
    const next = new URLSearchParams(location.search);
    next.set('continue', String(offered.key));
    location.assign('?' + next.toString());
  });

  async function prepareRun() {
    const FS = Module.FS;
    db = await openStore();
    const runs = db ? await inStore('runs', 'readonly', (store) => store.getAll()) : [];
    runs.sort((a, b) => b.key - a.key);
    ownKey = Math.max(Date.now(), runs.length ? runs[0].key + 1 : 0);
    const asked = params.get('continue');
    if (asked !== null) {
      // Asked once: a reload of this page goes on with its own run.
      const rest = new URLSearchParams(location.search);
      rest.delete('continue');
      history.replaceState(null, '', location.pathname + (rest.toString() ? '?' + rest : '') + location.hash);
      const run = runs.find((r) => String(r.key) === asked);
      if (!run) {
        showNote('The last voyage is no longer kept in this browser; a new one starts.');
        return;
      }
      FS.mkdirTree(stateDirectory);
      FS.writeFile(lastRunFile, run.bytes);
      placedNode = FS.lookupPath(lastRunFile).node;
      continuing = run.key;
      played = true;
      page.continued = 'replaying';
      Module.arguments.push('--continue');
      showNote('Replaying the last voyage\u2026');
      return;
    }
    // A run the game ended by its own rules has nothing to continue.
    if (runs.length && !runs[0].ended && runs[0].bytes && runs[0].bytes.length) {
      offered = runs[0];
      continueButton.hidden = false;
    }
  }

  // The game's lines about the last run (why it cannot be continued) are the page's note.
  const printErr = Module.printErr;
  Module.printErr = (line) => {
    printErr(line);
    if (continuing !== null && page.continued === 'replaying' && /^kestrel: /.test(line)) {
      page.continued = /nothing to continue/.test(line) ? 'ended' : 'refused';
      showNote(line.replace(/^kestrel: /, '').replace(lastRunFile, 'kept in this browser'));
    }
  };
  const kestrel = Module.kestrel;
  kestrel.replayEnded = () => {
    page.continued = 'live';
    page.replayMs = performance.now() - startedAt;
    showNote('The last voyage stands where it was left: a key or a click, and it goes on.');
  };

  // ---- Watching: the recording fetched (or dropped), bounded, and played.
  const watchName = watchingDropped ? 'the dropped recording' : watchUrl;
  async function fetchRecording(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    const told = Number(response.headers.get('Content-Length'));
    if (told > mostWatchBytes) throw new Error('it is larger than a recording can be');
    const parts = [];
    let size = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.byteLength;
      if (size > mostWatchBytes) {
        reader.cancel();
        throw new Error('it is larger than a recording can be');
      }
      parts.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.byteLength;
    }
    return bytes;
  }
  async function prepareWatch() {
    let bytes;
    try {
      if (watchingDropped) {
        db = await openStore();
        const dropped = db ? await inStore('dropped', 'readonly', (store) => store.get('recording')) : null;
        if (!dropped) throw new Error('it is no longer kept in this browser');
        bytes = dropped;
      } else {
        bytes = await fetchRecording(new URL(watchUrl, location.href));
      }
    } catch (error) {
      page.watching = 'refused';
      refuseWatch(`The recording ${watchName} cannot be played: ${error.message}`);
      return false;
    }
    Module.FS.writeFile(watchFile, bytes);
    Module.arguments.push('--playback', watchFile);
    page.watching = 'playing';
    showNote(`Watching ${watchName}.`);
    pauseButton.hidden = false;
    return true;
  }
  // One line, and the game as usual a click away.
  function refuseWatch(line) {
    Module.setStatus = () => {};  // the loading count would cover it
    showNote(line);
    const status = document.getElementById('status');
    status.textContent = line + '\n\n';
    status.hidden = false;
    const play = document.createElement('button');
    play.id = 'again';
    play.type = 'button';
    play.textContent = 'Play';
    play.addEventListener('click', () => location.assign(location.pathname));
    status.append(play);
  }

  // The page's own records for the game's pump, after the player's.
  const asks = [];
  let sticks = 0;
  const takeInput = kestrel.takeInput;
  kestrel.takeInput = (records, maxRecords) => {
    const n = takeInput(records, maxRecords);
    for (let i = 0; i < n && !played; i++) {
      // Keys, the mouse, a touch, or the stick moved (its first state is the pad found).
      const kind = records[i * 4];
      if (kind === 5) played = sticks++ > 0;
      else played = kind === 1 || kind === 2 || kind === 3 || kind === 7;
    }
    let taken = 0;
    while (n + taken < maxRecords && asks.length) records.set(asks.shift(), (n + taken++) * 4);
    return n + taken;
  };
  function ask(record) {
    asks.push(record);
    // A game waiting for input wakes on a key; this is none, so it is seen at
    // its next pump (a frame at most).
  }
  // The away pause: a key or a click on the picture goes on.
  const pauseButton = addButton('watch-pause', 'Pause', () => {
    ask([6, 1, 0, 0]);
    document.getElementById('screen').focus();
  });

  // The state dump (with ?dump): the game writes it at its next pump.
  function requestDump() {
    const FS = Module.FS;
    const nodeNow = () => {
      try {
        return FS.lookupPath(dumpFile).node;
      } catch {
        return null;
      }
    };
    const before = nodeNow();
    ask([8, 1, 0, 0]);
    return new Promise((resolve, reject) => {
      const end = performance.now() + 10000;
      (function look() {
        const now = nodeNow();
        if (now && now !== before) {
          const text = new TextDecoder().decode(readGameFile(dumpFile));
          const dumps = JSON.parse(text);
          resolve(Array.isArray(dumps) ? dumps[dumps.length - 1] : dumps);
        } else if (performance.now() > end) {
          reject(new Error('no state dump came'));
        } else {
          setTimeout(look, 20);
        }
      })();
    });
  }

  // ---- A recording file dropped on the page is watched, in a page of its own.
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', async (event) => {
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) return;
    event.preventDefault();
    if (file.size > mostWatchBytes) {
      showNote(`The recording ${file.name} cannot be played: it is larger than a recording can be.`);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    db = db || (await openStore());
    if (!db) {
      showNote(`The recording ${file.name} cannot be played: this browser keeps nothing for the page.`);
      return;
    }
    await inStore('dropped', 'readwrite', (store) => store.put(bytes, 'recording'));
    const next = new URLSearchParams(params.has('dump') ? 'dump' : '');
    next.set('watchdropped', '');
    location.assign('?' + next.toString());
  });

  // ---- Before the game starts: what it plays, and the runs the browser keeps.
  Module.preRun.push(() => {
    Module.addRunDependency('voyages');
    const ready = watching ? prepareWatch() : recorded ? prepareRun().then(() => true) : Promise.resolve(true);
    ready
      .catch((error) => {
        console.warn('the kept voyages could not be read:', error);
        return true;
      })
      .then((go) => {
        startedAt = performance.now();
        // A watch refused before it started leaves the game unstarted.
        if (go) Module.removeRunDependency('voyages');
      });
  });

  if (recorded) {
    // Copied about every second, and when the page is hidden or left.
    setInterval(() => keepRun(), 1000);
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) keepRun();
    });
    window.addEventListener('pagehide', () => keepRun());
  }

  // ---- The end of the program.
  const onExit = Module.onExit;
  Module.onExit = (status) => {
    onExit(status);
    if (!page.headless && params.has('dump')) {
      try {
        page.dump = new TextDecoder().decode(readGameFile(dumpFile));
      } catch {
        page.dump = null;
      }
    }
    if (recorded) {
      // Ended by the game's own rules: nothing to continue; nor in a continued
      // run the replay ended.
      keepRun(true);
      if (continuing !== null && page.continued === 'ended') markEnded(continuing);
    }
    const statusBox = document.getElementById('status');
    if (watching && status !== 0) {
      const said = page.output.filter((line) => /^kestrel: /.test(line)).pop();
      if (said) refuseWatch(said.replace(/^kestrel: /, '').replace(watchFile, watchName));
    } else if (continuing !== null && page.continued === 'ended') {
      statusBox.prepend(note.textContent + '\n\n');
    }
  };
})();
