/*
 * Draws a four-stage envelope and lets the mouse edit it. Layout turns the bound rates and levels
 * into points, and painting and hit testing both work from those stored points. A drag goes the
 * other way: the pointer position becomes a rate and a level that are written to the parameters,
 * with the edit opened on mouse down and closed on mouse up. A change from the model or a new size
 * runs Layout again, so the points follow the parameters.
 */
#include "controller/gui/envelopes/KyvClassicEnvelope.h"

#include "basictools/Exception.h"
#include "controller/gui/widgets/TitledWidget.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib::DeclarativeUI;
using JuceVorlakeLib::ADrawable;
using JuceVorlakeLib::Envelopes::FindController;
using JuceVorlakeLib::Envelopes::FrameParamEdit;

KyvClassicEnvelope::KyvClassicEnvelope(const std::string& inName, IViewControllerGenerator* inGenerator,
                                       const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    // Marks the entries as unbound, which the check after the search relies on.
    mRates.fill(-1);
    mLevels.fill(-1);
    // Stops at the shorter of the two lists. Titles must match exactly, and if one occurs twice
    // the later id replaces the earlier.
    for (std::size_t i = 0; i < inParamIds.size() && i < inTitles.size(); ++i)
        for (int k = 0; k < kStages; ++k)
        {
            const std::string number = std::to_string(k + 1);
            if (inTitles[i] == "rate" + number)
                mRates[static_cast<std::size_t>(k)] = inParamIds[i];
            else if (inTitles[i] == "level" + number)
                mLevels[static_cast<std::size_t>(k)] = inParamIds[i];
        }
    for (int k = 0; k < kStages; ++k)
        if (mRates[static_cast<std::size_t>(k)] == -1 || mLevels[static_cast<std::size_t>(k)] == -1)
            KYV_THROW("Classic Envelope ", inName,
                      ": unable to find mandatory parameter(s) : rate1 .. rate4, level1 .. level4");
}

std::unique_ptr<SmartComponent> KyvClassicEnvelope::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                           const std::string& inName)
{
    return CreateTitledWidget<KyvClassicEnvelope>(ioBuilder, inNode, inName);
}

// An unbound id reads as 0, and the clamp keeps a point inside the drawing area whatever the
// controller returns.
float KyvClassicEnvelope::Read(int inId)
{
    IBoundParameterController* controller = FindController(*this, inId);
    return controller != nullptr ? std::clamp(controller->GetNormalizedValue(), 0.0f, 1.0f) : 0.0f;
}

void KyvClassicEnvelope::Write(int inId, float inValue)
{
    // An unchanged value isn't sent, so a purely vertical drag doesn't keep rewriting the rate.
    if (FindController(*this, inId) == nullptr || Read(inId) == inValue)
        return;
    SetParamNormalizedValue(inId, inValue, true);
}

// Lengths are those of the GUI file's size (its last resolution), drawn at
// the render scale: at every size the handles, lines and margins keep their
// share of the view, as its texts do.
float KyvClassicEnvelope::Pixels(float inFileLength) const
{
    return inFileLength * GetRenderScale();
}

float KyvClassicEnvelope::GetHandleRadius() const
{
    // At render scale 1 a height of 100 gives 6.25, while heights below 64 stay at 4 and those
    // above 160 at 10.
    return std::clamp(static_cast<float>(getHeight()) / 16.0f, Pixels(4.0f), Pixels(10.0f));
}

float KyvClassicEnvelope::Margin() const
{
    // The handles and the line's width stay inside the view.
    return GetHandleRadius() + Pixels(3.0f);
}

float KyvClassicEnvelope::LevelY(float inLevel) const
{
    const float m = Margin();
    // Level 1 lies one margin below the top and level 0 one margin above the bottom. The range is
    // held at zero for views smaller than two margins.
    const float range = std::max(static_cast<float>(getHeight()) - 2.0f * m, 0.0f);
    return m + range * (1.0f - inLevel);
}

// Places the points from left to right, each starting where the last one ended. At render scale 1,
// a view 526 wide and 160 high has radius 10 and margin 13, so a slot is (526 - 26) / 5 = 100.
// Rate 0 then draws 100 wide, and rate 1 would draw 10 but is widened to the least width of 28.
void KyvClassicEnvelope::Layout()
{
    const float m = Margin();
    const float slot = std::max(static_cast<float>(getWidth()) - 2.0f * m, 0.0f) / kSlots;
    // Fast stages (rates near 99 take next to no time) still get a handle's
    // width and a gap, so that each handle is seen and grabbed on its own.
    const float least = 2.0f * GetHandleRadius() + Pixels(8.0f);
    float x = m;
    // The line starts at the level of the last stage, so the picture begins and ends at the same
    // height.
    mPoints[0] = {x, LevelY(Read(mLevels[3]))};
    for (int k = 0; k < kStages; ++k)
    {
        // The held part always takes one whole slot. Point 3 was set in the previous pass, so its
        // height can be reused here.
        if (k == 3)
        {
            // Held at level 3 until the key goes up.
            mKeyUp = {x + slot, mPoints[3].y};
            x = mKeyUp.x;
        }
        x += std::max(slot * SlotsForRate(Read(mRates[static_cast<std::size_t>(k)])), least);
        mPoints[static_cast<std::size_t>(k + 1)] = {x, LevelY(Read(mLevels[static_cast<std::size_t>(k)]))};
    }
}

