// What the editor relies on of an engine slot's samples manager: its sample
// parameters, the file patterns of sample files, re-pathing a sample
// parameter, and the listeners told how each sample resolved.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class ISamplesManager
{
public:
    // How a sample path resolved.
    enum ResultCode
    {
        kSuccess = 0,
        kInternalError = 1,
        kIndexerNotFound = 2,
        kPathNotInIndexer = 3,
        kPathNotOnFilesystem = 4,
        kInvalidFolderFormat = 5,
        kFileNotFound = 6,
        kInvalidFilenameFormat = 7,
        kInvalidNodeDependency = 8,
        kEmptySample = 9,
        kPathTooLong = 10
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnSampleStatus(int inParamId, int inResultCode, const std::string& inPath) = 0;
        // From the manager's destructor.
        virtual void SamplesManagerDeleted(ISamplesManager* inManager) = 0;
        virtual void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inNew) = 0;
    };

    virtual ~ISamplesManager() = default;

    // Stores the sample of inPath in the parameter (the change may report a
    // status to the listeners during the call). 1 for an id that is not one
    // of its sample parameters; with inNotify, 9 for an empty path and 10 for
    // a path longer than 259 characters, else 0.
    virtual int SetSamplePath(const std::string& inPath, int inParamId, bool inNotify) = 0;
    virtual std::vector<int> GetSampleParamIds() const = 0;
    // "*.wav" and the like.
    virtual std::vector<std::string> GetSampleFilePatterns() const = 0;
    // Ordered, without duplicates.
    virtual void AddListener(IListener* inListener) = 0;
    virtual void RemoveListener(IListener* inListener) = 0;
    // The user's sample folders: the only places where the editor may create
    // folders or write sample files.
    virtual std::vector<std::string> GetUserSampleFolders() const = 0;

    // The folder stored sample paths are relative to; empty when there is none.
    virtual std::string GetSamplesRootFolder() const { return {}; }
    // The path the sample parameter holds; empty when none or when the id is
    // not one of its sample parameters.
    virtual std::string GetSamplePath(int /*inParamId*/) const { return {}; }
    // Where a stored sample path is on disk now: kSuccess with the path in
    // outResolvedPath, kEmptySample for an empty path, else why it is not found.
    virtual int FindSample(const std::string& inStoredPath, std::string& outResolvedPath) const
    {
        if (inStoredPath.empty())
            return kEmptySample;
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::u8path(inStoredPath), error))
            return kFileNotFound;
        outResolvedPath = inStoredPath;
        return kSuccess;
    }
    // The text of a result code ("Success", "Internal error", ...); empty for
    // an unknown code.
    static const char* GetErrorText(int inResultCode)
    {
        static constexpr const char* kTexts[] = {"Success",
                                                 "Internal error",
                                                 "Indexer not found",
                                                 "Path not found in indexer",
                                                 "Path doesn't exist on filesystem",
                                                 "Invalid folder path format",
                                                 "File not found on filesystem",
                                                 "Invalid filename format",
                                                 "Invalid node dependency",
                                                 "Empty sample",
                                                 "Path to sample file is too long"};
        return inResultCode >= 0 && inResultCode <= kPathTooLong ? kTexts[inResultCode] : "";
    }
};

} // namespace Vorlake::JuceVorlakeLib
