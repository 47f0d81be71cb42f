#include "Json/TagRecovery.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Vorlake::JuceVorlakeLib::JsonData
{
namespace
{
using json = nlohmann::json;

// The text with every byte sequence that is no UTF-8 (stray continuation
// bytes, overlong forms, surrogates, beyond U+10FFFF, cut-off sequences)
// replaced by U+FFFD.
std::string ValidUtf8(const std::string& inText)
{
    static const std::string kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(inText.size());
    const auto byte = [&inText](std::size_t inAt) { return static_cast<unsigned char>(inText[inAt]); };
    for (std::size_t at = 0; at < inText.size();)
    {
        const unsigned char lead = byte(at);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool valid = length != 0 && at + length <= inText.size();
        for (std::size_t i = 1; valid && i < length; ++i)
        {
            const unsigned char next = byte(at + i);
            valid = i == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (valid)
        {
            out.append(inText, at, length);
            at += length;
        }
        else
        {
            out += kReplacement;
            ++at;
        }
    }
    return out;
}

// Where a JSON string that starts at inAt (its opening quote) ends: the
// index after its closing quote, or the end of the text.
std::size_t SkipString(const std::string& inText, std::size_t inAt)
{
    for (std::size_t at = inAt + 1; at < inText.size(); ++at)
    {
        if (inText[at] == '\\')
            ++at;
        else if (inText[at] == '"')
            return at + 1;
    }
    return inText.size();
}

// The index of the bracket that closes the one at inAt, strings skipped;
// nothing for a text cut off before it.
std::optional<std::size_t> Closing(const std::string& inText, std::size_t inAt)
{
    int depth = 0;
    for (std::size_t at = inAt; at < inText.size();)
    {
        const char c = inText[at];
        if (c == '"')
        {
            at = SkipString(inText, at);
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return at;
        ++at;
    }
    return std::nullopt;
}

// The text without commas that stand right before a closing bracket.
std::string WithoutTrailingCommas(const std::string& inText)
{
    std::string out;
    out.reserve(inText.size());
    for (std::size_t at = 0; at < inText.size();)
    {
        const char c = inText[at];
        if (c == '"')
        {
            const std::size_t end = SkipString(inText, at);
            out.append(inText, at, end - at);
            at = end;
            continue;
        }
        if (c == ',')
        {
            std::size_t next = at + 1;
            while (next < inText.size() &&
                   (inText[next] == ' ' || inText[next] == '\t' || inText[next] == '\r' || inText[next] == '\n'))
                ++next;
            if (next < inText.size() && (inText[next] == ']' || inText[next] == '}'))
            {
                ++at;
                continue;
            }
        }
        out.push_back(c);
        ++at;
    }
    return out;
}

std::optional<Tag> Strict(const std::string& inText)
{
    Tag tag;
    std::string error;
    if (FromJsonText(inText, tag, error))
        return tag;
    return std::nullopt;
}

// The start of the value of the top-level "presets" key (its '['), strings skipped.
std::optional<std::size_t> PresetsList(const std::string& inText)
{
    int depth = 0;
    for (std::size_t at = 0; at < inText.size();)
    {
        const char c = inText[at];
        if (c == '"')
        {
            const std::size_t end = SkipString(inText, at);
            if (depth == 1 && inText.compare(at, end - at, "\"presets\"") == 0)
            {
                std::size_t next = end;
                while (next < inText.size() && inText[next] != '[' && inText[next] != ',' && inText[next] != '}')
                    ++next;
                if (next < inText.size() && inText[next] == '[')
                    return next;
            }
            at = end;
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        ++at;
    }
    return std::nullopt;
}

// One field of the tag's object when it holds a value of the field's kind
// (a number in range for a number); false, and the value left, otherwise.
bool ReadField(const json& inObject, const char* inKey, std::string& outValue)
{
    const auto found = inObject.find(inKey);
    if (found == inObject.end() || !found->is_string())
        return false;
    outValue = found->get<std::string>();
    return true;
}

bool ReadField(const json& inObject, const char* inKey, bool& outValue)
{
    const auto found = inObject.find(inKey);
    if (found == inObject.end() || !found->is_boolean())
        return false;
    outValue = found->get<bool>();
    return true;
}

bool ReadField(const json& inObject, const char* inKey, std::int32_t& outValue)
{
    const auto found = inObject.find(inKey);
    if (found == inObject.end())
        return false;
    if (found->is_number_unsigned())
    {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(INT32_MAX))
            return false;
        outValue = static_cast<std::int32_t>(value);
        return true;
    }
    if (!found->is_number_integer())
        return false;
    const auto value = found->get<std::int64_t>();
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    outValue = static_cast<std::int32_t>(value);
    return true;
}
} // namespace

TagRecovery RecoverTag(const std::string& inText)
{
    TagRecovery recovery;
    const std::string text = WithoutTrailingCommas(ValidUtf8(inText));
    if (const std::optional<Tag> whole = Strict(text))
    {
        recovery.mTag = *whole;
        recovery.mFieldsRead = true;
        return recovery;
    }
    // The list, entry by entry; then the tag's own fields from the text
    // with the list taken out.
    std::string fields = text;
    if (const std::optional<std::size_t> list = PresetsList(text))
    {
        const std::optional<std::size_t> listEnd = Closing(text, *list);
        const std::size_t end = listEnd.value_or(text.size());
        for (std::size_t at = *list + 1; at < end;)
        {
            const char c = text[at];
            if (c == '"')
            {
                // A bare text in the list is no entry.
                ++recovery.mLostEntries;
                at = SkipString(text, at);
                continue;
            }
            if (c != '{')
            {
                ++at;
                continue;
            }
            const std::optional<std::size_t> close = Closing(text, at);
            const std::size_t next = close ? *close + 1 : end;
            try
            {
                if (!close || *close >= end)
                    throw std::runtime_error("cut off");
                const json object = json::parse(text.substr(at, next - at));
                try
                {
                    recovery.mTag.presets.push_back(object.get<TagPreset>());
                }
                catch (const std::exception&)
                {
                    // The membership is the path: an entry whose name or date
                    // is damaged keeps it, with what else reads.
                    TagPreset entry;
                    if (!object.is_object() || !ReadField(object, "path", entry.path))
                        throw;
                    ReadField(object, "name", entry.name);
                    if (const auto date = object.find("date_added"); date != object.end() && date->is_number_unsigned())
                        entry.date_added = date->get<std::uint64_t>();
                    recovery.mTag.presets.push_back(std::move(entry));
                }
            }
            catch (const std::exception&)
            {
                ++recovery.mLostEntries;
            }
            at = next;
        }
        fields = text.substr(0, *list) + "[]" + (listEnd ? text.substr(*listEnd + 1) : std::string("}"));
    }
    try
    {
        const json object = json::parse(fields);
        if (object.is_object())
        {
            const bool name = ReadField(object, "name", recovery.mTag.name);
            const bool shown = ReadField(object, "display_name", recovery.mTag.display_name);
            const bool colour = ReadField(object, "color", recovery.mTag.color);
            recovery.mFieldsRead = name && shown && colour;
            ReadField(object, "idx", recovery.mTag.idx);
            ReadField(object, "show_in_menu", recovery.mTag.show_in_menu);
            ReadField(object, "version", recovery.mTag.version);
        }
    }
    catch (const std::exception&)
    {
        // The fields are as a default-built tag has them.
    }
    return recovery;
}

} // namespace Vorlake::JuceVorlakeLib::JsonData
