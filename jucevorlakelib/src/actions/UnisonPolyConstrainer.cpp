/*
 * Limits a polyphony parameter according to the unison voice count. Create reads the attributes
 * and builds the object, and the constructor prepares two lookup lists: the sorted polyphony
 * values and the unison counts parsed from the parameter's value names. UpdateViewFromModel then
 * turns a parameter change into cached state and hands over to Evaluate, which lowers the
 * polyphony through WritePolyphonyIndex and signals which choices are disabled. The remembered
 * polyphony differs from the current one after such a lowering, and that difference is what
 * triggers the restore.
 */
#include "actions/UnisonPolyConstrainer.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

std::unique_ptr<UnisonPolyConstrainer> UnisonPolyConstrainer::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                     SShared& ioShared,
                                                                     IViewControllerGenerator* inGenerator)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, ioShared);
    const bool invert =
        XMLUtils::GetBoolAttributeOrConstant("invert-poly-mode", &inNode, nullptr, false, ioShared.mDoubleConstants);
    std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8, 16, 32};
    if (const XmlAttribute* voices = XMLUtils::GetAttribute("poly-voices", &inNode, nullptr))
    {
        // The attribute replaces the default list instead of extending it. atoi reads an item that
        // does not start with a number as 0.
        values.clear();
        const std::string text(XmlValue(voices));
        std::size_t begin = 0;
        while (true)
        {
            // On the last item comma is npos, so the computed length runs past the end and substr
            // cuts it to the rest of the text.
            const std::size_t comma = text.find(',', begin);
            values.push_back(std::atoi(text.substr(begin, comma - begin).c_str()));
            if (comma == std::string::npos)
                break;
            begin = comma + 1;
        }
    }
    // Until SetBusyQuery is called on the result, IsBusy returns false and changes are acted on at
    // once.
    return std::make_unique<UnisonPolyConstrainer>(inTitle, inGenerator, record.mParamIds, std::move(values), invert);
}

UnisonPolyConstrainer::UnisonPolyConstrainer(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                             const std::vector<int>& inParamIds, std::vector<int> inPolyValues,
                                             bool inInvertPolyMode)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr),
      mInvertPolyMode(inInvertPolyMode), mParamIds(inParamIds), mPolyValues(std::move(inPolyValues))
{
    RegisterSignal<void(int, int)>("DisableItem", &mDisableItem);
    // Evaluate depends on ascending order: it takes back() as the largest value and compares
    // neighbours to find the limit.
    std::sort(mPolyValues.begin(), mPolyValues.end());
    if (mParamIds.size() < 4)
        KYV_THROW("[UnisonPolyConstrainer] ", inTitle,
                  " needs the poly mode, unison voices, polyphony and unison switch parameters.");
    IBoundParameterController& unison = GetParameterController(mParamIds[1]);
    const int count = unison.GetDiscreteValueCount();
    if (count <= 0)
        KYV_THROW("[UnisonPolyConstrainer] Unison voices parameter must be discrete.");
    const std::vector<std::string> names = unison.GetDiscreteValueNames();
    // The parameter's discrete index is used directly as an index into mUnisonValues, so both must
    // have the same length.
    if (static_cast<int>(names.size()) != count)
        KYV_THROW("[UnisonPolyConstrainer] Unison voices list must have as many elements as unison voices parameters "
                  "discrete values.");
    for (const std::string& name : names)
    {
        char* end = nullptr;
        const long value = std::strtol(name.c_str(), &end, 10);
        // The whole name must be a number: "4" passes, while "4 voices" leaves end on the space
        // and throws.
        if (name.empty() || end == nullptr || *end != '\0')
            KYV_THROW("[UnisonPolyConstrainer] Error converting unison voices parameter list to number, ensure "
                      "strings can be cast to integers.");
        mUnisonValues.push_back(static_cast<int>(value));
    }
}

