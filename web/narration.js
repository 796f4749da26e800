// What a screen reader hears of the game: the game tells the words of each
// dialog (with its buttons), the name of the thing the arrow comes onto and
// the lines of text it shows with no box (the device menu, the console's
// passages, a prompt, the name as it is typed, the top ten); web/library.js
// hands them here, and they go into polite live regions beside the canvas,
// hidden from sight. Nothing here goes back to the game.
'use strict';

(function () {
  const box = document.getElementById('narration');
  // The text with no box comes a screenful at a time (the menu's lines, the
  // table's entries): each line is added to its region, so that every one is
  // spoken, not only the last. Made here, beside the other two.
  const lines = document.createElement('div');
  lines.id = 'narration-text';
  lines.setAttribute('aria-live', 'polite');
  lines.setAttribute('aria-label', 'On the screen');
  box.appendChild(lines);
  const keptLines = 40;
  const regions = [document.getElementById('narration-shown'), document.getElementById('narration-pointer')];
  const kinds = ['dialog', 'arrow', 'text'];
  // Everything told, in order, for a test (or a curious player) to read.
  const told = [];
  function tell(kind, text) {
    told.push({ kind: kinds[kind] || 'arrow', text });
    if (kind === 2) {
      const line = document.createElement('p');
      line.textContent = text;
      lines.appendChild(line);
      while (lines.childElementCount > keptLines) lines.firstElementChild.remove();
      return;
    }
    // A live region speaks only what changed: the same words again (the arrow
    // back on the same thing) are made different by a trailing no-break space.
    const region = regions[kind === 0 ? 0 : 1];
    region.textContent = region.textContent === text ? text + '\u00a0' : text;
  }
  window.kestrelNarration = { tell, told };
})();
