#include "widgets/curveviews/SyncedTickLevels.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
int GetSyncedTickLevel(int inIndex, int inResolution)
{
    const int r = inResolution;
    const int quarter = r / 4;
    // Below 4 ticks per bar the place in the beat would be taken modulo 0.
    if (quarter == 0)
        return 0;
    const int inBar = inIndex % r;
    if (inBar == 0)
        return 0;
    const int inBeat = inBar % quarter;
    if (inBeat == 0)
        return 1;
    if (r == 6 || r == 8)
        return 2;
    const int division = quarter / (r % 3 == 0 ? 3 : 4);
    // Fewer ticks per beat than the 3 or 4 subdivisions (9 to 11, 13 or 14
    // ticks per bar) leave a step of 0 to take the place modulo, a division
    // by zero: such ticks are the finest level.
    if (division == 0 || inBeat % division != 0)
        return 4;
    return 3;
}

void ComputeSyncedTickLevels(std::array<bool, 5>& outLevels, int inResolution, int inLength, float inWidth)
{
    outLevels = {true, false, false, false, false};
    const int r = inResolution;
    if (r <= 0)
        return;
    const int bars = inLength / r;
    const auto partialBeats = static_cast<int>(std::floor(4.0 / r * (inLength % r)));
    const double room = 0.7 * inWidth;
    if (!(room >= 30.0 * (partialBeats + 4 * bars)))
        return;
    outLevels[1] = true;
    if ((r == 6 || r == 8) && room >= 30.0 * inLength)
    {
        outLevels[2] = true;
        return;
    }
    const int m = (r == 12 || r == 16) ? inLength : ((r == 24 || r == 32) ? inLength / 2 : 0);
    if (!(room >= 30.0 * m))
        return;
    outLevels[3] = true;
    if (r == 24 || r == 32)
        outLevels[4] = room >= 30.0 * inLength;
}
} // namespace Vorlake::JuceVorlakeLib