juce::Point<float> KyvClassicEnvelope::GetPoint(int inIndex) const
{
    // The checked access throws for an index outside 0 to 4.
    return mPoints.at(static_cast<std::size_t>(inIndex));
}

juce::Point<float> KyvClassicEnvelope::GetKeyUp() const
{
    return mKeyUp;
}

int KyvClassicEnvelope::HandleAt(juce::Point<float> inPoint) const
{
    // The nearest handle within reach, so that handles close together stay apart.
    const float reach = GetHandleRadius() + Pixels(8.0f);
    int found = -1;
    float best = reach;
    // Starts at 1 because point 0 has no handle. On equal distance the later handle wins, since
    // the comparison includes equality.
    for (int k = 1; k <= kStages; ++k)
    {
        const float d = mPoints[static_cast<std::size_t>(k)].getDistanceFrom(inPoint);
        if (d <= best)
        {
            best = d;
            found = k;
        }
    }
    return found;
}

void KyvClassicEnvelope::UpdateViewFromModel(int /*inParamId*/)
{
    Layout();
    repaint();
}

void KyvClassicEnvelope::resized()
{
    SmartComponent::resized();
    Layout();
}

void KyvClassicEnvelope::mouseDown(const juce::MouseEvent& inEvent)
{
    mDragged = HandleAt(inEvent.position);
    if (mDragged < 0)
        return;
    // Both parameters of the stage are opened together, as one drag can change both; mouseUp
    // closes the same pair.
    FrameParamEdit(*this, mRates[static_cast<std::size_t>(mDragged - 1)], true);
    FrameParamEdit(*this, mLevels[static_cast<std::size_t>(mDragged - 1)], true);
}

void KyvClassicEnvelope::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (mDragged < 0)
        return;
    const float m = Margin();
    const float slot = std::max(static_cast<float>(getWidth()) - 2.0f * m, 0.0f) / kSlots;
    const float range = std::max(static_cast<float>(getHeight()) - 2.0f * m, 0.0f);
    const std::size_t k = static_cast<std::size_t>(mDragged - 1);
    // A segment's length is measured from its start: the previous point, or the key-up point for
    // the last stage, which begins after the held part.
    const float start = mDragged == kStages ? mKeyUp.x : mPoints[k].x;
    // Inverts the length used by Layout. With a slot of 100 and a start at 13, a pointer at x 68
    // is 0.55 slots away, giving a rate of (1 - 0.55) / 0.9 = 0.5. The test avoids dividing by
    // zero in a view no wider than its margins.
    if (slot > 0.0f)
        Write(mRates[k], RateForSlots((inEvent.position.x - start) / slot));
    if (range > 0.0f)
        Write(mLevels[k], std::clamp(1.0f - (inEvent.position.y - m) / range, 0.0f, 1.0f));
}

void KyvClassicEnvelope::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    if (mDragged < 0)
        return;
    FrameParamEdit(*this, mRates[static_cast<std::size_t>(mDragged - 1)], false);
    FrameParamEdit(*this, mLevels[static_cast<std::size_t>(mDragged - 1)], false);
    // Cleared last, because the two calls above still need the handle's number.
    mDragged = -1;
}

void KyvClassicEnvelope::PaintContent(juce::Graphics& ioGraphics)
{
    const ADrawable& look = GetCurrentDrawable();
    const juce::Colour line = look.GetForeground().GetColour();
    ioGraphics.setColour(look.GetBackground().GetColour());
    ioGraphics.fillRect(getLocalBounds());
    const float bottom = LevelY(0.0f);

    juce::Path path;
    path.startNewSubPath(mPoints[0]);
    for (int k = 1; k <= 3; ++k)
        path.lineTo(mPoints[static_cast<std::size_t>(k)]);
    path.lineTo(mKeyUp);
    path.lineTo(mPoints[4]);
    // The filled area is a copy of the curve closed along the floor, so the stroke drawn later
    // doesn't include the bottom edge.
    juce::Path area = path;
    area.lineTo(mPoints[4].x, bottom);
    area.lineTo(mPoints[0].x, bottom);
    area.closeSubPath();
    ioGraphics.setColour(line.withMultipliedAlpha(0.18f));
    ioGraphics.fillPath(area);

    // Where the key goes up.
    ioGraphics.setColour(line.withMultipliedAlpha(0.45f));
    ioGraphics.fillRect(juce::Rectangle<float>(std::floor(mKeyUp.x), Margin(), std::max(Pixels(2.0f), 1.0f),
                                               std::max(bottom - Margin(), 0.0f)));

    const float thickness = static_cast<float>(getHeight()) >= Pixels(120.0f) ? Pixels(4.0f) : Pixels(3.0f);
    ioGraphics.setColour(line);
    ioGraphics.strokePath(path, juce::PathStrokeType(thickness));
    const float r = GetHandleRadius();
    // Drawn last so that the handles lie over the curve and the key-up line.
    for (int k = 1; k <= kStages; ++k)
    {
        const juce::Point<float> p = mPoints[static_cast<std::size_t>(k)];
        ioGraphics.setColour(k == mDragged ? juce::Colours::white : line);
        ioGraphics.fillEllipse(p.x - r, p.y - r, 2.0f * r, 2.0f * r);
    }
}

} // namespace Vorlake::KYV
