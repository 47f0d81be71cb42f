// Classic FM voice files imported as presets of this product, one per voice.
#include "Preset/ClassicVoiceConvertor.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"

#include <cctype>

namespace Vorlake::WrapperLib
{

namespace
{

// Characters that cannot stand in a preset (file) name.
constexpr std::string_view kRemovedCharacters = "\\/:*?\"<>|";

// Characters are removed before trimming, so a blank that a removed character was shielding goes
// too: "* A/B " becomes " AB " and then "AB". The result can be empty, which the caller has to
// handle.
std::string CleanVoiceName(const std::string& inName)
{
    std::string name;
    for (char c : inName)
        if (kRemovedCharacters.find(c) == std::string_view::npos)
            name += c;
    // The cast matters because std::isspace is undefined for negative values, which a char above
    // 127 has where char is signed.
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!name.empty() && isBlank(name.back()))
        name.pop_back();
    std::size_t first = 0;
    while (first < name.size() && isBlank(name[first]))
        ++first;
    return name.substr(first);
}

} // namespace

void PresetManager::ImportClassicVoiceFile(const std::filesystem::path& inFile, std::vector<PresetData>& outPresets,
                                           const std::string& inPackName)
{
    ISysexConvertor* converter = mController != nullptr ? mController->GetVoiceConvertor() : nullptr;
    if (converter == nullptr)
        return;
    converter->LoadFile(inFile.u16string());
    const int count = converter->GetVoiceCount();
    for (int voice = 0; voice < count; ++voice)
    {
        std::string prefix;
        // A file with a single voice gets no number. Otherwise voice 0 gives "01 " and voice 9
        // gives "10 ", so names sort in voice order up to 99.
        if (count != 1)
            prefix = (voice < 9 ? "0" : "") + std::to_string(voice + 1) + " ";
        std::string name = CleanVoiceName(converter->GetVoiceName(voice));
        // A name made up only of blanks or removed characters falls back to the file's name
        // without its extension.
        if (name.empty())
            name = inFile.stem().string();

        PresetData preset(PresetDataId(inPackName + "_Sysex", prefix + name, "Keys", "SysEx"));
        preset.mId.mInstrumentId = JuceVorlakeLib::kProductInstrumentId;
        for (const auto& [key, value] : converter->GetVoiceParameters(voice))
            preset.mValues[key] = value;
        for (const auto& [key, text] : converter->GetVoiceStringParameters(voice))
            preset.mData[key] = text;
        outPresets.push_back(std::move(preset));
    }
    // The list is appended to and not cleared here, so entries the caller passed in are handed
    // over along with the new ones.
    if (!outPresets.empty())
        AddPresetsToDataBase(outPresets, false);
}

} // namespace Vorlake::WrapperLib