// Takes a position in the sorted list, not a voice count. With ten entries index 7 is written as 7
// / 9, about 0.78; a single entry maps to 0, which avoids dividing by zero.
void UnisonPolyConstrainer::WritePolyphonyIndex(int inIndex)
{
    const auto count = static_cast<int>(mPolyValues.size());
    const float value = count <= 1 ? 0.0f : static_cast<float>(inIndex) / static_cast<float>(count - 1);
    SetParamNormalizedValue(mParamIds[2], value, false);
}

void UnisonPolyConstrainer::UpdateViewFromModel(int inParamId)
{
    if (mPolyValues.empty())
        return;
    if (inParamId == mParamIds[0])
    {
        const float value = GetParameterController(mParamIds[0]).GetNormalizedValue();
        mPolyOn = mInvertPolyMode ? value < 0.5f : value > 0.0f;
        Evaluate(false);
        return;
    }
    if (inParamId == mParamIds[2])
    {
        const int index = GetParameterController(mParamIds[2]).GetDiscreteIndex();
        // A reported polyphony becomes both the current and the remembered value, so there is
        // nothing to restore until Evaluate lowers it again.
        mCurrentPolyphony = mRememberedPolyphony =
            mPolyValues[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(mPolyValues.size()) - 1))];
        mPolyphonyNotReported = false;
        Evaluate(false);
        return;
    }
    if (inParamId == mParamIds[1] || inParamId == mParamIds[3])
    {
        const bool busy = IsBusy();
        if (inParamId == mParamIds[1])
        {
            const int index = GetParameterController(mParamIds[1]).GetDiscreteIndex();
            mUnisonVoices = mUnisonValues[static_cast<std::size_t>(
                std::clamp(index, 0, static_cast<int>(mUnisonValues.size()) - 1))];
            mUnisonActive = mUnisonVoices != 1;
        }
        else
            mUnisonActive = GetParameterController(mParamIds[3]).GetNormalizedValue() > 0.5f;
        // Restores the polyphony held before a lowering. It waits until the polyphony parameter
        // has reported once, because before that both values are just the initial 1.
        if (!mUnisonActive && !busy && !mPolyphonyNotReported && mCurrentPolyphony != mRememberedPolyphony)
        {
            mCurrentPolyphony = mRememberedPolyphony;
            const auto count = static_cast<int>(mPolyValues.size());
            // The loop leaves out the last entry, since index already points there when no earlier
            // one matches.
            int index = count - 1;
            for (int i = 0; i < count - 1; ++i)
                if (mPolyValues[static_cast<std::size_t>(i)] == mRememberedPolyphony)
                {
                    index = i;
                    break;
                }
            WritePolyphonyIndex(index);
        }
        // Outside a preset load a unison change is evaluated even with the poly mode off, so the
        // disabled items follow it. During a load Evaluate(false) returns early and writes
        // nothing.
        Evaluate(!busy);
        return;
    }
    Evaluate(false);
}

void UnisonPolyConstrainer::Evaluate(bool inForce)
{
    const bool busy = IsBusy();
    if (!((!busy && mPolyOn) || inForce))
        return;
    const auto count = static_cast<int>(mPolyValues.size());
    // A unison count of 0 or less would divide by zero: it allows everything.
    int max = mUnisonVoices > 0 ? mPolyValues.back() / mUnisonVoices : mPolyValues.back();
    int limit = count - 1;
    for (int i = 0; i < count - 1; ++i)
        if (mPolyValues[static_cast<std::size_t>(i)] <= max && max < mPolyValues[static_cast<std::size_t>(i + 1)])
        {
            // With the default list and 3 unison voices, 32 / 3 gives 10, between 8 and 16: limit
            // becomes 7 and max drops to 8, a value the list holds.
            limit = i;
            max = mPolyValues[static_cast<std::size_t>(i)];
            break;
        }
    if (mUnisonActive && mCurrentPolyphony > max)
    {
        mRememberedPolyphony = mCurrentPolyphony;
        mCurrentPolyphony = max;
        WritePolyphonyIndex(limit);
    }
    // Sends 0 as well as 1, so items disabled by an earlier run are enabled again.
    for (int j = 0; j < count; ++j)
        mDisableItem(j, mUnisonActive && j > limit ? 1 : 0);
}

} // namespace Vorlake::JuceVorlakeLib
