/*
 * Blends a colour towards a target along an easing curve: Start sets the goal, and Advance moves
 * one frame until the fade is idle.
 */
#include "widgets/spectrum/ColourFade.h"

#include "actions/EasingCurve.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
void ColourFade::Reset(juce::Colour inColour)
{
    mFrom = mCurrent = mTarget = inColour;
    mStep = -1;
}

void ColourFade::Start(juce::Colour inColour)
{
    if (IsRunning())
        mFrom = mCurrent;
    if (inColour != mTarget)
    {
        mTarget = inColour;
        mStep = 0;
    }
}

void ColourFade::Advance()
{
    if (!IsRunning())
        return;
    const int frames = std::max(mFrames, 1);
    const float x = static_cast<float>(mStep) / static_cast<float>(frames);
    mCurrent = mFrom.interpolatedWith(mTarget, EasingCurve::Evaluate(x, mEasing));
    // With 4 frames, steps 0 to 4 give x = 0, 0.25, 0.5, 0.75 and 1: five calls.
    if (++mStep > frames)
    {
        mFrom = mCurrent = mTarget;
        mStep = -1;
    }
}
} // namespace Vorlake::JuceVorlakeLib
