/*
 * Turns a text into a parameter's value by trying three readings in a fixed order: data block,
 * value name, then normalised number. The first that fits ends the call, and a text that fits none
 * leaves the parameter as it was.
 */
#include "DeclarativeUI/Builder/ParamText.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/ViewControlled.h"

#include "basictools/Log.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

void SetParamValueFromText(IViewControlled& ioView, int inParamId, const std::string& inText, bool inNotify)
{
    IBoundParameterController& controller = ioView.GetParameterController(inParamId);
    if (auto* data = dynamic_cast<IDataParameterController*>(&controller); data != nullptr && data->GetDataSize() > 0)
    {
        // One byte stays free for the closing zero. With a block of 4, "abé" (4 bytes) has room
        // for 3; the cut would split the "é", so 2 bytes, "ab", are kept.
        const std::size_t room = data->GetDataSize() - 1;
        std::size_t length = inText.size();
        if (length > room)
        {
            CLog::Write("gui", kLogWarning, "Text of ", inText.size(), " bytes cut to ", room, " for parameter ",
                        controller.GetName());
            length = room;
            // Never half a UTF-8 character.
            while (length > 0 && (static_cast<unsigned char>(inText[length]) & 0xC0u) == 0x80u)
                --length;
        }
        std::vector<std::uint8_t> bytes(inText.begin(), inText.begin() + static_cast<std::ptrdiff_t>(length));
        bytes.push_back(0);
        data->SetData(bytes.data(), bytes.size(), inNotify);
        return;
    }
    // Names come before numbers, so an item called "1" is chosen by its name.
    const std::vector<std::string> names = controller.GetDiscreteValueNames();
    if (const auto it = std::find(names.begin(), names.end(), inText); it != names.end())
    {
        ioView.SetParamDiscreteIndex(inParamId, static_cast<int>(it - names.begin()), inNotify);
        return;
    }
    float value = 0.0f;
    const char* first = inText.data();
    const char* last = first + inText.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be a number: "0.5" passes, "0.5 dB" does not.
    if (first == last || error != std::errc() || end != last)
    {
        CLog::Write("gui", kLogWarning, "Text \"", inText, "\" is no value of parameter ", controller.GetName());
        return;
    }
    controller.SetNormalizedValue(std::clamp(value, 0.0f, 1.0f), inNotify);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
