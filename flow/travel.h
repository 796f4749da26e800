// The voyage step: the crew check, the sea chart and the passage.
#pragma once

void voyageStep();
