#include "Json/JsonData.h"

#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib::JsonData
{
namespace
{
using nlohmann::json;

// The value of a key that must be there (at() throws for a missing one).
const json& Required(const json& inObject, const char* inKey)
{
    if (!inObject.is_object())
        throw std::runtime_error(std::string("an object holding \"") + inKey + "\" was expected");
    const auto found = inObject.find(inKey);
    if (found == inObject.end())
        throw std::runtime_error(std::string("\"") + inKey + "\" is missing");
    return *found;
}

std::string ReadString(const json& inObject, const char* inKey)
{
    const json& value = Required(inObject, inKey);
    if (!value.is_string())
        throw std::runtime_error(std::string("\"") + inKey + "\" is not a string");
    return value.get<std::string>();
}

bool ReadBool(const json& inObject, const char* inKey)
{
    const json& value = Required(inObject, inKey);
    if (!value.is_boolean())
        throw std::runtime_error(std::string("\"") + inKey + "\" is not true or false");
    return value.get<bool>();
}

// A whole number, a floating number (its fraction dropped) or a boolean (1,
// 0); a value out of the 32-bit range is refused, its conversion would be
// undefined.
std::int32_t ReadInt32(const json& inObject, const char* inKey)
{
    const json& value = Required(inObject, inKey);
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned())
    {
        if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
    else if (value.is_number_integer())
    {
        const std::int64_t number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(number);
    }
    else if (value.is_number_float())
    {
        const double number = std::trunc(value.get<double>());
        if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(number);
    }
    throw std::runtime_error(std::string("\"") + inKey + "\" is not a number in range");
}

// Seconds since 1970: a whole or floating number of 0 or more. Files of the
// browser's first version wrote the date as decimal text; it is read too, or
// every tag and playlist a user made with that version would be unreadable
// and its presets lost from it.
std::uint64_t ReadDate(const json& inObject, const char* inKey)
{
    const json& value = Required(inObject, inKey);
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    if (value.is_number_float())
    {
        const double number = std::trunc(value.get<double>());
        // 2^64 is the first double out of range.
        if (number >= 0.0 && number < 18446744073709551616.0)
            return static_cast<std::uint64_t>(number);
    }
    if (value.is_string())
    {
        const std::string& text = value.get_ref<const std::string&>();
        if (!text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos)
            return std::stoull(text);
    }
    throw std::runtime_error(std::string("\"") + inKey + "\" is not a date in seconds");
}

template <typename T>
std::vector<T> ReadArray(const json& inObject, const char* inKey)
{
    const json& value = Required(inObject, inKey);
    if (!value.is_array())
        throw std::runtime_error(std::string("\"") + inKey + "\" is not a list");
    std::vector<T> records;
    records.reserve(value.size());
    for (const json& item : value)
        records.push_back(item.get<T>());
    return records;
}

// The record of a stream whose list under inKey (a member of the top object)
// is taken one entry at a time: each entry that completes becomes an Element
// and leaves the document at once, so only the record grows with the file.
// The last list under that key wins, as in a document read whole.
template <typename Record, typename Element>
bool ReadStreamed(std::istream& ioStream, const char* inKey, std::vector<Element> Record::*inList, Record& outRecord,
                  std::string& outError)
{
    using Event = json::parse_event_t;
    std::vector<Element> entries;
    // The first entry of the current list that is no Element: the file is
    // refused for it only if no later list under the key replaces this one,
    // as a document read whole would take the last list and never look at
    // the earlier one's entries.
    std::exception_ptr listError;
    bool atKey = false;
    bool inListNow = false;
    const json::parser_callback_t take = [&](int inDepth, Event inEvent, json& ioParsed) {
        if (inDepth == 1)
        {
            if (inEvent == Event::key)
                atKey = ioParsed.get_ref<const std::string&>() == inKey;
            else if (inEvent == Event::array_start && atKey)
            {
                inListNow = true;
                entries.clear();
                listError = nullptr;
            }
            else if (inEvent == Event::array_end)
                inListNow = false;
            return true;
        }
        if (inDepth != 2 || !inListNow ||
            (inEvent != Event::object_end && inEvent != Event::array_end && inEvent != Event::value))
            return true;
        try
        {
            entries.push_back(ioParsed.template get<Element>());
        }
        catch (const std::exception&)
        {
            if (!listError)
                listError = std::current_exception();
        }
        return false;
    };
    try
    {
        Record record = json::parse(ioStream, take).template get<Record>();
        if (listError)
            std::rethrow_exception(listError);
        record.*inList = std::move(entries);
        outRecord = std::move(record);
        return true;
    }
    catch (const std::exception& error)
    {
        outError = DescribeReadError(error, ioStream.eof());
        return false;
    }
}
} // namespace

std::string DescribeReadError(const std::exception& inError, bool inEnded)
{
    if (const auto* parse = dynamic_cast<const json::parse_error*>(&inError))
    {
        const std::string what = parse->what();
        if (what.find("empty input") != std::string::npos)
            return "it is empty";
        // The position counts the end of the text as one more byte.
        if (inEnded || what.find("unexpected end of input") != std::string::npos)
            return "its text ends early, cut off after " + std::to_string(parse->byte > 0 ? parse->byte - 1 : 0) +
                   " bytes";
        if (what.find("UTF-8") != std::string::npos)
            return "a byte that is no UTF-8 near byte " + std::to_string(parse->byte);
        return "its text is no valid JSON at byte " + std::to_string(parse->byte);
    }
    // Our own conversions say which value is missing or of the wrong kind;
    // the library's other refusals are no text for the user.
    if (dynamic_cast<const json::exception*>(&inError) != nullptr)
        return "a value is of the wrong kind";
    return inError.what();
}

bool FromJsonStream(std::istream& ioStream, Tag& outRecord, std::string& outError)
{
    return ReadStreamed(ioStream, "presets", &Tag::presets, outRecord, outError);
}

bool FromJsonStream(std::istream& ioStream, Playlist& outRecord, std::string& outError)
{
    return ReadStreamed(ioStream, "songs", &Playlist::songs, outRecord, outError);
}

void to_json(nlohmann::json& outJson, const TagPreset& inRecord)
{
    outJson = json{{"date_added", inRecord.date_added}, {"name", inRecord.name}, {"path", inRecord.path}};
}

void to_json(nlohmann::json& outJson, const Tag& inRecord)
{
    outJson = json{{"color", inRecord.color},     {"display_name", inRecord.display_name},
                   {"idx", inRecord.idx},         {"name", inRecord.name},
                   {"presets", inRecord.presets}, {"show_in_menu", inRecord.show_in_menu},
                   {"version", inRecord.version}};
}

void to_json(nlohmann::json& outJson, const PlaylistPreset& inRecord)
{
    outJson = json{{"idx", inRecord.idx}, {"name", inRecord.name}, {"path", inRecord.path}, {"uuid", inRecord.uuid}};
}

void to_json(nlohmann::json& outJson, const Song& inRecord)
{
    outJson = json{{"idx", inRecord.idx}, {"name", inRecord.name}, {"presets", inRecord.presets}};
}

void to_json(nlohmann::json& outJson, const Playlist& inRecord)
{
    outJson = json{{"idx", inRecord.idx},
                   {"instrument", inRecord.instrument},
                   {"name", inRecord.name},
                   {"songs", inRecord.songs},
                   {"version", inRecord.version}};
}

void from_json(const nlohmann::json& inJson, TagPreset& outRecord)
{
    outRecord.date_added = ReadDate(inJson, "date_added");
    outRecord.name = ReadString(inJson, "name");
    outRecord.path = ReadString(inJson, "path");
}

void from_json(const nlohmann::json& inJson, Tag& outRecord)
{
    outRecord.color = ReadString(inJson, "color");
    outRecord.display_name = ReadString(inJson, "display_name");
    outRecord.idx = ReadInt32(inJson, "idx");
    outRecord.name = ReadString(inJson, "name");
    outRecord.presets = ReadArray<TagPreset>(inJson, "presets");
    outRecord.show_in_menu = ReadBool(inJson, "show_in_menu");
    outRecord.version = ReadInt32(inJson, "version");
}

void from_json(const nlohmann::json& inJson, PlaylistPreset& outRecord)
{
    outRecord.idx = ReadInt32(inJson, "idx");
    outRecord.name = ReadString(inJson, "name");
    outRecord.path = ReadString(inJson, "path");
    outRecord.uuid = ReadString(inJson, "uuid");
}

void from_json(const nlohmann::json& inJson, Song& outRecord)
{
    outRecord.idx = ReadInt32(inJson, "idx");
    outRecord.name = ReadString(inJson, "name");
    outRecord.presets = ReadArray<PlaylistPreset>(inJson, "presets");
}

void from_json(const nlohmann::json& inJson, Playlist& outRecord)
{
    outRecord.version = ReadInt32(inJson, "version");
    // Version 1 had no position: such a file reads with 0.
    outRecord.idx = outRecord.version > 1 ? ReadInt32(inJson, "idx") : 0;
    outRecord.instrument = ReadString(inJson, "instrument");
    outRecord.name = ReadString(inJson, "name");
    outRecord.songs = ReadArray<Song>(inJson, "songs");
}

} // namespace Vorlake::JuceVorlakeLib::JsonData
