// The score screen and the top-ten table.
#pragma once

void showScores();
