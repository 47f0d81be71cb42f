// libFuzzer target of the usage document reader: any input is refused with a
// reason, or read into a document to which an event is appended, written
// within its bound and read back to the same document.
#include "Json/UsageEventsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using Vorlake::JuceVorlakeLib::UsageEventsFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    nlohmann::json document;
    std::string error;
    if (!UsageEventsFile::ParseDocument(text, document, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (!document.is_object() || !document[UsageEventsFile::kEventsKey].is_array())
        std::abort();
    document[UsageEventsFile::kEventsKey].push_back(UsageEventsFile::MakeEvent("Playlist", "Set", "Gig", 1, 0));
    const std::string written = UsageEventsFile::FitDocument(document);
    if (written.size() > UsageEventsFile::kMaxDocumentBytes)
        std::abort();
    nlohmann::json again;
    if (!UsageEventsFile::ParseDocument(written, again, error))
        std::abort();
    if (UsageEventsFile::FitDocument(again) != written)
        std::abort();
    return 0;
}
