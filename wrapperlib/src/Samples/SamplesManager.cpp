/*
 * Keeps two parameters per sample in step: a sample parameter holding a record (path plus folder
 * index) and a processor parameter holding the full path of the file. ReadNode turns the XML node
 * into parallel lists in which one index stands for one sample, and the constructor listens to the
 * parameters of both lists. A changed record is resolved against the indexed folders and written
 * to the processor; a changed processor path is turned back into a record. Both come in through
 * ParamChangedNotification, where mBusy stops the manager from answering its own writes. Exports
 * use the same node settings, read without parameter ids.
 */
#include "Samples/SamplesManager.h"

#include "Preset/InstrumentCatalog.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <cctype>

namespace Vorlake::WrapperLib
{
namespace fs = std::filesystem;
namespace
{

using Codes = JuceVorlakeLib::ISamplesManager;

// Items of a ';'-separated list: "a;;b" has an empty middle item, a ';' at the
// very end adds none and an empty value has none.
void AppendListItems(const std::string& inValue, std::vector<std::string>& ioItems, const ActionBuildContext* inExpand)
{
    std::size_t start = 0;
    while (start < inValue.size())
    {
        // Without a further ';' find gives npos, which the clamp turns into the end of the text.
        // The last item then runs to the end, and start moves past the size and stops the loop.
        const std::size_t end = std::min(inValue.find(';', start), inValue.size());
        const std::string item = inValue.substr(start, end - start);
        ioItems.push_back(inExpand != nullptr ? inExpand->ExpandText(item) : item);
        start = end + 1;
    }
}

// The result keeps its dot, as the declared extensions do: "a/kick.old.wav" gives ".wav". A dot
// before the last '/' belongs to a folder, so "kit.v2/kick" gives an empty text. Paths must be in
// '/' form for this.
std::string Extension(const std::string& inPath)
{
    const std::size_t slash = inPath.rfind('/');
    const std::size_t dot = inPath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return inPath.substr(dot);
}

// Weakly canonical in '/' form; empty when the file system refuses it.
std::string CanonicalText(const std::string& inPath)
{
    try
    {
        return PathToGenericUtf8(MakeWeaklyCanonical(Utf8ToPath(inPath)));
    }
    catch (const std::exception& error)
    {
        CLog::Write("internal", kLogError, "Unable to make canonical path of ", inPath, ": ", error.what());
        return {};
    }
}

bool Exists(const std::string& inPath)
{
    // The error_code overload turns a failed disk query into false instead of an exception, so an
    // unreadable place counts as a missing file.
    std::error_code error;
    return fs::exists(Utf8ToPath(inPath), error);
}

// Forwards to the controller by reference, so the controller must outlive this host and the
// manager that shares ownership of it.
class ControllerSamplesHost final : public ISamplesManagerHost
{
public:
    explicit ControllerSamplesHost(BaseController& inController) : mController(inController) {}
    std::string GetParamData(std::uint32_t inParamId) override
    {
        return std::string(mController.GetParamStringValue(inParamId));
    }
    void SetParamValue(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue) override
    {
        mController.SetParamValue(inSource, inParamId, inValue);
    }
    void RegisterParamListener(std::uint32_t inParamId, IParamListener* inListener) override
    {
        mController.RegisterParamListener(inParamId, inListener);
    }
    // The descriptor's name: it is the key under which presets store the
    // sample's record (a parameter object shows its display name instead).
    std::string GetParamName(std::uint32_t inParamId) override
    {
        // The slot lookup comes first so that an unknown id gives an empty name rather than being
        // passed on to the controller.
        return mController.FindParamInSlot(inParamId) != nullptr
                   ? mController.GetParamName(static_cast<std::int32_t>(inParamId))
                   : std::string();
    }
    std::uint32_t TakeEditSourceId() override { return mController.TakeEditSourceId(); }

private:
    BaseController& mController;
};

} // namespace

bool UsesSamples(std::uint32_t inInstrumentId)
{
    return JuceVorlakeLib::InstrumentCatalog::GetCategory(inInstrumentId) ==
           JuceVorlakeLib::InstrumentCategory::Samplers;
}

// The name lists and the subfolder list get one entry per "sample" child, in document order, and
// the id lists do too when inResolveIds is set. Other methods use an index found in one list
// directly in another, so an entry must be added to them together. With inResolveIds false the id
// lists stay empty and the instrument's parameters need not exist. An unknown tag or a missing
// parameter attribute throws.
SamplesManager::NodeSettings SamplesManager::ReadNode(const XmlNode* inNode, ActionBuildContext& ioContext,
                                                      bool inResolveIds)
{
    if (inNode == nullptr)
        KYV_THROW("No samplesmanager node.");
    NodeSettings settings;
    for (const XmlAttribute* attribute = inNode->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        const std::string name(attribute->name(), attribute->name_size());
        const std::string value(XmlValue(attribute));
        // Extensions have their text expanded by the context, while the two ignore lists are taken
        // literally. Other attributes are skipped without an error.
        if (name == "extension")
            AppendListItems(value, settings.mExtensions, &ioContext);
        else if (name == "ignore-export-ext")
            AppendListItems(value, settings.mIgnoredExportExtensions, nullptr);
        else if (name == "ignore-export-folders")
            AppendListItems(value, settings.mIgnoredExportFolders, nullptr);
    }
    const auto text = [&ioContext](const XmlNode* inChild, const char* inName) {
        const XmlAttribute* attribute = FindXmlAttribute(inChild, inName);
        return attribute != nullptr ? ioContext.ExpandText(std::string(XmlValue(attribute))) : std::string();
    };
    // A context without a resolver is treated like an unknown name: both give a negative id and
    // throw, so no negative id reaches the unsigned list below.
    const auto resolve = [&ioContext](const std::string& inName) {
        const std::int64_t id = ioContext.mResolveParamId ? ioContext.mResolveParamId(inName) : -1;
        if (id < 0)
            KYV_THROW("[SAMPLES MANAGER] unknown parameter ", inName);
        return id;
    };
    // The children after template expansion ("for", "replace", "group"...),
    // so that an instrument with many samples can declare them in a loop.
    ioContext.ForEachExpandedChild(
        inNode, {},
        [&](const XmlNode& inChild) {
            const XmlNode* child = &inChild;
            const std::string tag(XmlName(child));
            if (tag != "sample")
                KYV_THROW("[SAMPLES MANAGER] unknown tag name ", tag);
            // Checked before the first push_back, so that the lists are not left with different
            // lengths by a child that lacks one of the two.
            if (FindXmlAttribute(child, "param") == nullptr || FindXmlAttribute(child, "processor_param") == nullptr)
                KYV_THROW("[SAMPLES MANAGER] missing param id for sample and/or processor path ", tag);
            settings.mSampleParamNames.push_back(text(child, "param"));
            settings.mProcessorParamNames.push_back(text(child, "processor_param"));
            if (inResolveIds)
            {
                const std::int64_t sample = resolve(settings.mSampleParamNames.back());
                const std::int64_t processor = resolve(settings.mProcessorParamNames.back());
                settings.mSampleParamIds.push_back(static_cast<std::uint32_t>(sample));
                settings.mProcessorParamIds.push_back(static_cast<std::int32_t>(processor));
            }
            // Pushed even when the attribute is absent: the empty text holds the place, so that
            // the subfolder of the third sample stays at index 2.
            settings.mExportSubfolders.push_back(text(child, "export-subfolder"));
        },
        0);
    // A node without an "extension" attribute accepts wave files. The list is thus not empty
    // afterwards, which the extension check and the file patterns build on.
    if (settings.mExtensions.empty())
        settings.mExtensions.push_back(".wav");
    return settings;
}

// Works from names alone, so the settings of an instrument can be read without its parameters
// being resolved. The extensions are not part of SampleExportInfo and are handed out separately,
// if the caller passes a list for them.
SampleExportInfo SamplesManager::ReadExportInfo(const XmlNode* inNode, ActionBuildContext& ioContext,
                                                const std::string& inInstrumentFullName,
                                                std::vector<std::string>* outExtensions)
{
    NodeSettings settings = ReadNode(inNode, ioContext, false);
    if (outExtensions != nullptr)
        *outExtensions = std::move(settings.mExtensions);
    SampleExportInfo info;
    info.mSampleParamNames = std::move(settings.mSampleParamNames);
    info.mProcessorParamNames = std::move(settings.mProcessorParamNames);
    info.mIgnoredExportExtensions = std::move(settings.mIgnoredExportExtensions);
    info.mIgnoredExportFolders = std::move(settings.mIgnoredExportFolders);
    info.mExportSubfolders = std::move(settings.mExportSubfolders);
    info.mSamplesRootFolder = PathToGenericUtf8(LocateSamplesFolder(inInstrumentFullName));
    return info;
}

std::unique_ptr<SamplesManager> SamplesManager::Create(const XmlNode* inNode, ActionBuildContext& ioContext,
                                                       std::shared_ptr<ISamplesManagerHost> inHost,
                                                       std::uint32_t inInstrumentId, const std::string& inSamplesRoot)
{
    NodeSettings settings = ReadNode(inNode, ioContext);
    return std::make_unique<SamplesManager>(std::move(inHost), inInstrumentId, inSamplesRoot, std::move(settings));
}

// Builds the manager for a live controller. The checks run in order: node, category, controller,
// preset manager. The node is read before the last three, so an error inside it is the one
// reported first.
std::unique_ptr<SamplesManager> SamplesManager::Create(const XmlNode* inNode, ActionBuildContext& ioContext)
{
    if (inNode == nullptr)
        KYV_THROW("No samplesmanager node.");
    const std::string root = PathToGenericUtf8(
        LocateSamplesFolder(JuceVorlakeLib::InstrumentCatalog::GetFullName(ioContext.mInstrumentId, true)));
    NodeSettings settings = ReadNode(inNode, ioContext);
    if (!UsesSamples(ioContext.mInstrumentId))
        KYV_THROW("[SamplesManager] You need to add the current instrumentId to `JuceVorlakeLib::UsesSamples`");
    if (ioContext.mController == nullptr)
        KYV_THROW("[SamplesManager] Controller not initialized");
    if (ioContext.mController->GetPresetManager() == nullptr)
        KYV_THROW("[SamplesManager] Preset Manager not initialized");
    return std::make_unique<SamplesManager>(std::make_shared<ControllerSamplesHost>(*ioContext.mController),
                                            ioContext.mInstrumentId, root, std::move(settings));
}

// Throws for an instrument outside the sampler category or a null host, before any listener is
// registered. The edit source id taken here marks the manager's own writes in SetDataParam.
SamplesManager::SamplesManager(std::shared_ptr<ISamplesManagerHost> inHost, std::uint32_t inInstrumentId,
                               const std::string& inSamplesRoot, NodeSettings inSettings)
    : mHost(std::move(inHost)), mSettings(std::move(inSettings)), mSamplesRoot(inSamplesRoot),
      mInstrumentId(inInstrumentId)
{
    if (!UsesSamples(inInstrumentId))
        KYV_THROW("[SamplesManager] You need to add the current instrumentId to `JuceVorlakeLib::UsesSamples`");
    if (mHost == nullptr)
        KYV_THROW("[SamplesManager] Controller not initialized");
    mListenerId = mHost->TakeEditSourceId();
    for (const std::uint32_t id : mSettings.mSampleParamIds)
        mHost->RegisterParamListener(id, this);
    for (const std::int32_t id : mSettings.mProcessorParamIds)
        mHost->RegisterParamListener(static_cast<std::uint32_t>(id), this);
    mIndexer = std::make_unique<FilePathIndexer>();
    int slot = -1;
    // The samples root goes in as the first folder of the new indexer, so that records relative to
    // it can be resolved. The slot it lands in is not kept.
    mIndexer->AddPath(mSamplesRoot, slot);
}

SamplesManager::~SamplesManager() = default;

const std::string& SamplesManager::GetKind() const
{
    static const std::string kKind = "samplesmanager";
    return kKind;
}

// The returned position is also the position of the matching processor parameter. With a duplicate
// id the first entry wins; -1 means that the id is no sample parameter.
int SamplesManager::IndexOfSample(std::uint32_t inParamId) const
{
    const auto& ids = mSettings.mSampleParamIds;
    const auto found = std::find(ids.begin(), ids.end(), inParamId);
    return found != ids.end() ? static_cast<int>(found - ids.begin()) : -1;
}

bool SamplesManager::AddSamplesFolder(const std::string& inFolder, int& outSlot)
{
    return mIndexer->AddPath(inFolder, outSlot);
}

// An unused slot gives the same code as a slot out of range, and outText is then left unchanged.
int SamplesManager::GetFolderText(int inSlot, std::string& outText) const
{
    if (mIndexer == nullptr || inSlot < 0 || inSlot >= mIndexer->GetSlotCount() || mIndexer->GetSlot(inSlot).empty())
        return Codes::kPathNotInIndexer;
    outText = mIndexer->GetSlot(inSlot);
    return Codes::kSuccess;
}

// Finds the file of a record. The record's folder index matters only when it is -1, which lets an
// existing full path through as it is, without an extension check. Otherwise the used folders are
// tried in slot order and the first one with a matching file wins. On failure outFullPath holds
// the last candidate and the code tells why that one failed: if the first folder is gone and the
// second lacks the file, the result is kFileNotFound with the path in the second.
int SamplesManager::GetSampleFullPath(const AudioSample& inSample, std::string& outFullPath) const
{
    const std::string text(inSample.mPath.View());
    // Going through c_str() cuts the text at its first zero byte, so padding after the path would
    // not become part of the file name.
    outFullPath = text.c_str();
    if (outFullPath.empty())
        return Codes::kEmptySample;
    if (inSample.mFolderIndex == -1 && Exists(outFullPath))
        return Codes::kSuccess;
    if (mIndexer == nullptr)
        return Codes::kIndexerNotFound;
    const std::string relative = outFullPath;
    int result = Codes::kPathNotInIndexer;
    int visited = 0;
    // Counting visited folders lets the loop step over empty slots and still end early: with slots
    // 0 and 2 used, slot 1 is skipped and the loop stops after slot 2.
    for (int slot = 0; slot < FilePathIndexer::kSlotCount && visited < mIndexer->GetUsedCount(); ++slot)
    {
        std::string folder;
        if (GetFolderText(slot, folder) != Codes::kSuccess)
            continue;
        ++visited;
        outFullPath = PathToGenericUtf8(Utf8ToPath(folder + "/" + relative));
        std::error_code error;
        const fs::file_status status = fs::status(Utf8ToPath(folder), error);
        if (!fs::exists(status))
        {
            result = Codes::kPathNotOnFilesystem;
            continue;
        }
        if (fs::is_regular_file(status))
        {
            result = Codes::kInvalidFolderFormat;
            continue;
        }
        if (!Exists(outFullPath))
            result = Codes::kFileNotFound;
        else if (HasSampleExtension(outFullPath))
            return Codes::kSuccess;
        else
            result = Codes::kInvalidFilenameFormat;
    }
    return result;
}

// Lower-cases the file's extension but compares the declared ones as they stand: "Kick.WAV"
// matches a declared ".wav". Declared extensions therefore need their dot and lower-case letters.
bool SamplesManager::HasSampleExtension(const std::string& inPath) const
{
    std::string extension = Extension(inPath);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return std::find(mSettings.mExtensions.begin(), mSettings.mExtensions.end(), extension) !=
           mSettings.mExtensions.end();
}

// Appends to ioFiles without clearing it. The factory files come before the user files, and
// sorting is done within each of the two groups, not across them.
void SamplesManager::ScanSampleFolders(std::vector<std::string>& ioFiles, bool inRecursive) const
{
    // An empty root would turn the folders into "/Factory" and "/User" at the top of the file
    // system.
    if (mSamplesRoot.empty())
        return;
    for (const char* kind : {"/Factory", "/User"})
    {
        const fs::path folder = Utf8ToPath(mSamplesRoot + kind);
        std::error_code error;
        if (!fs::is_directory(folder, error))
            continue;
        // Folder links are not followed: a link in a user folder never takes
        // the scan out of the samples folders.
        std::vector<std::string> found;
        // The file test follows links, so a link to a sample file is listed under the link's own
        // path. An entry that cannot be queried is left out.
        const auto take = [&](const fs::directory_entry& inEntry) {
            std::error_code entryError;
            if (inEntry.is_regular_file(entryError) && HasSampleExtension(PathToGenericUtf8(inEntry.path())))
                found.push_back(PathToGenericUtf8(inEntry.path()));
        };
        if (inRecursive)
        {
            // The error_code forms keep a disk error from throwing: the walk ends there and the
            // files found so far are still listed.
            for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
                 !error && it != end; it.increment(error))
                take(*it);
        }
        else
            for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
                 !error && it != end; it.increment(error))
                take(*it);
        // Directory order is the file system's: the list comes sorted.
        std::sort(found.begin(), found.end());
        ioFiles.insert(ioFiles.end(), found.begin(), found.end());
    }
}

