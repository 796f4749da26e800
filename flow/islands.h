// A visit to an island: the treasure map, the lagoon and the kidnapper.
#pragma once

void islandVisit();
