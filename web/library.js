// The game's calls into the page. Each hands over to the page's own script
// (page.js, as Module.kestrel); none calls back into the game.
mergeInto(LibraryManager.library, {
  // The picture stays in the game's memory; the page draws the changed rows from there.
  kestrel_web_present: function (rgba, firstRow, rows) {
    Module.kestrel.present(HEAPU8.buffer, rgba, firstRow, rows);
  },
  kestrel_web_take_input: function (records, maxRecords) {
    return Module.kestrel.takeInput(HEAP32.subarray(records >> 2, (records >> 2) + maxRecords * 4), maxRecords);
  },
  kestrel_web_wait__deps: ['$Asyncify'],
  kestrel_web_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.kestrel.wait(milliseconds, wakeUp);
    });
  },
  kestrel_web_audio_rate: function () {
    return Module.kestrel.audioRate();
  },
  kestrel_web_audio_push: function (samples, count) {
    Module.kestrel.pushAudio(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
  },
  kestrel_web_mouse_in_use: function (inUse) {
    Module.kestrel.mouseInUse(inUse !== 0);
  },
  kestrel_web_file_written: function () {
    Module.kestrel.saveFiles();
  },
  kestrel_web_pause: function (paused) {
    Module.kestrel.paused(paused !== 0);
  },
  // Continuing the last voyage (continue.js).
  kestrel_web_replay_ended: function () {
    if (Module.kestrel.replayEnded) Module.kestrel.replayEnded();
  },
  // For a screen reader (web/narration.js): 0 a dialog's words, 1 the arrow's thing, 2 text with no box.
  kestrel_web_narrate: function (kind, text) {
    if (window.kestrelNarration) window.kestrelNarration.tell(kind, UTF8ToString(text));
  },
});
