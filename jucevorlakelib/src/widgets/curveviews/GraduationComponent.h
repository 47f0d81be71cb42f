// A ruler for a value range ("graduation"): main ticks at regular value steps
// with their values as labels, optional sub-ticks between them, spaced along
// the widget by a value mapping given in the XML or borrowed from a
// parameter, so that a scale beside a slider follows the slider's curve.
// Ticks too close together give way; the two ends are always labelled.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class GraduationComponent : public DeclarativeUI::SmartComponent
{
public:
    enum class Style
    {
        kBottomToTop,
        kTopToBottom,
        kLeftToRight,
        kRightToLeft
    };
    struct Tick
    {
        float mPosition = 0.0f;
        float mValue = 0.0f; // already multiplied by the factor
    };

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The generator creates the binding of a "param" whose mapping is borrowed.
    GraduationComponent(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator);

    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    void RebuildGraduations();

    const std::vector<Tick>& GetTicks() const { return mTicks; }
    const std::vector<float>& GetSubTicks() const { return mSubTicks; }
    const MappingTools::ParamMapping& GetMapping() const { return mMapping; }
    Style GetStyle() const { return mStyle; }
    juce::Colour GetGraduationColour() const { return mColour; }
    std::string LabelOf(float inValue) const;

private:
    bool IsVertical() const { return mStyle == Style::kBottomToTop || mStyle == Style::kTopToBottom; }
    bool GrowsWithValue() const { return mStyle == Style::kTopToBottom || mStyle == Style::kLeftToRight; }
    void DrawTick(juce::Graphics& g, float inPosition, float inValue, bool inMain, const juce::Font& inFont,
                  juce::Colour inTextColour, int inJustification);

    DeclarativeUI::IViewControllerGenerator* mGenerator;
    int mPadding = 0;
    MappingTools::ParamMapping mMapping;
    float mStep = 0.1f;
    float mSubStep = 0.0f;
    bool mHasSubStep = false;
    Style mStyle = Style::kBottomToTop;
    float mFactor = 1.0f;
    int mMinDistance = 15;
    int mSubMinDistance = 5;
    bool mDrawText = true;
    float mLineWidth = 8.0f;
    float mSubLineWidth = 6.0f;
    float mLineDistance = 4.0f;
    juce::Colour mColour;
    bool mHasColour = false;
    std::vector<Tick> mTicks;
    std::vector<float> mSubTicks;
};

} // namespace Vorlake::JuceVorlakeLib
