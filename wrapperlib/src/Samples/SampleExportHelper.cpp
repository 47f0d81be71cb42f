/*
 * Moves the sample files that a preset refers to: out with an exported preset, in with an imported
 * one, or to hardware. ParseActionsNode and ParseActionsRoot call each other to find the samples
 * manager node, through included files too, and its settings form the SampleExportInfo that the
 * other functions take. Those look up each sample parameter by prefix and name, choose a
 * destination, and rewrite the preset's record to match where the file will be. The lists they
 * fill or edit describe the copies; nothing is written to disk here.
 */
#include "Samples/SampleExportHelper.h"

#include "Preset/InstrumentCatalog.h"
#include "Samples/FilePathIndexer.h"
#include "actions/ActionBuildContext.h"
#include "actions/ActionFileParsingHelper.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <iterator>

namespace Vorlake::WrapperLib::SampleExportHelper
{
namespace fs = std::filesystem;
namespace
{

using Record = JuceVorlakeLib::ISamplesManager;

// The record of a parameter of the preset; none when the preset lacks it.
std::optional<Record::AudioSample> FindRecord(const JuceVorlakeLib::PresetData& inPreset, const std::string& inKey)
{
    const auto found = inPreset.mData.find(inKey);
    if (found == inPreset.mData.end())
        return std::nullopt;
    return Record::DeserializeAudioSample(found->second);
}

std::string PathText(const Record::AudioSample& inSample)
{
    return std::string(inSample.mPath.View());
}

void StoreRecord(JuceVorlakeLib::PresetData& ioPreset, const std::string& inKey, const fs::path& inPath)
{
    // The record is rebuilt from the path alone, with folder index 0, so nothing else from the old
    // record is carried over.
    Record::AudioSample sample(PathToGenericUtf8(inPath), 0);
    sample.mFolderIndex = 0;
    ioPreset.mData[inKey] = Record::SerializeAudioSample(sample);
}

bool Ignored(const std::vector<std::string>& inList, const std::string& inText)
{
    return std::find(inList.begin(), inList.end(), inText) != inList.end();
}

// The path of a record to send along; none when the preset lacks the
// parameter, the record is empty or its extension is not exported.
std::optional<fs::path> PathToSend(const JuceVorlakeLib::PresetData& inPreset, const std::string& inKey,
                                   const SampleExportInfo& inInfo)
{
    const std::optional<Record::AudioSample> sample = FindRecord(inPreset, inKey);
    if (!sample)
        return std::nullopt;
    const std::string text = PathText(*sample);
    const fs::path path = Utf8ToPath(text);
    // The extension is compared as exact text with its dot, so a listed ".wav" does not cover
    // ".WAV".
    if (text.empty() || Ignored(inInfo.mIgnoredExportExtensions, PathToGenericUtf8(path.extension())))
        return std::nullopt;
    return path;
}

std::string Subfolder(const SampleExportInfo& inInfo, std::size_t inIndex)
{
    return inIndex < inInfo.mExportSubfolders.size() ? inInfo.mExportSubfolders[inIndex] : std::string();
}

// Elements joined with '/' as text: an element that looks absolute stays
// below the ones before it.
fs::path Join(const std::vector<std::string>& inElements)
{
    // Empty elements add no separator: "User", "", "Pack", "a.wav" gives "User/Pack/a.wav". Using
    // the path operator / instead would let an absolute element replace everything before it.
    std::string result;
    for (const std::string& element : inElements)
        if (!element.empty())
            result += (result.empty() ? "" : "/") + element;
    return Utf8ToPath(result);
}

std::string FirstElement(const fs::path& inPath)
{
    return inPath.empty() ? std::string() : PathToGenericUtf8(*inPath.begin());
}

bool SameBytes(const fs::path& inFile, const std::string& inBytes)
{
    std::error_code error;
    // Comparing sizes first avoids reading a file that cannot match. A file-system error counts as
    // different.
    if (!fs::is_regular_file(inFile, error) || fs::file_size(inFile, error) != inBytes.size() || error)
        return false;
    const std::optional<std::string> bytes = ReadDataFile(inFile, inBytes.size(), "preset");
    return bytes && *bytes == inBytes;
}

bool Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(inPath, error);
}

// Whether a path, once its ".." and links are resolved, stays inside the root.
bool InsideRoot(const fs::path& inRoot, const fs::path& inPath)
{
    try
    {
        // The missing rest of a path may begin with "..": normalise once more.
        const fs::path root = MakeLexicallyNormal(MakeWeaklyCanonical(inRoot));
        const fs::path path = MakeLexicallyNormal(MakeWeaklyCanonical(inPath));
        // Comparing element by element keeps "/samples2" from passing as inside "/samples", which
        // a text prefix test would allow. The root itself does not count as inside, and a path
        // that cannot be resolved is treated as outside.
        const auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
        return !root.empty() && rootEnd == root.end() && path != root;
    }
    catch (const std::exception& error)
    {
        CLog::Write("preset", kLogError, "Unable to resolve sample path ", PathToGenericUtf8(inPath), ": ",
                    error.what());
        return false;
    }
}

} // namespace

