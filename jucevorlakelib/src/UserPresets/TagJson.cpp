/*
 * Converts between a tag file's JSON text and TagData, using the same key names both ways, except
 * that the version is written but not read back.
 */
#include "UserPresets/TagFile.h"

#include <nlohmann/json.hpp>

namespace Vorlake::JuceVorlakeLib
{

bool ParseTagJson(const std::string& inText, TagData& outData, std::string& outError)
{
    // With exceptions turned off, bad syntax yields a discarded value, which the object check
    // below rejects as "not a JSON object".
    const nlohmann::json json = nlohmann::json::parse(inText, nullptr, false);
    try
    {
        if (!json.is_object())
            throw std::runtime_error("not a JSON object");
        // Filled locally and moved out at the end, so a failure halfway leaves outData unchanged.
        TagData data;
        // A missing key takes the default, but a present key of the wrong type throws: "idx": "3"
        // rejects the whole text through the catch below.
        data.mIndex = json.value("idx", 0);
        data.mName = json.value("name", std::string());
        data.mDisplayName = json.value("display_name", std::string());
        data.mColour = json.value("color", std::string());
        data.mShowInMenu = json.value("show_in_menu", true);
        if (json.contains("presets"))
        {
            const nlohmann::json& presets = json.at("presets");
            if (!presets.is_array())
                throw std::runtime_error("\"presets\" is not a list");
            for (const nlohmann::json& preset : presets)
            {
                if (!preset.is_object())
                    throw std::runtime_error("a preset entry is not an object");
                // Missing fields become empty strings, so an entry {} is kept here.
                data.mPresets.push_back({preset.value("name", std::string()), preset.value("path", std::string()),
                                         preset.value("date_added", std::string())});
            }
        }
        outData = std::move(data);
        return true;
    }
    catch (const std::exception& error)
    {
        outError = error.what();
        return false;
    }
}

std::string TagJsonText(const TagData& inData)
{
    nlohmann::json json;
    json["version"] = inData.mVersion;
    json["idx"] = inData.mIndex;
    json["name"] = inData.mName;
    json["display_name"] = inData.mDisplayName;
    json["color"] = inData.mColour;
    json["show_in_menu"] = inData.mShowInMenu;
    // Set explicitly so that a tag without presets still writes "presets":[] instead of leaving
    // the key out.
    json["presets"] = nlohmann::json::array();
    for (const TagPreset& preset : inData.mPresets)
        json["presets"].push_back({{"name", preset.mName}, {"path", preset.mPath}, {"date_added", preset.mDateAdded}});
    // Text that is not valid UTF-8 is written with replacement characters, never thrown on.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace Vorlake::JuceVorlakeLib
