// The battle's part of the timer callback: the muzzle flame, the incoming
// ball's whistle and the deck scroll from gun to gun.
#pragma once

// Run by the timer callback (inside the pump) while battleTicking is set.
void battleTick();
