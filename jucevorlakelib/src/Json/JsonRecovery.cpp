#include "Json/JsonRecovery.h"

#include <cstdint>
#include <filesystem>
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

// The text without commas that stand right before a closing bracket,
// made in place (it only ever gets shorter).
void DropTrailingCommas(std::string& ioText)
{
    std::size_t to = 0;
    for (std::size_t at = 0; at < ioText.size();)
    {
        const char c = ioText[at];
        if (c == '"')
        {
            for (const std::size_t end = SkipString(ioText, at); at < end;)
                ioText[to++] = ioText[at++];
            continue;
        }
        if (c == ',')
        {
            std::size_t next = at + 1;
            while (next < ioText.size() &&
                   (ioText[next] == ' ' || ioText[next] == '\t' || ioText[next] == '\r' || ioText[next] == '\n'))
                ++next;
            if (next < ioText.size() && (ioText[next] == ']' || ioText[next] == '}'))
            {
                ++at;
                continue;
            }
        }
        ioText[to++] = c;
        ++at;
    }
    ioText.resize(to);
}

// The text as the strict reader may still take it: every byte sequence that
// is no UTF-8 replaced, the trailing commas dropped. The text given is let go
// before the second pass, so a large one is held about twice at most.
std::string Cleaned(std::string inText)
{
    std::string text = ValidUtf8(inText);
    std::string().swap(inText);
    DropTrailingCommas(text);
    return text;
}

template <typename T>
std::optional<T> Strict(const std::string& inText)
{
    T record;
    std::string error;
    if (FromJsonText(inText, record, error))
        return record;
    return std::nullopt;
}

