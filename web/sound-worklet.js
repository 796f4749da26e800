// The speaker's samples played off the main thread: the page posts what the
// game rendered; this ring holds them, holding back until a little is
// buffered after a gap, and tells the page how many it has played.
'use strict';

class KestrelSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.data = new Float32Array(sampleRate);
    this.read = 0;
    this.count = 0;
    this.primed = false;
    this.played = 0;
    this.untilReport = 0;
    this.port.onmessage = (event) => (event.data === 'clear' ? this.clear() : this.push(event.data));
  }

  clear() {
    this.count = 0;
    this.primed = false;
  }

  push(samples) {
    const size = this.data.length;
    for (let i = 0; i < samples.length; i++) {
      this.data[(this.read + this.count) % size] = samples[i];
      if (this.count < size) this.count++;
      else this.read = (this.read + 1) % size;
    }
    // Far behind the game (a stalled tab): jump to a short buffer again.
    const most = Math.floor(size * 0.3), keep = Math.floor(size * 0.1);
    if (this.count > most) {
      this.read = (this.read + this.count - keep) % size;
      this.count = keep;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.primed && this.count >= sampleRate * 0.08) this.primed = true;
    let i = 0;
    if (this.primed) {
      for (; i < out.length && this.count > 0; i++) {
        out[i] = this.data[this.read];
        this.read = (this.read + 1) % this.data.length;
        this.count--;
      }
      this.played += i;
      if (i < out.length) this.primed = false;  // ran dry: wait for a buffer again
    }
    out.fill(0, i);
    // Half a second between reports is plenty for the page (each is a task
    // of its main thread).
    this.untilReport -= out.length;
    if (this.untilReport <= 0) {
      this.untilReport = sampleRate / 2;
      this.port.postMessage(this.played);
    }
    return true;
  }
}

registerProcessor('kestrel-sound', KestrelSound);
