/*
 * Builds a small JSON text that pairs the new class id with the id it replaces, and writes it to
 * the stream a host passes in. The constructor only stores the two ids; the text is made afresh on
 * each request.
 */
#include "VST3/PluginCompatibility.h"

#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

PluginCompatibility::PluginCompatibility(const Steinberg::FUID& inNewClassId, const Steinberg::FUID& inOldClassId)
    : mNewClassId(inNewClassId), mOldClassId(inOldClassId)
{
}

std::string PluginCompatibility::MakeCompatibilityJSON(const Steinberg::FUID& inNewClassId,
                                                       const Steinberg::FUID& inOldClassId)
{
    std::string text;
    // The new id comes first and the old one inside a list; swapping them would announce the
    // replacement backwards.
    for (const std::string& piece : {std::string("["), std::string("{"), std::string("\"New\": \""),
                                     inNewClassId.toString(), std::string("\","), std::string("\"Old\": [\""),
                                     inOldClassId.toString(), std::string("\"],"), std::string("},"), std::string("]")})
        text += piece;
    return text;
}

Steinberg::tresult PLUGIN_API PluginCompatibility::getCompatibilityJSON(Steinberg::IBStream* inStream)
{
    try
    {
        if (inStream == nullptr)
        {
            CLog::Write("parameters", kLogError, "[VST2 -> VST3] Failed to open the stream");
            return Steinberg::kResultFalse;
        }
        std::string text = MakeCompatibilityJSON(mNewClassId, mOldClassId);
        // The length is the string's size, so the terminating null is not written.
        const Steinberg::tresult result =
            inStream->write(text.data(), static_cast<Steinberg::int32>(text.size()), nullptr);
        if (result != Steinberg::kResultOk)
            CLog::Write("parameters", kLogError, "[VST2 -> VST3] Failed to write into the stream");
        return result;
    }
    catch (...)
    {
        // An exception, such as a failed allocation while the text is built, must not cross the
        // interface into the host.
        return Steinberg::kResultFalse;
    }
}

} // namespace Vorlake::WrapperLib
