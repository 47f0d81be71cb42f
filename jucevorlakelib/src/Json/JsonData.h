// The records of the user's tag and playlist files and their JSON form.
//
// Written: one line of compact JSON, the keys of every object in ascending
// byte order (nlohmann's objects are sorted maps), UTF-8 as held, no trailing
// newline. Read: any key order and white space; unknown keys are ignored; a
// required key that is missing or of the wrong kind makes the whole document
// unreadable (the conversions throw std::exception).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <istream>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::JsonData
{

struct TagPreset
{
    // The preset file's name with its extension.
    std::string name;
    // Relative to the database folder: forward slashes, a leading "/".
    std::string path;
    // Seconds since 1970-01-01 UTC.
    std::uint64_t date_added = 0;
    bool operator==(const TagPreset&) const = default;
};

struct Tag
{
    std::int32_t version = 1;
    std::int32_t idx = 0;
    std::string name;
    std::string display_name;
    // RRGGBB, six hexadecimal digits without "#".
    std::string color;
    bool show_in_menu = true;
    std::vector<TagPreset> presets;
    bool operator==(const Tag&) const = default;
};

struct PlaylistPreset
{
    std::string name;
    // Four groups of four lower-case hexadecimal digits joined by "-".
    std::string uuid;
    std::string path;
    std::int32_t idx = 0;
    bool operator==(const PlaylistPreset&) const = default;
};

struct Song
{
    std::string name;
    std::int32_t idx = 0;
    std::vector<PlaylistPreset> presets;
    bool operator==(const Song&) const = default;
};

struct Playlist
{
    // Files of version 1 have no "idx".
    std::int32_t version = 2;
    std::string name;
    std::string instrument;
    std::int32_t idx = 0;
    std::vector<Song> songs;
    bool operator==(const Playlist&) const = default;
};

void to_json(nlohmann::json& outJson, const TagPreset& inRecord);
void to_json(nlohmann::json& outJson, const Tag& inRecord);
void to_json(nlohmann::json& outJson, const PlaylistPreset& inRecord);
void to_json(nlohmann::json& outJson, const Song& inRecord);
void to_json(nlohmann::json& outJson, const Playlist& inRecord);
void from_json(const nlohmann::json& inJson, TagPreset& outRecord);
void from_json(const nlohmann::json& inJson, Tag& outRecord);
void from_json(const nlohmann::json& inJson, PlaylistPreset& outRecord);
void from_json(const nlohmann::json& inJson, Song& outRecord);
void from_json(const nlohmann::json& inJson, Playlist& outRecord);

// The file text of a record; throws nlohmann::json::exception for a string
// that is not valid UTF-8 (such a record is never written).
template <typename T>
std::string ToJsonText(const T& inRecord)
{
    return nlohmann::json(inRecord).dump();
}

// Why a text did not read, in words for the user: where its JSON breaks off
// (inEnded: the reader had come to the end of the text) or stops being JSON,
// or which value is missing or of the wrong kind.
std::string DescribeReadError(const std::exception& inError, bool inEnded);

// A record from the text of a file: true and the record, or false with the
// reason (syntax error, missing key, wrong kind of value).
template <typename T>
bool FromJsonText(const std::string& inText, T& outRecord, std::string& outError)
{
    try
    {
        T record = nlohmann::json::parse(inText).get<T>();
        outRecord = std::move(record);
        return true;
    }
    catch (const std::exception& error)
    {
        const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error);
        outError = DescribeReadError(error, parse != nullptr && parse->byte > inText.size());
        return false;
    }
}

// A record read from a stream of JSON text (a file's) as the text comes: the
// entries of its list (a tag's "presets", a playlist's "songs") become
// records one at a time, so that a file of any size takes the memory of its
// record, never that of its text or of a document of all of it. The record
// FromJsonText gives for the same text, and a refusal where it refuses.
bool FromJsonStream(std::istream& ioStream, Tag& outRecord, std::string& outError);
bool FromJsonStream(std::istream& ioStream, Playlist& outRecord, std::string& outError);

} // namespace Vorlake::JuceVorlakeLib::JsonData
