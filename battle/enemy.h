// The enemy ship of an encounter crossing the horizon, the hits on the
// player's own ship, and the screen shake that follows them.
#pragma once

// One step of the enemy ship (kind 57): its arrival, a hit taken, its move, its
// chance to fire, its leaving.
void enemyStep();
// An incoming ball has arrived: a gun is destroyed and a man lost.
void ownShipHit();
// One loop cycle of the screen shake.
void shakeStep();
