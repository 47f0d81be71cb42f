// The delay-attack-decay-sustain-release editor of an operator: four
// draggable handles over the envelope line, the running phase as a dot, and
// four display states (behind, dimmed, highlighted, editable) set by number
// through "adsrenvelope_status".
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <array>
#include <memory>

namespace Vorlake::KYV
{

class KyvDadsr : public JuceVorlakeLib::DeclarativeUI::SmartComponent,
                 public JuceVorlakeLib::DeclarativeUI::IViewControlled,
                 public JuceVorlakeLib::Envelopes::DraggablePoint::Owner
{
public:
    enum Entry
    {
        kAttack,
        kPeak,
        kDecay,
        kSustain,
        kRelease,
        kDelay,
        kCurrentPhase,
        kPhasePosition,
        kEditedPoint,
        kEntryCount
    };
    static constexpr int kHandleCount = 6;
    // The breakpoint times (seconds) of the eight equal steps of the time scale.
    static constexpr std::array<float, 9> kBreakpoints{0.0f, 0.05f, 0.15f, 0.3f, 1.5f, 3.0f, 6.0f, 15.0f, 30.0f};

    KyvDadsr(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
             const std::vector<int>& inParamIds, const std::vector<std::string>& inNames);
    ~KyvDadsr() override;
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName);

    // A normalised time (0..30 s) as a fraction of a quarter of the width, and back.
    static float TimeToFraction(float inNormalised);
    static float FractionToTime(float inFraction);

    void SetStatus(int inStatus);
    int GetStatus() const { return mStatus; }
    int GetIndex() const { return mIndex; }
    JuceVorlakeLib::Envelopes::DraggablePoint& GetHandle(int inIndex)
    {
        return *mHandles[static_cast<std::size_t>(inIndex)];
    }
    float GetDerived(int inEntry) const { return mDerived[static_cast<std::size_t>(inEntry)]; }
    int GetEntryParam(int inEntry) const { return mMap[static_cast<std::size_t>(inEntry)]; }

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    bool hitTest(int inX, int inY) override;
    void UpdateViewFromModel(int inParamId) override;
    void PointDragged(JuceVorlakeLib::Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(JuceVorlakeLib::Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointReleased(JuceVorlakeLib::Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                       const juce::MouseEvent& inEvent) override;

private:
    int EntryOf(int inParamId) const;
    float Read(int inEntry);
    void Write(int inEntry, float inValue);
    // The margin between the curve and the view's edges, where the handles'
    // dots stay whole.
    float Inset() const;
    juce::Point<float> Centre(int inHandle) const;
    void PlaceHandles(int inEntry);
    // One line point per pixel column from a to b along the curve mapping.
    void CurveTo(juce::Path& ioPath, juce::Point<float> inFrom, juce::Point<float> inTo) const;
    float Curve(float inFraction) const { return mCurve.ToValue(inFraction); }

    int mStatus = 3;
    bool mShowHandles = true;
    juce::Colour mDefaultColour{0x4C6551D0u};
    juce::Colour mHighlightColour{0x0000A8FFu};
    int mIndex = -1;
    int mReferenceHeight = 0;
    std::array<int, kEntryCount> mMap{};
    std::array<float, kEntryCount> mDerived{};
    std::array<std::unique_ptr<JuceVorlakeLib::Envelopes::DraggablePoint>, kHandleCount> mHandles;
    MappingTools::ParamMapping mCurve;
};

} // namespace Vorlake::KYV