// The limit counts characters, not bytes, and exactly 260 still pass. An empty folder text clears
// the slot. The folder need not exist: a missing one shows up later, when GetSampleFullPath skips
// it with kPathNotOnFilesystem.
bool SamplesManager::SetSamplesFolder(int inSlot, const std::string& inFolder)
{
    if (CharacterCount(inFolder) > 260 || inSlot < 0 || inSlot >= mIndexer->GetSlotCount())
        return false;
    if (inFolder.empty())
        mIndexer->SetSlot(inSlot, {}, -1);
    else
        mIndexer->SetSlot(inSlot, PathToGenericUtf8(MakeLexicallyNormal(Utf8ToPath(inFolder))), 0);
    return true;
}

void SamplesManager::SetDataParam(std::uint32_t inParamId, const void* inBytes, std::size_t inCount)
{
    ParamValue value;
    value.SetData(inCount > 0 ? inBytes : nullptr, inCount);
    // The former value is restored rather than false, because this also runs inside
    // ParamChangedNotification. Clearing the flag there would open the guard halfway, and the next
    // write of the same pass could trigger the handler again.
    const bool wasBusy = mBusy;
    mBusy = true;
    mHost->SetParamValue(mListenerId, inParamId, value);
    mBusy = wasBusy;
}

// Resolves a record and hands the full path to the processor; the record itself is written back
// only on request and only after success. On a resolving error the processor's path is emptied, so
// the previous sample's path does not remain there, while outFullPath keeps the candidate that
// failed for the caller's message.
int SamplesManager::LoadSample(const AudioSample& inSample, std::uint32_t inSampleParamId, bool inStoreRecord,
                               std::string& outFullPath)
{
    outFullPath.clear();
    const int index = IndexOfSample(inSampleParamId);
    if (index < 0)
        return Codes::kInternalError;
    // The shared index is valid here because ReadNode adds the sample id and the processor id
    // together.
    const auto processor = static_cast<std::uint32_t>(mSettings.mProcessorParamIds[static_cast<std::size_t>(index)]);
    const int code = GetSampleFullPath(inSample, outFullPath);
    if (code != Codes::kSuccess)
    {
        SetDataParam(processor, nullptr, 0);
        return code;
    }
    // Counted in characters: 255 pass and 256 are refused. The path is written without a closing
    // zero byte, unlike in LoadSampleFromPath; OnProcessorParam reads both forms alike.
    if (CharacterCount(outFullPath) >= 256)
    {
        SetDataParam(processor, nullptr, 0);
        return Codes::kPathTooLong;
    }
    SetDataParam(processor, outFullPath.data(), outFullPath.size());
    if (inStoreRecord)
    {
        const std::string bytes = JuceVorlakeLib::ISamplesManager::SerializeAudioSample(inSample);
        SetDataParam(inSampleParamId, bytes.data(), bytes.size());
    }
    return Codes::kSuccess;
}