// Handles one child of an actions root. A samples manager node sets the result directly, and an
// included file is searched only while there is no result yet. Other tags are ignored.
void ParseActionsNode(const XmlNode* inNode, ActionsNodeVisitor& ioVisitor)
{
    const std::string_view tag = XmlName(inNode);
    if (tag == "samplesmanager")
    {
        const std::string fullName = JuceVorlakeLib::InstrumentCatalog::GetFullName(ioVisitor.mInstrumentId, true);
        ioVisitor.mInfo = SamplesManager::ReadExportInfo(inNode, ioVisitor.mContext, fullName, &ioVisitor.mExtensions);
        return;
    }
    if (tag != "xmlfile_actions" || ioVisitor.mInfo)
        return;
    const std::string name = GetRequiredAttribute(inNode, "filename");
    std::string folder;
    // A missing include is logged and skipped, whereas a file that is found but has no root node
    // throws.
    if (!Resources::GetInstance()->FindFile(name, folder, false))
    {
        CLog::Write("description", kLogError, "[XML] Could not get file: ", name);
        return;
    }
    // The path is normalised to one text form because the guard recognises files by it. The guard
    // has to stay in scope until the nested ParseActionsRoot returns.
    const std::string path = PathToGenericUtf8(Utf8ToPath(folder + name));
    // A file that includes itself, directly or not, would be read without end.
    ActionFileParsingHelper::FileChainGuard guard(ioVisitor.mContext, path);
    // The document and its text are kept here because root points into them; they must outlive the
    // parsing below.
    XmlRapidDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRootNode(Utf8ToPath(path), document, text);
    if (root == nullptr)
        KYV_THROW("Node (", "rootnode", ") required not defined ");
    // The include is parsed into a visitor of its own, and the info and extensions are taken over
    // together only if it held a samples manager.
    ActionsNodeVisitor included{ioVisitor.mContext, ioVisitor.mInstrumentId, std::nullopt, {}};
    ParseActionsRoot(root, PathToGenericUtf8(Utf8ToPath(path).parent_path()), included);
    if (included.mInfo)
    {
        ioVisitor.mInfo = std::move(included.mInfo);
        ioVisitor.mExtensions = std::move(included.mExtensions);
    }
}

void ParseActionsRoot(const XmlNode* inRoot, const std::string& inFolder, ActionsNodeVisitor& ioVisitor)
{
    // The constants go into the context first, because the children are expanded with that same
    // context.
    ActionFileParsingHelper::ParseActionConstants(inRoot, ioVisitor.mContext, inFolder);
    ioVisitor.mContext.ForEachExpandedChild(
        inRoot, {}, [&ioVisitor](const XmlNode& inChild) { ParseActionsNode(&inChild, ioVisitor); });
}

// Puts the number before the last extension and keeps the folder: "Pack/kick.wav" with 2 gives
// "Pack/kick_2.wav", and "a.b.wav" gives "a.b_2.wav".
fs::path MakeNumberedFileName(const fs::path& inPath, int inNumber)
{
    fs::path result = inPath;
    const fs::path extension = inPath.extension();
    result.replace_extension();
    result += "_" + std::to_string(inNumber);
    result += extension;
    return result;
}

