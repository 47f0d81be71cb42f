// The GUI files of the process, parsed once: every editor of every instance
// reads the same files, and reading and parsing the product's main file is
// most of what a later editor open spent on its files. A file whose bytes
// changed (an author editing it) is parsed again.
#pragma once

#include "basictools/XmlTools.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class GuiXmlCache
{
public:
    static GuiXmlCache& GetInstance();

    // The file's parsed document, shared and never changed by its readers;
    // null when the file is missing, unreadable or empty. A parse error
    // throws (the file's error, as a fresh parse gives it) and keeps nothing.
    std::shared_ptr<const XmlDocument> Get(const std::filesystem::path& inPath);

    // How many files are kept, and forgetting them (documents still held by
    // a builder stay valid).
    std::size_t GetFileCount() const;
    void Clear();

private:
    struct Entry
    {
        std::size_t mSize = 0;
        std::size_t mHash = 0;
        std::shared_ptr<const XmlDocument> mDocument;
    };

    mutable std::mutex mLock;
    std::map<std::string, Entry, std::less<>> mEntries;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