// Splits a path into an indexed folder and the rest. Folders are made canonical before the
// comparison, so inPath must be canonical too. With the folder "/S", the path "/S/User/kick.wav"
// gives the rest "User/kick.wav". The lowest matching slot wins; without a match the result is -1
// and outRest is the whole path.
int SamplesManager::FindFolderOfPath(const std::string& inPath, std::string& outFolder, std::string& outRest) const
{
    const int used = mIndexer != nullptr ? mIndexer->GetUsedCount() : 0;
    for (int slot = 0; slot < used; ++slot)
    {
        std::string text;
        if (GetFolderText(slot, text) != Codes::kSuccess)
        {
            CLog::Write("internal", kLogError, "Unable to reconstruct path ", slot, " ", __FILE__, ":", __LINE__);
            continue;
        }
        const std::string folder = CanonicalText(text);
        // A folder that could not be made canonical comes back empty, and an empty text would be a
        // prefix of whatever path is given, so it is excluded first.
        if (!folder.empty() && folder.size() <= inPath.size() && inPath.compare(0, folder.size(), folder) == 0)
        {
            outFolder = folder;
            outRest = inPath.substr(folder.size());
            if (!outRest.empty() && outRest.front() == '/')
                outRest.erase(0, 1);
            return slot;
        }
    }
    outFolder.clear();
    outRest = inPath;
    return -1;
}

