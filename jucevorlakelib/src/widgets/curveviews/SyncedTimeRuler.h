// Time rulers that count in musical time ("syncedtimeruler"): bars, beats and
// subdivisions at a resolution in ticks per bar, thinned out by level so that
// labels never crowd; zoom, scroll and mouse handling are the time ruler's.
// Three kinds: a fixed resolution, a ruler that a parameter switches between
// musical time and seconds, and one whose resolution a parameter selects.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/display/TimeRuler.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class SyncedTimeRuler : public TimeRuler
{
public:
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The fewest ticks per bar a ruler is built with (one per beat).
    static constexpr int kMinResolution = 4;
    // Whether ticks per bar is one of 4, 6, 8, 12, 16, 24 and 32, the counts
    // that have labels.
    static bool IsSupportedResolution(int inResolution);
    // "1", "1.2", "1.2.2" ...; empty where the resolution labels nothing.
    static std::string LabelForTick(int inTick, int inResolution);

    SyncedTimeRuler(const std::string& inName, float inLength, int inRulerHeight, float inDefaultZoom,
                    int inResolution);

    std::string LabelForTick(int inTick) const { return LabelForTick(inTick, mResolution); }
    void ComputeLabelLevels();
    void ComputeLevels();

    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    int GetResolution() const { return mResolution; }
    const std::array<bool, 5>& GetLabelLevels() const { return mLabelLevels; }
    const std::array<bool, 5>& GetLineLevels() const { return mLineLevels; }

    int mLengthAttribute = 0;

protected:
    void PaintSynced(juce::Graphics& ioGraphics);

    int mResolution;
    std::array<bool, 5> mLabelLevels{};
    std::array<bool, 5> mLineLevels{};
};

// Shows musical time while its first parameter is not at index 0, seconds
// otherwise.
class SyncableTimeRuler : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    SyncableTimeRuler(const std::string& inName, float inLength, int inRulerHeight, float inDefaultZoom,
                      int inResolution, DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const std::vector<int>& inParamIds);
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    bool IsSynced() const { return mSynced; }

private:
    std::vector<int> mParamIds;
    bool mSynced = false;
};

// Its discrete parameter selects the resolution (32, 24, 16, 12, 8, 6, 4);
// the length is given in thirty-seconds.
class SyncedTimeRulerControlled : public SyncedTimeRuler, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::array<int, 7> kResolutions{32, 24, 16, 12, 8, 6, 4};

    SyncedTimeRulerControlled(const std::string& inName, int inLength, int inRulerHeight, float inDefaultZoom,
                              DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    void UpdateViewFromModel(int inParamId) override;
};

} // namespace Vorlake::JuceVorlakeLib
