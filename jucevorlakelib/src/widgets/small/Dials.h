// Two small dials: the live clock shows a cyclic parameter as the hand of a
// circular dial with a fading trail of its recent positions; the velocity
// viewer marks a selected MIDI velocity or range on a vertical 1..127 scale.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <deque>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class LiveClock : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kHistorySize = 16;
    static constexpr float kTwoPi = 6.2831855f;

    LiveClock(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // Puts the angle of a normalised value at the front of the history.
    void PushValue(float inNormalized);
    // Radians, newest first.
    const std::deque<float>& GetHistory() const { return mHistory; }
    // The component's table under the name "liveclock", shared by all clocks.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    std::deque<float> mHistory;
};

class VelocityViewer : public DeclarativeUI::SmartComponent
{
public:
    explicit VelocityViewer(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SetNotesHeight(float inHeight) { mNotesHeight = inHeight; }
    void SetSelectedVelocityRange(int inLow, int inHigh);
    int GetLowVelocity() const { return mLowVelocity; }
    int GetHighVelocity() const { return mHighVelocity; }
    // The y of the tick of velocity v.
    float TickY(int inVelocity) const;
    // Where the labels go: (high label top, low label top) for a range, the
    // single label's top twice for one value.
    std::pair<int, int> LabelTops() const;

    void PaintContent(juce::Graphics& ioGraphics) override;

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    float EndSpace() const;
    float LabelTextHeight(int inVelocity) const;

    int mLowVelocity = 0;
    int mHighVelocity = 0;
    float mNotesHeight = 20.0f;
};

} // namespace Vorlake::JuceVorlakeLib