// Turns a file path into a record: relative with its slot when the file lies in an indexed folder,
// otherwise the path as given with folder index -1. The record is stored before the processor is
// written. An unknown sample id stores nothing, and is reported as an error only when the
// processor was to be written.
int SamplesManager::LoadSampleFromPath(const std::string& inPath, std::uint32_t inSampleParamId, bool inWriteProcessor)
{
    const std::string canonical = CanonicalText(inPath);
    std::string folder;
    std::string rest;
    const int slot = FindFolderOfPath(canonical, folder, rest);
    // Outside the folders the caller's own text is used, because rest then holds the canonical
    // form, which is empty when the path could not be made canonical.
    const std::string& recordPath = slot >= 0 ? rest : inPath;
    // The record holds 255 bytes of path: a longer one would be cut to the
    // name of another file, so it is refused and nothing is stored.
    if (recordPath.size() > 255)
    {
        CLog::Write("sample", kLogError, "[SamplesManager] Sample path too long for a record: ", inPath);
        return Codes::kPathTooLong;
    }
    AudioSample sample(recordPath, 0);
    sample.mFolderIndex = slot;
    const int index = IndexOfSample(inSampleParamId);
    if (index >= 0)
    {
        const std::string bytes = JuceVorlakeLib::ISamplesManager::SerializeAudioSample(sample);
        SetDataParam(inSampleParamId, bytes.data(), bytes.size());
    }
    if (!inWriteProcessor)
        return Codes::kSuccess;
    if (index < 0)
        return Codes::kInternalError;
    const auto processor = static_cast<std::uint32_t>(mSettings.mProcessorParamIds[static_cast<std::size_t>(index)]);
    if (inPath.empty())
    {
        SetDataParam(processor, nullptr, 0);
        return Codes::kEmptySample;
    }
    // This limit applies to the full path in characters, whereas the record limit above counts the
    // bytes of the stored part. A file deep in an indexed folder can thus fit its record and still
    // be refused here; 259 characters pass.
    if (CharacterCount(inPath) >= 260)
    {
        SetDataParam(processor, nullptr, 0);
        return Codes::kPathTooLong;
    }
    SetDataParam(processor, inPath.c_str(), inPath.size() + 1);
    return Codes::kSuccess;
}

