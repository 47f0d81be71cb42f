// Temporary preset files through which an undo or redo reloads a preset: one
// private folder per plug-in instance, and one file per write, each kept until
// the last holder (the undo step that wrote it, the load that reads it) lets it
// go. The folder itself goes when the instance and every file of it are gone,
// so no load ever finds its file removed underneath it, and two instances
// never remove each other's files.
#pragma once

#include "Preset/PresetData.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace Vorlake::WrapperLib
{

class TemporaryPresetFolder;

// One written preset file; removed (with its own sub-folder) when destroyed.
class TemporaryPresetFile
{
public:
    TemporaryPresetFile(std::shared_ptr<TemporaryPresetFolder> inFolder, std::filesystem::path inEntry,
                        std::filesystem::path inPath);
    ~TemporaryPresetFile();
    TemporaryPresetFile(const TemporaryPresetFile&) = delete;
    TemporaryPresetFile& operator=(const TemporaryPresetFile&) = delete;

    const std::filesystem::path& GetPath() const { return mPath; }
    // The path as UTF-8 text.
    std::string GetPathText() const;

private:
    // Keeps the folder alive while the file exists.
    std::shared_ptr<TemporaryPresetFolder> mFolder;
    // The file's own sub-folder of the private folder.
    std::filesystem::path mEntry;
    std::filesystem::path mPath;
};

class TemporaryPresetFolder : public std::enable_shared_from_this<TemporaryPresetFolder>
{
public:
    // The private folder is made inside the parent folder on the first write.
    static std::shared_ptr<TemporaryPresetFolder> Create(std::filesystem::path inParent);
    ~TemporaryPresetFolder();
    TemporaryPresetFolder(const TemporaryPresetFolder&) = delete;
    TemporaryPresetFolder& operator=(const TemporaryPresetFolder&) = delete;

    // Writes the preset into a new file <private folder>/<n>/<pack>/<name>; the
    // files written before are left as they are. Null, with the reason in
    // outError and in the log, when the folder or the file cannot be written.
    // outPath receives the file's path, also when the file could not be
    // written (empty when no private folder could be made).
    std::shared_ptr<const TemporaryPresetFile> Write(const JuceVorlakeLib::PresetData& inPreset,
                                                     std::string* outError = nullptr,
                                                     std::filesystem::path* outPath = nullptr);

    const std::filesystem::path& GetParent() const { return mParent; }
    // The private folder (empty before the first write).
    std::filesystem::path GetPath() const;

private:
    explicit TemporaryPresetFolder(std::filesystem::path inParent);
    // Makes the private folder unless it exists; false with the reason.
    bool EnsureFolder(std::string& outError);

    std::filesystem::path mParent;
    std::filesystem::path mPath;
    std::uint64_t mNextEntry = 0;
    mutable std::mutex mMutex;
};

} // namespace Vorlake::WrapperLib