// Lists one transfer per exportable sample and points the record at the destination inside the
// export. Transfers are appended, so outFiles may already hold others. Parameters without a sample
// to send keep their record as it was.
void CollectSamplesForExport(JuceVorlakeLib::PresetData& ioPreset, std::vector<SampleFileTransfer>& outFiles,
                             const SampleExportInfo& inInfo, const std::string& inPrefix)
{
    const fs::path root = Utf8ToPath(inInfo.mSamplesRootFolder);
    for (std::size_t i = 0; i < inInfo.mSampleParamNames.size(); ++i)
    {
        const std::string key = inPrefix + inInfo.mSampleParamNames[i];
        const std::optional<fs::path> found = PathToSend(ioPreset, key, inInfo);
        if (!found)
            continue;
        const fs::path& path = *found;
        SampleFileTransfer transfer;
        if (IsAbsolutePath(path))
            transfer.mSource = path;
        else
        {
            const std::string generic = PathToGenericUtf8(path);
            // The folder text is matched anywhere in the relative path. Skipping happens before
            // StoreRecord, so an ignored sample keeps its record. Absolute paths are not tested.
            if (std::any_of(
                    inInfo.mIgnoredExportFolders.begin(), inInfo.mIgnoredExportFolders.end(),
                    [&generic](const std::string& inFolder) { return generic.find(inFolder) != std::string::npos; }))
                continue;
            transfer.mRoot = root;
            transfer.mSource = Utf8ToPath(inInfo.mSamplesRootFolder + "/" + generic);
        }
        // Relative factory samples keep their path. Others are regrouped by parameter subfolder
        // and pack: "/home/kick.wav" with subfolder "Drums" and pack "Mine" becomes
        // "User/Drums/Mine/kick.wav".
        if (!IsAbsolutePath(path) && FirstElement(path) == "Factory")
            transfer.mDestination = path;
        else
            transfer.mDestination =
                Join({"User", Subfolder(inInfo, i), ioPreset.mId.mPack, PathToGenericUtf8(path.filename())});
        StoreRecord(ioPreset, key, transfer.mDestination);
        outFiles.push_back(std::move(transfer));
    }
}

// Decides for each received file whether it must be written and where. On return, a handled entry
// left in ioFiles has its full destination path, while an entry whose content need not or may not
// be written is erased. False means that at least one file was refused or found no free name; the
// remaining parameters are still processed.
bool ImportSamples(JuceVorlakeLib::PresetData& ioPreset, std::vector<JuceVorlakeLib::FileToImport>& ioFiles,
                   const SampleExportInfo& inInfo, const std::string& inPrefix)
{
    const std::string& rootText = inInfo.mSamplesRootFolder;
    const fs::path root = Utf8ToPath(rootText);
    const auto underRoot = [&rootText](const fs::path& inRelative) {
        return Utf8ToPath(rootText + "/" + PathToGenericUtf8(inRelative));
    };
    bool allPlaced = true;
    for (std::size_t i = 0; i < inInfo.mSampleParamNames.size(); ++i)
    {
        const std::string key = inPrefix + inInfo.mSampleParamNames[i];
        const std::optional<Record::AudioSample> sample = FindRecord(ioPreset, key);
        if (!sample)
            continue;
        // Both the record and the file paths are normalised before comparison, so "User/./a.wav"
        // matches "User/a.wav".
        const std::string normal = PathToGenericUtf8(MakeLexicallyNormal(Utf8ToPath(PathText(*sample))));
        if (normal.empty())
            continue;
        const auto entry =
            std::find_if(ioFiles.begin(), ioFiles.end(), [&normal](const JuceVorlakeLib::FileToImport& inFile) {
                return PathToGenericUtf8(MakeLexicallyNormal(inFile.path)) == normal;
            });
        // The preset came without a file for this record, so the record stays as received.
        if (entry == ioFiles.end())
            continue;
        // Erases the entry, which invalidates the iterator, so each call must be followed by
        // continue. The preset's record is not restored here.
        const auto refuse = [&](const fs::path& inWhere) {
            CLog::Write("preset", kLogError, "Sample file refused, it would be written outside the samples folder ",
                        rootText, ": ", PathToGenericUtf8(inWhere));
            ioFiles.erase(entry);
            allPlaced = false;
        };
        fs::path destination = underRoot(entry->path);
        // The received path may contain ".." or pass through a link, so it is checked before it is
        // used as a place to write.
        if (!InsideRoot(root, destination))
        {
            refuse(entry->path);
            continue;
        }
        if (!Exists(destination))
        {
            if (FirstElement(entry->path) == "Factory")
            {
                entry->path = destination;
                continue;
            }
            // Only the file name is kept from the received path; the folders are rebuilt from the
            // preset's own pack and the parameter's subfolder.
            const fs::path target = Join({ioPreset.mId.mFactory ? "Factory" : "User", Subfolder(inInfo, i),
                                          ioPreset.mId.mPack, PathToGenericUtf8(entry->path.filename())});
            if (target == entry->path)
            {
                entry->path = destination;
                continue;
            }
            destination = underRoot(target);
            // The rebuilt path needs its own check, since the pack name comes from the preset and
            // could lead elsewhere.
            if (!InsideRoot(root, destination))
            {
                refuse(target);
                continue;
            }
            // Stored before the existence test because the record must name the new target in both
            // outcomes. If a numbered name is needed later, the record is stored again.
            StoreRecord(ioPreset, key, target);
            if (!Exists(destination))
            {
                entry->path = destination;
                continue;
            }
            // The entry stays relative to the samples folder for now, because the numbered name is
            // derived from it and goes into the record in that form.
            entry->path = target;
        }
        std::error_code error;
        const bool regular = fs::is_regular_file(destination, error);
        const std::string extension = PathToGenericUtf8(destination.extension());
        // An existing file is reused when its bytes are equal, or for these four extensions
        // whatever its content. The received copy is then dropped, and the record already names
        // the existing file.
        if (regular && (SameBytes(destination, entry->content) || extension == ".wav" || extension == ".vrla" ||
                        extension == ".vrlx" || extension == ".sfz"))
        {
            ioFiles.erase(entry);
            continue;
        }
        int number = 1;
        bool identical = false;
        // Looks for the first numbered name that is free or already holds the same bytes. If
        // "a_1.txt" exists with other content and "a_2.txt" does not exist, it stops with number
        // 2.
        for (; number <= kMaxNumberedName; ++number)
        {
            const fs::path candidate = MakeNumberedFileName(destination, number);
            if (!Exists(candidate))
                break;
            if (SameBytes(candidate, entry->content))
            {
                identical = true;
                break;
            }
        }
        // Only a loop that ran out gets past the maximum, since both breaks leave the number
        // within range.
        if (number > kMaxNumberedName)
        {
            CLog::Write("preset", kLogError, "No free numbered name for sample ", PathToGenericUtf8(destination),
                        " after ", kMaxNumberedName, " tries");
            ioFiles.erase(entry);
            allPlaced = false;
            continue;
        }
        // The number found with the full path is applied to the relative path, which goes into the
        // record. The entry is then erased if the same file is already there, or given its full
        // path to be written.
        entry->path = MakeNumberedFileName(entry->path, number);
        StoreRecord(ioPreset, key, entry->path);
        if (identical)
            ioFiles.erase(entry);
        else
            entry->path = underRoot(entry->path);
    }
    return allPlaced;
}

