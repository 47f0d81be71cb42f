/*
 * Turns a metadata record into compact JSON with a version number, the performance section, the
 * pages with their sections, and the value descriptions by parameter index. The limits are checked
 * first, then the text is built from front to back in a local string. The caller's string is
 * replaced only at the end, so a failed call leaves it unchanged.
 */
#include "platform/nks/metadata.h"

#include <cstdio>

namespace nks
{
namespace metadata
{
namespace v1
{

namespace
{

// Appends text as a JSON string. The loop variable is unsigned so that bytes from 0x80 up, as in
// UTF-8, are not taken for control characters and pass through unchanged.
void quote(std::string& out, const std::string& text)
{
    out += '"';
    for (const unsigned char c : text)
    {
        switch (c)
        {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20)
                {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(c));
                    out += escaped;
                }
                else
                {
                    out += char(c);
                }
        }
    }
    out += '"';
}

// One parameter gives {"name":"Main","parameters":[{"id":3,"name":"Cutoff"}]}, and a section
// without parameters gets an empty array. The performance section and the page sections share this
// form.
void writeSection(std::string& out, const Section& section)
{
    out += "{\"name\":";
    quote(out, section.name);
    out += ",\"parameters\":[";
    for (size_t i = 0; i < section.parameters.size(); ++i)
    {
        if (i)
            out += ',';
        out += "{\"id\":" + std::to_string(section.parameters[i].id) + ",\"name\":";
        quote(out, section.parameters[i].name);
        out += '}';
    }
    out += "]}";
}

} // namespace

bool write(const Metadata& metadata, std::string& out, std::string* error)
{
    // The reason is optional: a null error pointer loses the text but still gives false. On
    // success the error string is not touched.
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Only the performance section is limited; page sections may be longer. The message spells out
    // the number, so it has to change together with the constant.
    if (metadata.performance.parameters.size() > kMaxPerformanceParameters)
        return fail("the performance section holds " + std::to_string(metadata.performance.parameters.size()) +
                    " parameters (at most 8)");
    // Only kNamedValues ties the count to the names. For other kinds both are written as they
    // stand.
    for (const auto& [index, info] : metadata.values)
        if (info.kind == kNamedValues && info.count != int(info.names.size()))
            return fail("value names of parameter " + std::to_string(index) + " do not match its count");

    std::string text = "{\"version\":1,\"performance\":";
    writeSection(text, metadata.performance);
    text += ",\"pages\":[";
    for (size_t g = 0; g < metadata.pages.size(); ++g)
    {
        if (g)
            text += ',';
        text += "{\"name\":";
        quote(text, metadata.pages[g].name);
        text += ",\"sections\":[";
        for (size_t s = 0; s < metadata.pages[g].sections.size(); ++s)
        {
            if (s)
                text += ',';
            writeSection(text, metadata.pages[g].sections[s]);
        }
        text += "]}";
    }
    text += "],\"values\":{";
    // This loop has no position to test for the comma, unlike the indexed loops above, so a flag
    // marks the first entry.
    bool first = true;
    for (const auto& [index, info] : metadata.values)
    {
        if (!first)
            text += ',';
        first = false;
        // JSON keys must be strings, hence the quotes around the index. Parameter 5 with two names
        // gives "5":{"kind":K,"count":2,"names":["Off","On"]}, K being the numeric kind.
        text += "\"" + std::to_string(index) + "\":{\"kind\":" + std::to_string(info.kind) +
                ",\"count\":" + std::to_string(info.count) + ",\"names\":[";
        for (size_t n = 0; n < info.names.size(); ++n)
        {
            if (n)
                text += ',';
            quote(text, info.names[n]);
        }
        text += "]}";
    }
    text += "}}";
    out = std::move(text);
    return true;
}

} // namespace v1
} // namespace metadata
} // namespace nks