// Writes the processor side alone and leaves the sample's record as it is. The id is not looked up
// in the settings. The text includes its closing zero byte.
int SamplesManager::SetProcessorSamplePath(const std::string& inPath, std::uint32_t inProcessorParamId)
{
    if (CharacterCount(inPath) >= 260)
    {
        SetDataParam(inProcessorParamId, nullptr, 0);
        return Codes::kPathTooLong;
    }
    SetDataParam(inProcessorParamId, inPath.c_str(), inPath.size() + 1);
    return Codes::kSuccess;
}

// An id that is no sample parameter gives a record with an empty path, which GetSampleFullPath
// answers with kEmptySample.
SamplesManager::AudioSample SamplesManager::GetAudioSample(std::uint32_t inSampleParamId) const
{
    if (IndexOfSample(inSampleParamId) < 0)
        return AudioSample("", -1);
    return JuceVorlakeLib::ISamplesManager::DeserializeAudioSample(mHost->GetParamData(inSampleParamId));
}

// The record is not stored again, since it was just read from the same parameter. An empty sample
// is a normal state and is not logged, but listeners are told the code in either case.
void SamplesManager::LoadAndReport(std::uint32_t inSampleParamId)
{
    const AudioSample sample = GetAudioSample(inSampleParamId);
    std::string fullPath;
    const int code = LoadSample(sample, inSampleParamId, false, fullPath);
    if (code != Codes::kSuccess && code != Codes::kEmptySample && !fullPath.empty())
        CLog::Write("preset", kLogError, "Missing sample: ", fullPath, ": ", FilePathIndexer::GetErrorText(code));
    NotifySampleResolved(inSampleParamId, static_cast<std::uint32_t>(code), fullPath);
}

