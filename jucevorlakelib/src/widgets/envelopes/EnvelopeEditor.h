// The five-point envelope editor ("envelopeeditor"): a start level, three
// level-and-duration breakpoints and a final level after a fixed gap, joined
// by straight segments and a last curved one; the points are dragged with a
// divisor that slows them down while Ctrl or the right button is held.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
namespace Envelopes
{
class AttributeReader;

// The press-and-drag rule the plane editors share: the nearest point within
// a squared distance is taken (ties to the lower one) and a drag moves its
// value by the mouse movement divided by the precision of the press.
struct PrecisionDrag
{
    int mPrecision = -1;
    int mFineTunePrecision = -5;
    int mInUse = -1;
    std::optional<juce::Point<float>> mPress;

    // "mouse-precision" and "mouse-precision-finetune"; 0 is refused (it
    // would divide the drag), naming the widget.
    void Read(const AttributeReader& inRead, const std::string& inWidget);
    // Index of the nearest of the points, -1 when none is within the limit.
    static int Nearest(const std::vector<juce::Point<float>>& inPoints, juce::Point<float> inAt, float inLimit);
    void Start(juce::Point<float> inAt, const juce::MouseEvent& inEvent);
    // The start value moved by the drag along one axis, clamped to 0..1.
    float Moved(float inStart, float inNow, float inPressed) const;
};

struct EnvelopeEditorAttributes
{
    int mPrecision = -1;
    int mFineTunePrecision = -5;
    bool mFifthLevelLocked = false;
    juce::Colour mLineColour{0x00000000u};
};

class EnvelopeEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::size_t kParamCount = 11;
    static constexpr float kGap = 0.2f;

    static EnvelopeEditorAttributes GetEnvelopeEditorAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                                               const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // Throws CException for fewer than 11 parameter ids.
    EnvelopeEditor(const std::string& inName, const EnvelopeEditorAttributes& inAttributes,
                   DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);

    void UpdateViewFromModel(int inParamId) override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    void ReadPoint(int inPoint);
    // Point 1 to 5 in value units (time, level) and in pixels.
    juce::Point<float> GetPointValue(int inPoint) const;
    juce::Point<int> GetPointPixel(int inPoint) const;
    juce::Point<float> PixelToValue(juce::Point<int> inAt) const;
    int GetSelectedPoint() const { return mSelected; }
    int GetPointSize() const { return mPointSize; }

private:
    float Read(std::size_t inPosition, float inCurrent);
    void Write(std::size_t inPosition, float inValue);
    // The parameter positions a point edits: duration (-1 for point 1) and level.
    static std::array<int, 2> Positions(int inPoint);
    void FrameEdit(bool inBegin);
    void UpdateTimes();

    std::vector<int> mParamIds;
    EnvelopeEditorAttributes mAttributes;
    PrecisionDrag mDrag;
    std::array<float, 5> mDurations{}; // [1..4] used
    std::array<float, 5> mLevels{};
    int mSelector = 0;
    std::array<float, 5> mTimes{};
    float mStartDuration = 0.0f;
    float mStartLevel = 0.0f;
    int mSelected = -1;
    int mPointSize = 0;
};
} // namespace Envelopes
} // namespace Vorlake::JuceVorlakeLib
