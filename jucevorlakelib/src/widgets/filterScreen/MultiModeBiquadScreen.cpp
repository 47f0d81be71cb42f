/*
 * Computes the curve of a selectable filter, in decibels or, for the all-pass family, as a phase
 * in radians. The filter is held as one mode index plus a family and a slope, and SetModeIndex
 * derives the latter two from the index. The index comes from the type parameter or, on slot-only
 * screens, from the "SetMode" slot; family and slope can also be set by parameters of their own.
 * ComputeResponse reads these fields, and a change to them must be reported as a dirty curve or
 * through ioChanged. The widget names of this screen and the lo-fi screen are registered at the
 * end.
 */
#include "widgets/filterScreen/MultiModeBiquadScreen.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/filterScreen/LoFiFilterScreen.h"

#include "basictools/Exception.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// SetModeIndex works out family and slope from these numbers, so the groups of three must stay
// together and in this order.
const std::map<std::string, int>& MultiModeBiquadScreen::ModeNames()
{
    static const std::map<std::string, int> kModes = {
        {"eLP6", 0},      {"eLP12", 1},     {"eLP24", 2},       {"eLP36", 3},       {"eHP6", 4},       {"eHP12", 5},
        {"eHP24", 6},     {"eHP36", 7},     {"eBP12", 8},       {"eBP24", 9},       {"eBP36", 10},     {"eNotch12", 11},
        {"eNotch24", 12}, {"eNotch36", 13}, {"eAllPass12", 14}, {"eAllPass24", 15}, {"eAllPass36", 16}};
    return kModes;
}

MultiModeBiquadScreen::MultiModeBiquadScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                             const ParametersAttributes& inRecord, bool inWithQ, bool inSlotModeOnly)
    : IFilterScreen(inName, inGenerator, {"Type", "Family", "Slope"}, inRecord), mWithQ(inWithQ),
      mSlotModeOnly(inSlotModeOnly)
{
    RegisterSlot<void(const std::string&)>("SetMode", [this](const std::string& inName) {
        // On other screens the type parameter decides the mode, so the slot does nothing there.
        if (!mSlotModeOnly)
            return;
        SetModeByName(inName);
        // No parameter change accompanies the slot call, so the curve has to be marked here.
        mCurveDirty = true;
    });
}

std::unique_ptr<SmartComponent> MultiModeBiquadScreen::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const bool withQ = XMLUtils::GetBoolAttributeOrConstant("with-q", &inNode, nullptr, false, shared.mDoubleConstants);
    const bool slotOnly =
        XMLUtils::GetBoolAttributeOrConstant("slotModeOnly", &inNode, nullptr, false, shared.mDoubleConstants);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto screen = std::make_unique<MultiModeBiquadScreen>(inName, &ioBuilder, record, withQ, slotOnly);
    // The attribute sets the starting mode whether or not the screen is slot-only. Without it the
    // mode stays 1, "eLP12"; an unknown name throws and no screen is created.
    if (const XmlAttribute* mode = inNode.first_attribute("mode"))
        screen->SetModeByName(mode->value());
    screen->ReadFilterScreenAttributes(inNode, shared);
    return screen;
}

void MultiModeBiquadScreen::SetModeByName(const std::string& inName)
{
    const auto found = ModeNames().find(inName);
    if (found == ModeNames().end())
        throw CException("Unknown filter mode " + inName,
                         "jucevorlakelib/src/widgets/filterScreen/MultiModeBiquadScreen", 50);
    SetModeIndex(found->second);
}

// Returns whether the mode changed, which lets the caller skip a redraw for a repeated value.
bool MultiModeBiquadScreen::SetModeIndex(int inIndex)
{
    if (inIndex == mMode)
        return false;
    mMode = inIndex;
    if (mAdaptiveYAxis)
        mRangeDirty = true;
    // Mode 7, "eHP36", gives k = 7 - 5 + 3 = 5, so family 1 and slope 2; mode 14, "eAllPass12",
    // gives k = 12, so family 4 and slope 0. The one-pole modes 0 and 4 fit no group: they get
    // family 3 and leave the slope alone, which is why ComputeResponse tests mMode before mFamily.
    if (inIndex >= 1 && inIndex <= 16 && inIndex != 4)
    {
        // Three modes per family from 1 (low-pass 12, 24, 36), the high-pass
        // family after its one-pole mode.
        const int k = inIndex < 4 ? inIndex - 1 : inIndex - 5 + 3;
        mFamily = k / 3;
        mSlope = k % 3;
    }
    else
        mFamily = 3;
    return true;
}