// Resolves the records again just to report them: no parameter is written, unlike in
// ReloadAllSamples.
void SamplesManager::ReportSampleStatuses()
{
    for (const std::uint32_t id : mSettings.mSampleParamIds)
    {
        std::string fullPath;
        const int code = GetSampleFullPath(GetAudioSample(id), fullPath);
        NotifySampleResolved(id, static_cast<std::uint32_t>(code), fullPath);
    }
}

// Brings the record in line after the processor's path was changed from elsewhere. A relative text
// is taken from the samples root: with root "/S", "User/kick.wav" becomes "/S/User/kick.wav". If
// the record already leads to that file it is left alone, and at most the full path is written
// back. An empty text gets no prefix, skips the comparison and goes on to LoadSampleFromPath.
void SamplesManager::OnProcessorParam(std::size_t inIndex)
{
    const auto processor = static_cast<std::uint32_t>(mSettings.mProcessorParamIds[inIndex]);
    const std::uint32_t sampleId = mSettings.mSampleParamIds[inIndex];
    const std::string bytes = mHost->GetParamData(processor);
    std::string text(bytes.c_str());
    const AudioSample sample = GetAudioSample(sampleId);
    const bool relative = !IsAbsolutePath(Utf8ToPath(text));
    if (relative && !text.empty())
        text = mSamplesRoot + "/" + text;
    std::string resolved;
    // Both sides are compared in canonical form, so two spellings of one file do not cause the
    // record to be rewritten.
    if (GetSampleFullPath(sample, resolved) == Codes::kSuccess && !text.empty() &&
        CanonicalText(text) == CanonicalText(resolved))
    {
        if (relative)
        {
            // Written directly instead of through SetDataParam, because this write carries
            // kSourceProcessorRewrite as its source and not the manager's own id.
            ParamValue value;
            value.SetData(text.c_str(), text.size() + 1);
            mBusy = true;
            mHost->SetParamValue(kSourceProcessorRewrite, processor, value);
            mBusy = false;
        }
        return;
    }
    // An absolute path is already in the processor parameter, so just the record is stored; a
    // relative one must also be replaced there by its full form.
    LoadSampleFromPath(text, sampleId, relative);
}

