// The tick levels of a tempo-synced time grid, shared by the synced time
// ruler and the synced envelope grid: level 0 bars, 1 beats, 2 to 4 ever finer
// subdivisions, and which levels have room at a given width.
#pragma once

#include <array>

namespace Vorlake::JuceVorlakeLib
{
// The level (0..4) of tick inIndex at inResolution ticks per bar; 0 for a
// resolution below 4 (which has no beats).
int GetSyncedTickLevel(int inIndex, int inResolution);

// Which levels get a tick line on inWidth pixels for inLength ticks: 30 pixels
// a tick within 70 % of the width.
void ComputeSyncedTickLevels(std::array<bool, 5>& outLevels, int inResolution, int inLength, float inWidth);
} // namespace Vorlake::JuceVorlakeLib
