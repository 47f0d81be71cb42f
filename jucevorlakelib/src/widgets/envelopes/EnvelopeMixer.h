// The envelope mixer ("envelopemixer"): five (X, Y) points joined in order on
// a mixing plane shown as a diamond, each drawn as an image; dragging a point
// can also write the four bilinear weights of the corners. Four segments can
// be highlighted through slots.
#pragma once

#include "widgets/envelopes/EnvelopeEditor.h"

namespace Vorlake::JuceVorlakeLib::Envelopes
{
struct EnvelopeMixerAttributes
{
    std::vector<std::string> mImages; // empty, or ten names
    int mPrecision = -1;
    int mFineTunePrecision = -5;
    bool mComputeWeights = false;
    juce::Colour mLineColour{0x00000000u};
    juce::Colour mHighlightColour{0x00000000u};
};

class EnvelopeMixer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kHitLimit = 0.013f;

    static EnvelopeMixerAttributes GetEnvelopeMixerAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                                             const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // Throws CException for an unbound point parameter, and for fewer than 14
    // ids when the weights are computed.
    EnvelopeMixer(const std::string& inName, const EnvelopeMixerAttributes& inAttributes,
                  DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    void ReadPoint(int inPoint);
    juce::Point<float> GetPoint(int inPoint) const { return mPoints[static_cast<std::size_t>(inPoint - 1)]; }
    juce::Point<int> ModelToPixel(juce::Point<float> inModel) const;
    juce::Point<float> PixelToModel(juce::Point<int> inAt) const;
    int GetSelectedPoint() const { return mSelected; }
    // The segment (1 to 4) drawn in the highlight colour, 0 for none.
    int GetHighlightedSegment() const;
    juce::Point<float> GetImageRatios() const { return mImageRatios; }

private:
    void WritePoint(int inPoint, float inX, float inY);
    void FrameEdit(bool inBegin);

    std::vector<int> mParamIds;
    EnvelopeMixerAttributes mAttributes;
    PrecisionDrag mDrag;
    std::array<juce::Point<float>, 5> mPoints{};
    juce::Point<float> mStart;
    int mSelected = -1;
    std::array<bool, 4> mHighlights{};
    juce::Point<float> mImageRatios;
};
} // namespace Vorlake::JuceVorlakeLib::Envelopes
