// Two small editors: the touch ribbon ("ribbon"), a strip bound to one
// parameter that rests at 0.5 and moves by half the finger's travel, and the
// modulation curve ("modulation-curve"), a quadratic shape of three handles
// over four parameters.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
// Used here by reference alone, so the declaration is enough and the builder's header stays out.
class UIBuilder;
}

// Drawing and timing depend on three flags: mPressed lasts from press to release, mDragging from
// the first move to release, and mReleased from release to the next model update.
class Ribbon : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    Ribbon(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    ~Ribbon() override;
    // Throws when the image attribute is missing or names an image that can't be loaded.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;
    // The one-second rest check (the timer calls it; tests step it).
    void RestCheck();

    bool IsShown() const { return mShown; }
    int GetTouchX() const { return mTouchX; }
    // The cursor's left edge as it is drawn now.
    int CursorLeft();

private:
    void timerCallback() override;
    float Value();

    // Set by a press or a model update and cleared by RestCheck.
    bool mShown = false;
    // Pixel where the finger landed, snapped at the edges, or -1 before the first press and after
    // a rest check has hidden the cursor.
    int mTouchX = -1;
    // Left edge of the image during a drag; CursorLeft reads it just while mDragging is set.
    int mDragCursorX = -1;
    int mParamId;
    bool mDragging = false;
    bool mPressed = false;
    bool mReleased = false;
};

// The defaults have zero alpha, so a colour left at its default paints nothing.
struct ModulationCurveAttributes
{
    juce::Colour mLineColour{0x00000000u};
    juce::Colour mArrowColour{0x00000000u};
    juce::Colour mBackgroundColour{0x00000000u};
};

class ModulationCurve : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Values shown run from kXMin to kXMin + kXSpan and from kYMin to kYMax. The excess over 0..1
    // leaves room for handles and arrow heads at the ends. kYSpan must stay kYMax - kYMin, because
    // both mapping directions divide or multiply by it.
    static constexpr float kXMin = -0.055f;
    static constexpr float kXSpan = 1.0999999f;
    static constexpr float kYMin = -0.1f;
    static constexpr float kYMax = 1.1f;
    static constexpr float kYSpan = 1.2f;

    ModulationCurve(const std::string& inName, const ModulationCurveAttributes& inAttributes,
                    DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    static ModulationCurveAttributes GetModulationCurveAttribute(const XmlNode& inNode,
                                                                 DeclarativeUI::UIBuilder& ioBuilder);

    // Copies the parameters of handle 1, 2 or 3 into mValues without repainting; the caller does
    // that.
    void RefreshHandle(int inHandle);
    int XToPixel(float inX) const;
    int YToPixel(float inY) const;
    // 1 to 3 while a handle is held, -1 otherwise.
    int GetSelectedHandle() const { return mSelected; }
    // Start level, middle X, middle Y, end level.
    float GetValue(int inIndex) const { return mValues[static_cast<std::size_t>(inIndex)]; }

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    bool TakesMouse() const;
    float Read(int inIndex);
    void Write(int inIndex, float inValue);
    juce::Point<float> ToValue(const juce::MouseEvent& inEvent) const;
    void MoveHandle(float inX, float inY);
    void FrameEdit(bool inBegin);

    // Brought to exactly four entries by the constructor: missing ids become -1 and surplus ones
    // are dropped, so indexes 0 to 3 are valid.
    std::vector<int> mParamIds;
    ModulationCurveAttributes mAttributes;
    // Copy of the parameters that painting and hit testing read; it has to be refreshed after each
    // write.
    float mValues[4] = {};
    int mSelected = -1;
    // Pointer position at the press, in value units. mOrigin is the handle's position at that
    // moment, and a drag adds the travel since mPress to it.
    juce::Point<float> mPress;
    juce::Point<float> mOrigin;
};

} // namespace Vorlake::JuceVorlakeLib
