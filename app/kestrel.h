// The program's entry routine, the voyage loop and the start of each voyage.
#pragma once

// Logo, booklet question, then voyages until the player declines another one;
// restores the video mode found at start. Returns the exit status, 0.
int kestrelMain();
// The Ctrl-Break callback: raises quitFlag and nothing else.
void onBreak();
// The start of every voyage: the clock, the pointer at the top left, the seed
// from the clock; on the first, the machine set up (graphics mode, the
// pointing device); then the voyage record and the sprites.
void newVoyage();
