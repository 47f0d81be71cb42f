// The screen of the lo-fi (rate reduction) effect: the spectra of its input
// and output, a marker at the Nyquist frequency of the reduced rate and the
// curves of its pre- and post-filters placed in octaves round that
// frequency. Horizontal drags edit the rate, vertical drags the jitter.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "graphics/ComponentFX.h"
#include "widgets/filterScreen/IFilterScreen.h"
#include "widgets/spectrum/Spectrum.h"

namespace Vorlake::JuceVorlakeLib
{
class LoFiFilterScreen : public Spectrum, public DeclarativeUI::ISmartComponentListener
{
public:
    enum Role
    {
        kFreq,
        kFreqCont,
        kJitter,
        kPreOn,
        kPreFreq,
        kPostOn,
        kPostFreq,
        kRoleCount
    };
    static const std::vector<std::string>& RoleNames();

    LoFiFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const std::vector<int>& inStreamIds, const std::vector<int>& inParamIds);
    ~LoFiFilterScreen() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, std::size_t inStreamCount) override;

    void UpdateViewFromModel(int inParamId) override;
    void LayoutChildren() override;
    void RenderOpenGLContent() override;
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    // The filter curve of a corner offset in octaves from the Nyquist
    // frequency: one point per spectrum point edge, y from the bottom edge.
    GLDraw::Polyline FilterCurve(float inOctaves) const;

    float GetNyquist() const { return mNyquist; }
    int GetDisplayMode() const { return mMode; }
    bool IsPreFilterOn() const { return mPreOn; }
    float GetPreOffset() const { return mPreOffset; }

private:
    juce::Colour Current(const StateColour& inColour) const;

    std::vector<int> mParamIds;
    bool mAxisReady = false;
    int mMode = 0;
    float mNyquist = 22050.0f;
    bool mPreOn = false;
    float mPreOffset = 0.0f;
    bool mPostOn = false;
    float mPostOffset = 0.0f;
    StateColour mNyquistColour;
    float mNyquistThickness = 1.5f;
    std::vector<float> mPreStrip;
    std::vector<float> mPostStrip;
    std::vector<float> mPostFill;
    StateColour mCurveColour;
    float mCurveThickness = 2.0f;
    bool mRebuildPre = false;
    bool mRebuildPost = false;
    juce::uint32 mIdleTime = 0;
    bool mIdlePending = false;
    ScreenDrag mDrag;
};
} // namespace Vorlake::JuceVorlakeLib
