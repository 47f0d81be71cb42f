// The values of N parameters (N >= 4) drawn with OpenGL as a closed, rounded
// star around the centre: band i at a fixed angle, its distance from the
// centre growing with its value, the inside glowing with the mean value.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class CircularBandsViewer : public DeclarativeUI::SmartComponent, public DeclarativeUI::ViewControlledWithParamList
{
public:
    struct Geometry
    {
        std::vector<juce::Point<float>> mCurve;
        std::vector<float> mOutline;
        float mLevel = 0.0f;
    };

    CircularBandsViewer(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                        const DeclarativeUI::ParametersAttributes& inRecord, std::size_t inBands);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The curve (20 points per band and the closing one), its outline strip
    // and the glow level for these values on a w x h component.
    static Geometry BuildGeometry(const std::vector<float>& inValues, float inWidth, float inHeight,
                                  float inOutlineWidth);

    void UpdateViewFromModel(int inParamId) override;
    void LayoutChildren() override;
    void RenderOpenGLContent() override;
    const std::vector<float>& GetValues() const { return mValues; }

    juce::Colour mCurveColour{0xFFFF0000u};

private:
    std::vector<float> mValues;
    bool mDirty = true;
    Geometry mGeometry;
    std::mutex mLock;
};

void RegisterCircularBandsViewerWidget();

} // namespace Vorlake::JuceVorlakeLib