void MultiModeBiquadScreen::OnScreenParamChanged(int inParamId, bool& ioChanged)
{
    // The type, family and slope entries may be absent, so the count is checked before each Role
    // lookup.
    const auto size = GetEntries().size();
    if (size > kType && inParamId == Role(kType))
    {
        // ioChanged is only ever raised here, never cleared, so a change that the caller has
        // already noted survives.
        if (!mSlotModeOnly && SetModeIndex(GetParameterController(inParamId).GetDiscreteIndex()))
            ioChanged = true;
        return;
    }
    // Family and slope are written directly and mMode keeps its value.
    for (auto [role, field] :
         {std::pair{static_cast<int>(kFamily), &mFamily}, std::pair{static_cast<int>(kSlope), &mSlope}})
        if (size > static_cast<std::size_t>(role) && inParamId == Role(role))
        {
            const int index = GetParameterController(inParamId).GetDiscreteIndex();
            if (index != *field)
            {
                *field = index;
                if (mAdaptiveYAxis)
                    mRangeDirty = true;
                ioChanged = true;
            }
        }
}

// outValues must already hold at least as many elements as inFrequencies, since it is written by
// index.
void MultiModeBiquadScreen::ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues)
{
    mPhaseMode = mFamily == 4;
    // The resonance is normalised by its own mapping and spread over the Q range of 0.5 to 15.
    // Only screens with "with-q" use the raw resonance as Q, and not for all-pass.
    const float mappedQ = mQMapping.ToValue(mResonanceMapping.ToNormalized(mResonance));
    const float q = mFamily == 4 || !mWithQ ? mappedQ : mResonance;
    // The ratios below are squared magnitudes, so one section needs a factor of 10 for decibels.
    // Each further slope step adds an identical section: 20 for two, 30 for three.
    const float k = mSlope == 0 ? 10.0f : mSlope == 1 ? 20.0f : 30.0f;
    for (std::size_t i = 0; i < inFrequencies.size(); ++i)
    {
        const float x = inFrequencies[i] / mCutoff;
        const float x2 = x * x;
        float value = 0.0f;
        // One-pole power response; at the cutoff x2 is 1 and both types give 10 * log10(0.5),
        // about -3 dB.
        if (mMode == 0 || mMode == 4)
            value = 10.0f * std::log10((mMode == 0 ? 1.0f : x2) / (x2 + 1.0f));
        else if (mFamily == 4)
        {
            // The phase of one section is -2 atan(h / g). m and l are the real and imaginary parts
            // of (g + jh) squared, and the last branch uses those of its cube, so two and three
            // sections need no sum of angles. Taking atan of a ratio keeps the result between -pi
            // and pi, so the curve wraps.
            const float h = x / q;
            const float g = 1.0f - x2;
            const float m = g * g - h * h;
            const float l = 2.0f * g * h;
            if (mSlope == 0)
                value = -2.0f * std::atan(h / g);
            else if (mSlope == 1)
                value = -2.0f * std::atan(l / m);
            else
                value = -2.0f * std::atan((m * h + l * g) / (m * g - l * h));
        }
        else
        {
            // Squared magnitude of the section's denominator. At the cutoff it is 1 / q^2, so a
            // low-pass with q = 2 and slope 0 peaks at 10 * log10(4), about 6 dB.
            const float d = (1.0f - x2) * (1.0f - x2) + x2 / (q * q);
            switch (mFamily)
            {
                case 1:
                    value = k * std::log10(x2 * x2 / d);
                    break;
                // At the cutoff this ratio equals q, so the band-pass peak rises with the
                // resonance.
                case 2:
                    value = k * std::log10(x2 / (q * d));
                    break;
                case 3:
                    value = k * std::log10((x2 - 1.0f) * (x2 - 1.0f) / d);
                    break;
                default:
                    value = k * std::log10(1.0f / d);
                    break;
            }
        }
        outValues[i] = value;
    }
}

void RegisterFilterScreenWidgets()
{
    // Adapts a Create function with three arguments to the four that the registry passes; the
    // children flag is left untouched.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("filterscreen_multimode", creator(&MultiModeBiquadScreen::Create));
    UIBuilder::RegisterWidgetCreator("filterscreen_lofi", creator(&LoFiFilterScreen::Create));
}

} // namespace Vorlake::JuceVorlakeLib
