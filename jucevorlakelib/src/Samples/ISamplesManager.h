// The samples manager as the rest of the plug-in sees it: the audio-sample
// record that sample parameters hold (and its stored byte form), the lookup of
// an instrument's samples folder, and what the editor relies on of an engine
// slot's manager: its sample parameters, the file patterns of sample files,
// re-pathing a sample parameter, and the listeners told how each sample
// resolved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// A text of at most 255 characters in a fixed buffer: assigned, every byte
// after the text is 0; read from a stored record, the bytes are the stored
// ones (the last always 0).
struct FixedString256
{
    FixedString256() = default;
    // Copies the text up to its first zero and at most 255 characters.
    FixedString256& operator=(std::string_view inText);
    std::string_view View() const { return std::string_view(mText, static_cast<std::size_t>(mLength)); }

    char mText[256] = {};
    std::int64_t mLength = 0;
};

class ISamplesManager
{
public:
    // How a sample path resolved: one unsigned byte, as the manager's
    // operations return it.
    enum ResultCode : std::uint8_t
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
    using Result = std::uint8_t;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // The sample of that sample-record parameter was resolved again: the
        // result code (ResultCode) and the full path it resolved to.
        virtual void SampleResolved(std::uint32_t inParamId, std::uint32_t inResultCode,
                                    const std::string& inFullPath) = 0;
        // From the manager's destructor.
        virtual void SamplesManagerDeleted(ISamplesManager* inManager) = 0;
        virtual void SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inNew) = 0;
    };

    // One chosen sample, as a sample parameter holds it.
    struct AudioSample
    {
        // The empty record: no path, kind and folder index -1.
        AudioSample() = default;
        // A path (cut at 255 characters) of that kind, relative to no folder.
        AudioSample(std::string_view inPath, std::int32_t inKind);

        // Written in this order: the 256 path bytes raw, its length, the kind
        // and the folder index.
        template <class Archive>
        void serialize(Archive& ioArchive, const unsigned int inVersion);

        // In generic form ("/" separators, UTF-8), relative to the registered
        // folder of mFolderIndex, or a full path.
        FixedString256 mPath;
        // 0 in every record that names a sample, -1 in the empty record.
        std::int32_t mKind = -1;
        // The registered sample folder the path is relative to; -1 for a full path.
        std::int32_t mFolderIndex = -1;
    };

    // Tells each listener still registered that the manager goes.
    virtual ~ISamplesManager();

    // The record as one portable binary archive (290 bytes with one-byte values).
    static std::string SerializeAudioSample(const AudioSample& inSample);
    // The record back from its bytes; never throws. Empty bytes, or bytes that
    // begin with a zero, give the empty record silently. Bytes that are no
    // record are logged ("[AudioSample]: Unable to deserialize audio sample
    // data...") and give what was read before the fault; a stored length that
    // does not fit the path is cut to it (logged as a warning). Records of the
    // earlier "KYVSMP" form are still read.
    static AudioSample DeserializeAudioSample(const std::string& inBytes);
    // The folder of an instrument's factory samples: <program data>/Vorlake/
    // Samples/<name>, or <base>/data/sample/<name> beside the module's bundle
    // when the first is missing, empty or inaccessible and the second exists.
    // Logs where (or that none exists); creates nothing.
    static std::filesystem::path LocateSamplesFolder(const std::string& inFolderName);

    // -- The manager's operations (a Result holds a ResultCode) ------------------
    // Registers a sample folder (an existing one keeps its index); outIndex
    // gets the index, or -1 when the folder is refused.
    virtual bool AddSampleFolder(const std::string& inFolder, int& outIndex) = 0;
    // The full path of a record: kEmptySample for an empty path, else the first
    // registered folder (or the path itself for folder index -1) that holds it.
    virtual Result ResolveSamplePath(const AudioSample& inSample, std::string& outFullPath) const = 0;
    // Replaces the folder at an index (an empty text clears it).
    virtual bool SetSampleFolder(int inIndex, const std::string& inFolder) = 0;
    // Resolves the record into the matching sample-path parameter and, with
    // inStoreRecord, stores the record in the sample-record parameter.
    virtual Result SetSample(const AudioSample& inSample, std::uint32_t inParamId, bool inStoreRecord,
                             std::string& outFullPath) = 0;
    // Stores the record of a full path (relative to the folder it lies in) and,
    // with inAlsoSetPath, the path itself in the matching sample-path parameter.
    virtual Result SetSampleFromPath(const std::string& inFullPath, std::uint32_t inParamId, bool inAlsoSetPath) = 0;
    // Writes a path text into a sample-path parameter; kPathTooLong empties it.
    virtual Result SetSamplePath(const std::string& inPath, std::uint32_t inParamId) = 0;
    // The instrument's samples folder (LocateSamplesFolder when the manager was made).
    virtual std::string GetSamplesFolder() const = 0;
    // The record a sample-record parameter holds; the empty record for any other id.
    virtual AudioSample GetSample(std::uint32_t inParamId) const = 0;
    // The ids of the sample-record parameters.
    virtual const std::vector<std::uint32_t>& GetSampleParameters() const = 0;
    // The accepted sample-file extensions, each with its dot.
    virtual const std::vector<std::string>& GetSampleExtensions() const = 0;

    // Ordered, without duplicates. A null pointer is ignored: the destructor
    // tells every entry that the manager goes, and a null entry would crash it.
    void AddListener(IListener* inListener);
    void RemoveListener(IListener* inListener);
    const std::set<IListener*>& GetListeners() const { return mListeners; }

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

protected:
    // SampleResolved to each listener still registered when its turn comes
    // (a listener may leave while another one is told).
    void NotifySampleResolved(std::uint32_t inParamId, std::uint32_t inResultCode, const std::string& inFullPath);

private:
    std::set<IListener*> mListeners;
};

// What the editor's widgets use of a samples manager beyond its own
// operations. Kept in an interface of its own, so that ISamplesManager's
// virtual table holds its eleven operations alone and in their order (an
// overload among them would move the later slots on compilers that group
// overloads, and a module built against that table would call the wrong one).
class IEditorSamplesManager : public ISamplesManager
{
public:
    using ISamplesManager::SetSamplePath;

    // Stores the sample of inPath in the parameter (the change may report a
    // status to the listeners during the call). 1 for an id that is not one
    // of its sample parameters; with inNotify, 9 for an empty path and 10 for
    // a path longer than 259 characters, else 0.
    virtual int SetSamplePath(const std::string& inPath, int inParamId, bool inNotify) = 0;
    virtual std::vector<int> GetSampleParamIds() const = 0;
    // "*.wav" and the like.
    virtual std::vector<std::string> GetSampleFilePatterns() const = 0;
    // The user's sample folders: the only places where the editor may create
    // folders or write sample files (a path read from a preset must not make
    // the editor write outside the user's folders).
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
};

// The editor's operations of a manager; null for none, or for a manager that
// has none of them (its widgets then act as without a manager).
inline IEditorSamplesManager* EditorSamplesOf(ISamplesManager* inManager)
{
    return dynamic_cast<IEditorSamplesManager*>(inManager);
}

// A panel that browses the samples folder of a samples manager. When the
// actions file gives the editor's slot a new manager, the controller attaches
// every such panel of the open editor to it: left on the old manager's
// folder, a panel would offer samples the new one cannot resolve, and each
// sample chosen there would come back as a missing sample.
class ISamplesManagerClient
{
public:
    virtual ~ISamplesManagerClient() = default;
    virtual void AttachSamplesManager(const ISamplesManager& inManager) = 0;
};

} // namespace Vorlake::JuceVorlakeLib