// The value and the source passed in are not used: the handlers read the parameter back through
// the host. While mBusy is set, notifications are dropped; otherwise writing the processor path
// for a changed record would come back here as a change of the processor. An id found in neither
// list does nothing.
void SamplesManager::ParamChangedNotification(std::uint32_t inParamId, const ParamValue*, std::uint32_t)
{
    if (mBusy)
        return;
    mBusy = true;
    if (IndexOfSample(inParamId) >= 0)
        LoadAndReport(inParamId);
    else
    {
        const auto& ids = mSettings.mProcessorParamIds;
        const auto found = std::find(ids.begin(), ids.end(), static_cast<std::int32_t>(inParamId));
        if (found != ids.end())
            OnProcessorParam(static_cast<std::size_t>(found - ids.begin()));
    }
    mBusy = false;
}

// Reads the records afresh and writes the resolved paths to the processor in declaration order. A
// missing sample is reported and does not stop the ones after it.
void SamplesManager::ReloadAllSamples()
{
    for (const std::uint32_t id : mSettings.mSampleParamIds)
        LoadAndReport(id);
}

// Replaces whatever outInfo held. The names come from the host by id, not from the node's text, so
// they are the keys under which presets store the records.
void SamplesManager::GetExportInfo(SampleExportInfo& outInfo) const
{
    outInfo = {};
    for (const std::uint32_t id : mSettings.mSampleParamIds)
        outInfo.mSampleParamNames.push_back(mHost->GetParamName(id));
    for (const std::int32_t id : mSettings.mProcessorParamIds)
        outInfo.mProcessorParamNames.push_back(mHost->GetParamName(static_cast<std::uint32_t>(id)));
    outInfo.mIgnoredExportExtensions = mSettings.mIgnoredExportExtensions;
    outInfo.mIgnoredExportFolders = mSettings.mIgnoredExportFolders;
    outInfo.mExportSubfolders = mSettings.mExportSubfolders;
    outInfo.mSamplesRootFolder = mSamplesRoot;
}

