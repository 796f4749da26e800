// The program's entry routine and the voyage loop.
#pragma once

// Logo, booklet question, then voyages until the player declines another one;
// restores the video mode found at start. Returns the exit status, 0.
int kestrelMain();
// The Ctrl-Break callback: raises quitFlag and nothing else.
void onBreak();
