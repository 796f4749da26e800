// The shipyard: the hull and the destroyed guns mended at once, for one price.
#pragma once

// One visit to the yard; back to the trader afterwards.
void shipyard();