int SamplesManager::SetSamplePath(const std::string& inPath, int inParamId, bool inNotify)
{
    // Must come before the cast: -1 would turn into the unsigned id 4294967295.
    if (inParamId < 0)
        return Codes::kInternalError;
    return LoadSampleFromPath(inPath, static_cast<std::uint32_t>(inParamId), inNotify);
}

std::vector<int> SamplesManager::GetSampleParamIds() const
{
    return std::vector<int>(mSettings.mSampleParamIds.begin(), mSettings.mSampleParamIds.end());
}

std::vector<std::string> SamplesManager::GetSampleFilePatterns() const
{
    std::vector<std::string> patterns;
    for (const std::string& extension : mSettings.mExtensions)
        patterns.push_back("*" + extension);
    return patterns;
}

// Returns the path without checking that the folder exists; an empty root gives no folder instead
// of "/User".
std::vector<std::string> SamplesManager::GetUserSampleFolders() const
{
    if (mSamplesRoot.empty())
        return {};
    return {mSamplesRoot + "/User"};
}

// Returns the path as stored in the record, which can be relative to an indexed folder; FindSample
// gives the full one.
std::string SamplesManager::GetSamplePath(int inParamId) const
{
    if (inParamId < 0)
        return {};
    const AudioSample sample = GetAudioSample(static_cast<std::uint32_t>(inParamId));
    return std::string(sample.mPath.View());
}

// Looks up a stored path without writing a parameter. On failure outResolvedPath is not cleared
// but holds the last candidate tried, or the stored path if no folder was tried.
int SamplesManager::FindSample(const std::string& inStoredPath, std::string& outResolvedPath) const
{
    AudioSample sample(inStoredPath, 0);
    return GetSampleFullPath(sample, outResolvedPath);
}

} // namespace Vorlake::WrapperLib
