// The usage document of the user's installation: one JSON object whose
// "Events" array collects what the user did ({"content", "ts", "rev",
// "Event", "Category"} per event), kept in the user's data folder as
// "usage.json".
//
// The file comes from disk and may be anything: a document that does not read
// (not JSON, no object, "Events" not an array, larger than the document ever
// grows, not a regular file) is moved aside to "usage.json.broken" and a new
// one is started, so nothing the user had is lost and nothing outside the
// folder is followed or read. The document stays under kMaxDocumentBytes by
// dropping its oldest events, and every write goes through a temporary file in
// the same folder renamed over the document.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

class UsageEventsFile
{
public:
    static constexpr const char* kFileName = "usage.json";
    static constexpr const char* kBrokenSuffix = ".broken";
    static constexpr const char* kEventsKey = "Events";
    // A few thousand events; a document past this was not written here.
    static constexpr std::size_t kMaxDocumentBytes = 256 * 1024;

    explicit UsageEventsFile(std::filesystem::path inFolder);

    const std::filesystem::path& GetPath() const { return mPath; }

    // Appends the event and writes the document (the folder is made when
    // missing). Throws std::runtime_error naming the file on a failure.
    void Append(const std::string& inCategory, const std::string& inEvent, const nlohmann::json& inContent,
                int inRevision, std::int64_t inTimeSeconds);

    // The event object as it is stored.
    static nlohmann::json MakeEvent(const std::string& inCategory, const std::string& inEvent,
                                    const nlohmann::json& inContent, int inRevision, std::int64_t inTimeSeconds);
    // Reads a document's text: false with the reason for anything that is not
    // an object whose "Events" (when present) is an array, or that is larger
    // than kMaxDocumentBytes. A missing "Events" is added empty.
    static bool ParseDocument(std::string_view inText, nlohmann::json& outDocument, std::string& outError);
    // Drops the oldest events until the written text fits kMaxDocumentBytes;
    // the text to write.
    static std::string FitDocument(nlohmann::json& ioDocument);

private:
    // The document on disk, or a new one when it is missing; one that does not
    // read is moved aside first.
    nlohmann::json ReadOrSetAside();

    std::filesystem::path mFolder;
    std::filesystem::path mPath;
};

} // namespace Vorlake::JuceVorlakeLib
