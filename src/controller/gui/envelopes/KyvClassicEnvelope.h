// The classic envelope of four rates and four levels as a picture: from
// level 4 (where a note starts and a release ends) through levels 1, 2 and 3,
// held at level 3 while the key is down, back to level 4 after the key goes
// up. A higher rate draws a shorter segment. Four handles, one at the end of
// each segment, drag the segment's level (up and down) and its rate (left
// and right; further right is slower). Bound by title: "rate1" .. "rate4",
// "level1" .. "level4". Handles keep inside the view at every size.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::KYV
{

class KyvClassicEnvelope : public JuceVorlakeLib::DeclarativeUI::SmartComponent,
                           public JuceVorlakeLib::DeclarativeUI::IViewControlled
{
public:
    static constexpr int kStages = 4;
    // The widest segment (rate 0) in parts of the drawing width: four
    // segments and one as long for the held level fill it.
    static constexpr float kSlots = 5.0f;
    static constexpr float kShortest = 0.1f;

    KyvClassicEnvelope(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles);
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName);

    // A segment's length in slots for a normalised rate, and back.
    static float SlotsForRate(float inRate) { return 1.0f - (1.0f - kShortest) * std::clamp(inRate, 0.0f, 1.0f); }
    static float RateForSlots(float inSlots) { return std::clamp((1.0f - inSlots) / (1.0f - kShortest), 0.0f, 1.0f); }

    // Where the line starts (0) and where segment 1 .. 4 ends (its handle).
    juce::Point<float> GetPoint(int inIndex) const;
    // Where the held level ends and the release begins.
    juce::Point<float> GetKeyUp() const;
    float GetHandleRadius() const;
    // The handle under a point, -1 for none.
    int HandleAt(juce::Point<float> inPoint) const;

    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

private:
    float Read(int inId);
    void Write(int inId, float inValue);
    void Layout();
    float Pixels(float inFileLength) const;
    float Margin() const;
    float LevelY(float inLevel) const;

    std::array<int, kStages> mRates{};
    std::array<int, kStages> mLevels{};
    std::array<juce::Point<float>, kStages + 1> mPoints{};
    juce::Point<float> mKeyUp;
    int mDragged = -1;
};

} // namespace Vorlake::KYV
