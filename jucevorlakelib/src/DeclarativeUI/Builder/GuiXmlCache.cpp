#include "DeclarativeUI/Builder/GuiXmlCache.h"

#include <functional>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

GuiXmlCache& GuiXmlCache::GetInstance()
{
    static GuiXmlCache cache;
    return cache;
}

std::shared_ptr<const XmlDocument> GuiXmlCache::Get(const std::filesystem::path& inPath)
{
    // The bytes decide, not the file's time: a file written twice within the
    // file system's clock tick keeps its time. Reading and hashing the main
    // file takes a small part of what parsing it does.
    std::string text = ReadFileToStringW(inPath);
    const std::string key = inPath.string();
    if (text.empty())
    {
        const std::lock_guard guard(mLock);
        mEntries.erase(key);
        return nullptr;
    }
    const std::size_t size = text.size();
    const std::size_t hash = std::hash<std::string_view>{}(text);
    {
        const std::lock_guard guard(mLock);
        if (const auto found = mEntries.find(key);
            found != mEntries.end() && found->second.mSize == size && found->second.mHash == hash)
            return found->second.mDocument;
    }
    // Parsed outside the lock, so that another file can be read meanwhile.
    std::shared_ptr<const XmlDocument> document = ParseXmlString(std::move(text), false);
    const std::lock_guard guard(mLock);
    mEntries[key] = Entry{size, hash, document};
    return document;
}

std::size_t GuiXmlCache::GetFileCount() const
{
    const std::lock_guard guard(mLock);
    return mEntries.size();
}

void GuiXmlCache::Clear()
{
    const std::lock_guard guard(mLock);
    mEntries.clear();
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
