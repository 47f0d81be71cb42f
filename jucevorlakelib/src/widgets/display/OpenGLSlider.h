// The classic slider with a knob face drawn by OpenGL instead of an image
// strip: a dark ring with a lighter gap, a value band in the disc colour
// (from the minimum angle, or from the centre when bipolar), end dots and a
// pointer wedge. While MIDI learn shows its overlay the colours are pulled
// halfway toward it and a black frame surrounds the knob.
#pragma once

#include "widgets/Slider.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class OpenGLSlider : public Slider
{
public:
    // What one frame draws, copied on the message thread. The frame is drawn on
    // the OpenGL thread while the message thread writes the parameter value and
    // the MIDI-learn state; read there directly they would be a data race (a
    // torn or undefined value drawn, the controller's state read mid-change),
    // so the frame reads only the atomic copies below.
    struct Face
    {
        float mValue = 0.0f;
        juce::uint32 mOverlay = 0x00FFFFFFu;
        bool mFrame = false;
    };

    OpenGLSlider(const std::string& inName, const SSliderAttribute& inAttributes,
                 DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                 juce::Colour inDiscColour, bool inBipolar);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateViewFromModel(int inParamId) override;
    void PrepareForPaint() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;

    // Draws a face into a W x H projection (y upward); the OpenGL context is current.
    static void DrawFace(const Face& inFace, float inWidth, float inHeight, juce::Colour inDisc, bool inBipolar);
    Face GetFace() const;
    juce::Colour GetDiscColour() const { return mDiscColour; }
    bool IsBipolar() const { return mBipolar; }

private:
    void TakeFace();

    juce::Colour mDiscColour;
    bool mBipolar;
    std::atomic<float> mValue{0.0f};
    std::atomic<juce::uint32> mOverlay{0x00FFFFFFu};
    std::atomic<bool> mFrame{false};
    std::atomic<int> mWidth{0};
    std::atomic<int> mHeight{0};
};

void RegisterOpenGLSliderWidget();

} // namespace Vorlake::JuceVorlakeLib
