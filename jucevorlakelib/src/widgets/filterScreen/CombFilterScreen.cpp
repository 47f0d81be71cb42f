/*
 * Computes the power response of a comb filter from three stored values: frequency, gain and the
 * feed-forward flag. Create reads the node, builds the screen and only then applies the general
 * screen attributes. OnScreenParamChanged converts a normalized parameter, stores it and reports
 * through ioChanged whether it differs; ComputeResponse then works from the stored values alone,
 * so it depends on no controller.
 */
#include "widgets/filterScreen/CombFilterScreen.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/sliders/SliderReading.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

CombFilterScreen::CombFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                   const ParametersAttributes& inRecord, bool inWithQ)
    : FamilyFilterScreen(inName, inGenerator, {"Freq", "Freq_Cont", "Gain", "Gain_Cont", "FeedFwd"}, inRecord),
      mFrequencyMapping(0.0f, 1.0f, MappingTools::kMappingLinear, 0), mGainMapping(mFrequencyMapping), mWithQ(inWithQ)
{
    // Looked up once: later conversions use these copies and do not ask the controller for its
    // mapping again.
    mFrequencyMapping = MappingOf(kFreqCont, kFreq);
    mGainMapping = MappingOf(kGainCont, kGain);
}

CombFilterScreen::~CombFilterScreen() = default;

// Takes the first role, control before plain, that is bound and has a mapping. With neither, a
// linear 0..1 mapping passes the normalized value through.
MappingTools::ParamMapping CombFilterScreen::MappingOf(int inControlRole, int inRole)
{
    for (const int role : {inControlRole, inRole})
        if (HasRole(role))
            if (const MappingTools::ParamMapping* mapping = GetParameterController(Role(role)).GetMapping())
                return *mapping;
    return {0.0f, 1.0f, MappingTools::kMappingLinear, 0};
}

std::unique_ptr<SmartComponent> CombFilterScreen::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    // Read on the node only.
    SliderReading::Reader node(inNode, shared);
    node.mStyle = nullptr;
    const bool withQ = node.Bool("with-q", false);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto screen = std::make_unique<CombFilterScreen>(inName, &ioBuilder, record, withQ);
    screen->ReadFilterScreenAttributes(inNode, shared);
    return screen;
}

void CombFilterScreen::OnScreenParamChanged(int inParamId, bool& ioChanged)
{
    if (IsRole(kFreq, inParamId))
        ioChanged |= Store(mFrequency, mFrequencyMapping.ToValue(Normalized(kFreq)));
    else if (IsRole(kGain, inParamId))
    {
        const float v = Normalized(kGain);
        // With Q, v in 0..1 gives a gain of at most 0.99, so the feedback denominator at a peak,
        // (1 - g)^2, stays above zero: 0.0001, or +40 dB.
        if (Store(mGain, mWithQ ? 0.99f * v : mGainMapping.ToValue(v)))
        {
            if (mAdaptiveYAxis)
                mRangeDirty = true;
            ioChanged = true;
        }
    }
    else if (IsRole(kFeedFwd, inParamId))
        ioChanged |= Store(mFeedForward, Index(kFeedFwd) == 1);
}

void CombFilterScreen::ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues)
{
    // Until the comb frequency is known the delay is undefined: flat.
    if (!(mFrequency > 0.0f))
    {
        std::fill(outValues.begin(), outValues.end(), 0.0f);
        return;
    }
    const float g2 = mGain * mGain;
    for (std::size_t i = 0; i < inFrequencies.size() && i < outValues.size(); ++i)
    {
        // The cosine is 1 at multiples of the comb frequency and -1 halfway between. With g = 0.5,
        // feed-forward gives 2.25 (+3.5 dB) and 0.25 (-6 dB) there.
        const float c = 2.0f * mGain * std::cos(6.2831855f * inFrequencies[i] / mFrequency);
        outValues[i] = mFeedForward ? 10.0f * std::log10(1.0f + g2 + c) : 10.0f * std::log10(1.0f / (1.0f + g2 - c));
    }
}

void RegisterCombFilterScreen()
{
    UIBuilder::RegisterWidgetCreator(
        "filterscreen_comb", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                bool& /*ioChildren*/) { return CombFilterScreen::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