bool CollectSamplesForHardware(JuceVorlakeLib::PresetData& ioPreset, std::vector<SampleFileTransfer>& outFiles,
                               const SampleExportInfo& inInfo, const std::string& inPrefix)
{
    fs::path root;
    try
    {
        // canonical() throws when the folder does not exist, and the function then returns before
        // a record or the list has changed.
        root = fs::canonical(Utf8ToPath(inInfo.mSamplesRootFolder));
    }
    catch (const std::exception& error)
    {
        CLog::Write("preset", kLogError, "Samples folder not found, no sample sent: ", inInfo.mSamplesRootFolder, ": ",
                    error.what());
        return false;
    }
    for (std::size_t i = 0; i < inInfo.mSampleParamNames.size(); ++i)
    {
        const std::string key = inPrefix + inInfo.mSampleParamNames[i];
        const std::optional<fs::path> found = PathToSend(ioPreset, key, inInfo);
        if (!found)
            continue;
        const fs::path& path = *found;
        // Starts with source and destination both equal to the record's path. The branches below
        // replace the one that differs, and the root is set in both cases.
        SampleFileTransfer transfer{path, path, root};
        if (IsAbsolutePath(path))
        {
            transfer.mDestination = Join({"User", ioPreset.mId.mPack, PathToGenericUtf8(path.filename())});
            StoreRecord(ioPreset, key, transfer.mDestination);
        }
        else
            transfer.mSource = root / path;
        // Several parameters, or earlier calls with the same list, may name one file, so an
        // identical transfer is not added again. The record has been updated by then, whether or
        // not the transfer is new.
        const bool listed =
            std::any_of(outFiles.begin(), outFiles.end(), [&transfer](const SampleFileTransfer& inOther) {
                return inOther.mSource == transfer.mSource && inOther.mDestination == transfer.mDestination &&
                       inOther.mRoot == transfer.mRoot;
            });
        if (!listed)
            outFiles.push_back(std::move(transfer));
    }
    return true;
}

} // namespace Vorlake::WrapperLib::SampleExportHelper
