// The trader's menu in a port: buy, sell, store, repairs, back to the ship.
#pragma once

void traderScreen();