// The start (its '[') of the list that is the value of inKey among the
// members of the object whose text starts at inFrom (at its '{', or before
// it), looked for no further than inTo, strings skipped.
std::optional<std::size_t> MemberList(const std::string& inText, std::size_t inFrom, std::size_t inTo,
                                      const char* inKey)
{
    const std::string key = std::string("\"") + inKey + "\"";
    int depth = 0;
    for (std::size_t at = inFrom; at < inTo;)
    {
        const char c = inText[at];
        if (c == '"')
        {
            const std::size_t end = SkipString(inText, at);
            if (depth == 1 && inText.compare(at, end - at, key) == 0)
            {
                std::size_t next = end;
                while (next < inTo && inText[next] != '[' && inText[next] != ',' && inText[next] != '}')
                    ++next;
                if (next < inTo && inText[next] == '[')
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

// Where the list at inList ends: its ']' when it closes before inTo, else inTo.
std::size_t ListEnd(const std::string& inText, std::size_t inList, std::size_t inTo)
{
    const std::optional<std::size_t> close = Closing(inText, inList);
    return close && *close < inTo ? *close : inTo;
}

// Whether the byte ends a bare value (a number, true, false, null) of a list.
bool EndsBareValue(char inByte)
{
    return inByte == ',' || inByte == ']' || inByte == '}' || inByte == '[' || inByte == '{' || inByte == '"' ||
           inByte == ' ' || inByte == '\t' || inByte == '\r' || inByte == '\n';
}

// Each element of the list whose '[' is at inList, up to inEnd: an object is
// handed to inRead with its start and the index past its '}', or nothing
// when it breaks off before; a bare text or value is lost. The count of
// those lost.
template <typename Read>
std::size_t ForEachObject(const std::string& inText, std::size_t inList, std::size_t inEnd, Read&& inRead)
{
    std::size_t lost = 0;
    for (std::size_t at = inList + 1; at < inEnd;)
    {
        const char c = inText[at];
        if (c == '"')
        {
            ++lost;
            at = SkipString(inText, at);
            continue;
        }
        if (!EndsBareValue(c))
        {
            ++lost;
            while (at < inEnd && !EndsBareValue(inText[at]))
                ++at;
            continue;
        }
        if (c != '{')
        {
            ++at;
            continue;
        }
        const std::optional<std::size_t> close = Closing(inText, at);
        const bool whole = close && *close < inEnd;
        inRead(at, whole ? std::optional<std::size_t>(*close + 1) : std::nullopt);
        at = whole ? *close + 1 : inEnd;
    }
    return lost;
}

// The members of the object from inFrom to inTo with its list (from inList
// to inListEnd, its ']') taken out, or closed at the list's start when the
// list or the object breaks off (no inListEnd); nothing when they do not
// parse as an object.
std::optional<json> FieldsAround(const std::string& inText, std::size_t inFrom, std::size_t inList,
                                 std::optional<std::size_t> inListEnd, std::size_t inTo)
{
    const std::string tail = inListEnd ? inText.substr(*inListEnd + 1, inTo - *inListEnd - 1) : std::string("}");
    try
    {
        json object = json::parse(inText.substr(inFrom, inList - inFrom) + "[]" + tail);
        if (object.is_object())
            return object;
    }
    catch (const std::exception&)
    {
    }
    return std::nullopt;
}

std::optional<json> ParsedObject(const std::string& inText, std::size_t inFrom, std::size_t inTo)
{
    try
    {
        json object = json::parse(inText.substr(inFrom, inTo - inFrom));
        if (object.is_object())
            return object;
    }
    catch (const std::exception&)
    {
    }
    return std::nullopt;
}
// One field of an object when it holds a value of the field's kind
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

// What every recovery does: the text cleaned, and the strict reader's record
// when it takes that (true); else the top object's list under inKey handed
// to inList (the text, the list's '[' and its end), and the top object's own
// members around the list to inFields when they parse.
template <typename T, typename List, typename Fields>
bool Recover(std::string inText, const char* inKey, T& outWhole, List&& inList, Fields&& inFields)
{
    const std::string text = Cleaned(std::move(inText));
    if (std::optional<T> whole = Strict<T>(text))
    {
        outWhole = std::move(*whole);
        return true;
    }
    std::optional<json> fields;
    if (const std::optional<std::size_t> list = MemberList(text, 0, text.size(), inKey))
    {
        const std::optional<std::size_t> listEnd = Closing(text, *list);
        inList(text, *list, listEnd.value_or(text.size()));
        fields = FieldsAround(text, 0, *list, listEnd, text.size());
    }
    else
        fields = ParsedObject(text, 0, text.size());
    if (fields)
        inFields(*fields);
    return false;
}

// Each element of the list whose '[' is at inList, up to inEnd, that is a
// whole object handed to inRead, which says whether it took it; an element
// that is none, or that it refuses, is counted in ioLost.
template <typename Read>
void ForEachEntry(const std::string& inText, std::size_t inList, std::size_t inEnd, std::size_t& ioLost, Read&& inRead)
{
    ioLost += ForEachObject(inText, inList, inEnd, [&](std::size_t inAt, std::optional<std::size_t> inNext) {
        const std::optional<json> object = inNext ? ParsedObject(inText, inAt, *inNext) : std::nullopt;
        if (!object || !inRead(*object))
            ++ioLost;
    });
}

// A tag's entry that does not read whole keeps its path, which is the
// membership, with what else reads.
bool RecoverTagEntry(const json& inObject, Tag& ioTag)
{
    try
    {
        ioTag.presets.push_back(inObject.get<TagPreset>());
        return true;
    }
    catch (const std::exception&)
    {
    }
    TagPreset entry;
    if (!ReadField(inObject, "path", entry.path))
        return false;
    ReadField(inObject, "name", entry.name);
    if (const auto date = inObject.find("date_added"); date != inObject.end() && date->is_number_unsigned())
        entry.date_added = date->get<std::uint64_t>();
    ioTag.presets.push_back(std::move(entry));
    return true;
}

// A playlist's entry that does not read whole is its copy's file,
// "<song>/<identifier>/<name>": the path alone names it.
bool RecoverPlaylistEntry(const json& inObject, Song& ioSong)
{
    PlaylistPreset entry;
    try
    {
        entry = inObject.get<PlaylistPreset>();
    }
    catch (const std::exception&)
    {
        if (!ReadField(inObject, "path", entry.path))
            return false;
        const std::filesystem::path path(entry.path);
        entry.name = path.filename().string();
        entry.uuid = path.parent_path().filename().string();
    }
    entry.idx = static_cast<std::int32_t>(ioSong.presets.size());
    ioSong.presets.push_back(std::move(entry));
    return true;
}

// A song: whole when it reads so; else its name (without which it is lost,
// with its entries) and each entry of it that reads on its own, in order,
// at its place in the list.
void RecoverSong(const std::string& inText, std::size_t inFrom, std::optional<std::size_t> inNext, std::size_t inEnd,
                 std::vector<Song>& ioSongs, std::size_t& ioLost)
{
    if (inNext)
        if (const std::optional<json> object = ParsedObject(inText, inFrom, *inNext))
            try
            {
                ioSongs.push_back(object->get<Song>());
                return;
            }
            catch (const std::exception&)
            {
            }
    const std::size_t to = inNext.value_or(inEnd);
    Song song;
    std::size_t lost = 0;
    std::optional<json> fields;
    if (const std::optional<std::size_t> list = MemberList(inText, inFrom, to, "presets"))
    {
        const std::size_t listEnd = ListEnd(inText, *list, to);
        ForEachEntry(inText, *list, listEnd, lost,
                     [&song](const json& inObject) { return RecoverPlaylistEntry(inObject, song); });
        // A song cut off after its list has no members beyond it that read.
        fields =
            FieldsAround(inText, inFrom, *list, inNext && listEnd < to ? std::optional(listEnd) : std::nullopt, to);
    }
    else if (inNext)
        fields = ParsedObject(inText, inFrom, to);
    if (!fields || !ReadField(*fields, "name", song.name))
    {
        ioLost += lost + song.presets.size();
        return;
    }
    ioLost += lost;
    song.idx = static_cast<std::int32_t>(ioSongs.size());
    ioSongs.push_back(std::move(song));
}
} // namespace

TagRecovery RecoverTag(std::string inText)
{
    TagRecovery recovery;
    Tag& tag = recovery.mTag;
    const auto list = [&](const std::string& inText, std::size_t inList, std::size_t inEnd) {
        ForEachEntry(inText, inList, inEnd, recovery.mLostEntries,
                     [&tag](const json& inObject) { return RecoverTagEntry(inObject, tag); });
    };
    const auto fields = [&](const json& inFields) {
        const bool name = ReadField(inFields, "name", tag.name);
        const bool shown = ReadField(inFields, "display_name", tag.display_name);
        const bool colour = ReadField(inFields, "color", tag.color);
        recovery.mFieldsRead = name && shown && colour;
        ReadField(inFields, "idx", tag.idx);
        ReadField(inFields, "show_in_menu", tag.show_in_menu);
        ReadField(inFields, "version", tag.version);
    };
    if (Recover(std::move(inText), "presets", tag, list, fields))
        recovery.mFieldsRead = true;
    return recovery;
}

PlaylistRecovery RecoverPlaylist(std::string inText)
{
    PlaylistRecovery recovery;
    Playlist& playlist = recovery.mPlaylist;
    const auto list = [&](const std::string& inText, std::size_t inList, std::size_t inEnd) {
        recovery.mLostEntries +=
            ForEachObject(inText, inList, inEnd, [&](std::size_t inAt, std::optional<std::size_t> inNext) {
                RecoverSong(inText, inAt, inNext, inEnd, playlist.songs, recovery.mLostEntries);
            });
    };
    const auto fields = [&](const json& inFields) {
        const bool version = ReadField(inFields, "version", playlist.version);
        const bool position = playlist.version <= 1 || ReadField(inFields, "idx", playlist.idx);
        recovery.mFieldsRead = version && position;
        ReadField(inFields, "name", playlist.name);
        ReadField(inFields, "instrument", playlist.instrument);
    };
    if (Recover(std::move(inText), "songs", playlist, list, fields))
        recovery.mFieldsRead = true;
    return recovery;
}

} // namespace Vorlake::JuceVorlakeLib::JsonData
