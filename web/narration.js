// What a screen reader hears of the game: the game tells the words of each
// dialog (with its buttons) and the name of the thing the arrow comes onto
// (web/library.js hands them here), and they go into two polite live regions
// beside the canvas, hidden from sight. Nothing here goes back to the game.
'use strict';

(function () {
  const regions = [document.getElementById('narration-shown'), document.getElementById('narration-pointer')];
  // Everything told, in order, for a test (or a curious player) to read.
  const told = [];
  // A live region speaks only what changed: the same words again (the arrow
  // back on the same thing) are made different by a trailing no-break space.
  function tell(kind, text) {
    const region = regions[kind === 0 ? 0 : 1];
    told.push({ kind: kind === 0 ? 'dialog' : 'arrow', text });
    region.textContent = region.textContent === text ? text + '\u00a0' : text;
  }
  window.kestrelNarration = { tell, told };
})();
