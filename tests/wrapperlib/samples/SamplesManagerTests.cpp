// The samples manager over a small parameter store: records resolved against
// temporary sample folders holding WAV files written here.
#include "Samples/SamplesManager.h"

#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/XmlTools.h"
#include "tests/jucevorlakelib/preset_log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace Vorlake::WrapperLib;
namespace fs = std::filesystem;
using Codes = Vorlake::JuceVorlakeLib::ISamplesManager;
using Record = Vorlake::JuceVorlakeLib::ISamplesManager;

namespace
{

constexpr std::uint32_t kSampler = 10; // a sample-playing instrument of the catalogue
// The letters pair them: a sample parameter holds the serialized record, and its processor
// parameter holds the full path text that the manager derives from it.
constexpr std::uint32_t kSampleA = 100, kProcessorA = 101, kSampleB = 102, kProcessorB = 103;

// Parameters as byte blocks; an edit is announced to the registered listeners
// at once, as on the message thread.
class Store final : public ISamplesManagerHost
{
public:
    // One call of SetParamValue. The source tells who made it: 2 for the user interface, 77 for an
    // id taken from TakeEditSourceId, and kSourceProcessorRewrite for a completed processor path.
    struct Write
    {
        std::uint32_t mSource;
        std::uint32_t mId;
        std::string mBytes;
    };
    // operator[] adds a missing id with empty bytes, so a parameter that was never written reads
    // as empty.
    std::string GetParamData(std::uint32_t inParamId) override { return mData[inParamId]; }
    // Stores and logs the value before telling the listeners, so a listener that reads the
    // parameter back sees the new bytes. Writes made from inside a notification are logged after
    // the edit that caused them: mEdits[0] is the outer edit and mEdits[1] the answer to it.
    void SetParamValue(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue) override
    {
        std::size_t size = 0;
        const std::uint8_t* data = inValue.GetData(size);
        // Built from pointer and size, so zero bytes inside or at the end of the value are kept.
        // Several tests depend on seeing that final zero.
        mData[inParamId] = std::string(reinterpret_cast<const char*>(data), size);
        mEdits.push_back({inSource, inParamId, mData[inParamId]});
        // A listener must not register another one from inside its notification, since growing
        // mListeners would invalidate this loop.
        for (const auto& [id, listener] : mListeners)
            if (id == inParamId)
                listener->ParamChangedNotification(inParamId, &inValue, inSource);
    }
    void RegisterParamListener(std::uint32_t inParamId, IParamListener* inListener) override
    {
        // The pointer is not owned and nothing removes it, so the listener has to live until the
        // last edit of its parameter.
        mListeners.emplace_back(inParamId, inListener);
    }
    std::string GetParamName(std::uint32_t inParamId) override { return "P" + std::to_string(inParamId); }
    // A fixed number that no other writer here uses, so a test can recognise it in mEdits.
    std::uint32_t TakeEditSourceId() override { return 77; }

    // An edit from the user interface (source 2).
    void Edit(std::uint32_t inParamId, const std::string& inBytes)
    {
        ParamValue value;
        value.SetData(inBytes.data(), inBytes.size());
        SetParamValue(2, inParamId, value);
    }

    std::map<std::uint32_t, std::string> mData;
    // Grows over the whole test; a test that counts writes clears it first.
    std::vector<Write> mEdits;
    std::vector<std::pair<std::uint32_t, IParamListener*>> mListeners;
};

// One report to the listener. The ids and codes are held as int so that they compare with the
// enumerators without mixing signs.
struct Status
{
    int mId;
    int mCode;
    std::string mPath;
};

// Keeps the reports in the order they arrive, so a test can check both how many came and which
// parameter each belongs to.
class Listener final : public Codes::IListener
{
public:
    void SampleResolved(std::uint32_t inParamId, std::uint32_t inResultCode, const std::string& inPath) override
    {
        mStatuses.push_back({static_cast<int>(inParamId), static_cast<int>(inResultCode), inPath});
    }
    void SamplesManagerDeleted(Codes* inManager) override { mDeleted = inManager; }
    void SamplesManagerReplaced(Codes*, Codes*) override {}
    std::vector<Status> mStatuses;
    // Kept for comparing addresses; the object is already being destroyed when this is set, so it
    // must not be dereferenced later.
    Codes* mDeleted = nullptr;
};

// Sets the folder index separately from the path, so a test can store an index that does not match
// the folder where the file really is.
std::string Serialized(const std::string& inPath, std::int32_t inFolder)
{
    Record::AudioSample sample(inPath, inPath.empty() ? -1 : 0);
    sample.mFolderIndex = inFolder;
    return Record::SerializeAudioSample(sample);
}

// Each test gets its own root folder and store. The manager is created by Make, because the tests
// differ in extensions and some write their files first.
class SamplesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = (fs::temp_directory_path() /
                 ("kyv_samples_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                    .generic_string();
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        // Resolves symbolic links in the temporary path, which needs the folder to exist. The
        // tests compare whole path texts, so both sides have to start from the same spelling.
        mRoot = fs::canonical(mRoot).generic_string();
        mStore = std::make_shared<Store>();
    }
    void TearDown() override
    {
        // The manager reports its end to mListener. Members are destroyed in reverse order, so
        // without this reset mListener would be gone before the manager that calls it.
        mManager.reset();
        fs::remove_all(mRoot);
    }
    // A short mono WAV file.
    std::string WriteWav(const std::string& inRelative)
    {
        const fs::path path = fs::path(mRoot) / inRelative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        const char header[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x44\xAC\0\0\x88\x58\1\0\2\0\x10\0data\0\0\0\0";
        // sizeof counts the zero bytes inside the header, where strlen would stop at the first
        // one. The 1 taken off is the terminator of the literal.
        out.write(header, sizeof(header) - 1);
        return path.generic_string();
    }
    // Builds the manager with mRoot as its first samples folder. A given extension replaces ".wav"
    // instead of being added to it. The returned reference is valid until mManager is reset.
    SamplesManager& Make(const std::string& inExtensions = {})
    {
        SamplesManager::NodeSettings settings;
        // Both id lists and the subfolder list share one index, so kSampleA belongs to kProcessorA
        // and kSampleB to kProcessorB.
        settings.mSampleParamIds = {kSampleA, kSampleB};
        settings.mProcessorParamIds = {kProcessorA, kProcessorB};
        settings.mExportSubfolders = {"", ""};
        settings.mExtensions = {".wav"};
        if (!inExtensions.empty())
            settings.mExtensions = {inExtensions};
        mManager = std::make_unique<SamplesManager>(mStore, kSampler, mRoot, settings);
        mManager->AddListener(&mListener);
        return *mManager;
    }

    std::string mRoot;
    std::shared_ptr<Store> mStore;
    std::unique_ptr<SamplesManager> mManager;
    Listener mListener;
};

TEST_F(SamplesManagerTest, EmptyRecordReportsEmptySampleAndClearsTheProcessorWithoutLogging)
{
    Make();
    // Written straight into the map, so no listener hears of it. It stands for an older path that
    // the next edit has to clear.
    mStore->mData[kProcessorA] = "/old/path.wav";
    presettest::LogCapture log;
    // The store notifies at once, so the status and the processor write are already there when
    // Edit returns.
    mStore->Edit(kSampleA, Serialized("", -1));
    ASSERT_EQ(mListener.mStatuses.size(), 1u);
    EXPECT_EQ(mListener.mStatuses[0].mId, static_cast<int>(kSampleA));
    EXPECT_EQ(mListener.mStatuses[0].mCode, Codes::kEmptySample);
    EXPECT_EQ(mListener.mStatuses[0].mPath, "");
    EXPECT_EQ(mStore->mData[kProcessorA], "");
    // An empty record is a normal state and not a missing file, so it is reported to listeners but
    // leaves no log entry.
    EXPECT_EQ(log.Find("Missing sample"), "");
    // Damaged bytes read as the empty record.
    mStore->Edit(kSampleA, "not a record");
    EXPECT_EQ(mListener.mStatuses.back().mCode, Codes::kEmptySample);
}

TEST_F(SamplesManagerTest, RecordsResolveAgainstTheFoldersInSlotOrder)
{
    const std::string upper = WriteWav("Factory/kick.WAV");
    // snare.wav exists in both folders, while notes.txt exists in the second one alone.
    WriteWav("second/Factory/snare.wav");
    const std::string lowerSlot = WriteWav("Factory/snare.wav");
    WriteWav("second/Factory/notes.txt");
    const std::string outside = WriteWav("elsewhere/loose.aif");
    std::ofstream(mRoot + "/plainfile") << "x";
    SamplesManager& manager = Make();
    int slot = -1;
    ASSERT_TRUE(manager.AddSamplesFolder(mRoot + "/second", slot));
    // The root given to the constructor already holds slot 0.
    EXPECT_EQ(slot, 1);

    struct Case
    {
        std::string mPath;
        std::int32_t mFolder;
        int mCode;
        std::string mFullPath;
    };
    // Folders are tried from slot 0 upwards and the first usable file wins, so snare.wav comes
    // from the root although its record names folder 3. When nothing fits, the path reported is
    // the one in the last folder tried, as in the none.wav row.
    const Case cases[] = {
        {"Factory/kick.WAV", 0, Codes::kSuccess, upper},
        {"Factory/snare.wav", 3, Codes::kSuccess, lowerSlot}, // the folder index does not choose
        {"Factory/notes.txt", 0, Codes::kInvalidFilenameFormat, mRoot + "/second/Factory/notes.txt"},
        {"Factory/none.wav", 0, Codes::kFileNotFound, mRoot + "/second/Factory/none.wav"},
        {outside, -1, Codes::kSuccess, outside}, // an existing path outside, whatever its extension
        {"", 0, Codes::kEmptySample, ""},
    };
    for (const Case& c : cases)
    {
        std::string full;
        Record::AudioSample sample(c.mPath, 0);
        sample.mFolderIndex = c.mFolder;
        EXPECT_EQ(manager.GetSampleFullPath(sample, full), c.mCode) << c.mPath;
        EXPECT_EQ(full, c.mFullPath) << c.mPath;
    }

    // The last folder tried decides: missing, then a regular file.
    ASSERT_TRUE(manager.SetSamplesFolder(1, mRoot + "/gone"));
    std::string full;
    EXPECT_EQ(manager.GetSampleFullPath(Record::AudioSample("Factory/none.wav", 0), full), Codes::kPathNotOnFilesystem);
    ASSERT_TRUE(manager.SetSamplesFolder(1, mRoot + "/plainfile"));
    EXPECT_EQ(manager.GetSampleFullPath(Record::AudioSample("Factory/none.wav", 0), full), Codes::kInvalidFolderFormat);
    // No usable folder at all.
    ASSERT_TRUE(manager.SetSamplesFolder(1, ""));
    // An empty text takes the folder out of use. With both slots empty, even kick.WAV, which
    // exists on disk, cannot be resolved.
    ASSERT_TRUE(manager.SetSamplesFolder(0, ""));
    EXPECT_EQ(manager.GetSampleFullPath(Record::AudioSample("Factory/kick.WAV", 0), full), Codes::kPathNotInIndexer);
}

TEST_F(SamplesManagerTest, ExtensionsAreMatchedLowerCasedAgainstTheNodeTexts)
{
    WriteWav("Factory/kick.WAV");
    std::string full;
    // The file's extension is lower-cased to ".wav" and compared with the node text as written, so
    // ".WAV" matches nothing. Extensions in a node have to be lower case.
    EXPECT_EQ(Make(".WAV").GetSampleFullPath(Record::AudioSample("Factory/kick.WAV", 0), full),
              Codes::kInvalidFilenameFormat);
}

TEST_F(SamplesManagerTest, MissingSampleIsLoggedReportedAndEmptiesTheProcessor)
{
    Make();
    mStore->mData[kProcessorA] = "/old/path.wav";
    presettest::LogCapture log;
    mStore->Edit(kSampleA, Serialized("Factory/none.wav", 0));
    const std::string expected = mRoot + "/Factory/none.wav";
    // The text after the path is the one that FilePathIndexer::GetErrorText returns for code 6.
    EXPECT_NE(log.Find("Missing sample: " + expected + ": File not found on filesystem"), "");
    ASSERT_EQ(mListener.mStatuses.size(), 1u);
    EXPECT_EQ(mListener.mStatuses[0].mCode, Codes::kFileNotFound);
    EXPECT_EQ(mListener.mStatuses[0].mPath, expected);
    // The old path is removed, so the processor does not go on with a sample that the record no
    // longer names.
    EXPECT_EQ(mStore->mData[kProcessorA], "");
}

TEST_F(SamplesManagerTest, RecordChangeWritesTheFullPathWithoutZeroAndReloadFollowsThePreset)
{
    const std::string kick = WriteWav("Factory/kick.wav");
    const std::string snare = WriteWav("Factory/snare.wav");
    Make();
    mStore->Edit(kSampleA, Serialized("Factory/kick.wav", 0));
    // The path has no zero at its end here. Paths written through LoadSampleFromPath or as a
    // completed processor text do carry one.
    EXPECT_EQ(mStore->mData[kProcessorA], kick);
    EXPECT_EQ(mStore->mEdits.back().mSource, 77u);
    EXPECT_EQ(mListener.mStatuses.back().mCode, Codes::kSuccess);

    // A preset load writes records without notifications; the reload resolves them.
    mStore->mData[kSampleA] = Serialized("Factory/snare.wav", 0);
    mStore->mData[kSampleB] = Serialized("", -1);
    mListener.mStatuses.clear();
    mManager->ReloadAllSamples();
    EXPECT_EQ(mStore->mData[kProcessorA], snare);
    EXPECT_EQ(mStore->mData[kProcessorB], "");
    // One report for each sample parameter, in the order of the settings: first the snare, then
    // the empty record of kSampleB.
    ASSERT_EQ(mListener.mStatuses.size(), 2u);
    EXPECT_EQ(mListener.mStatuses[1].mCode, Codes::kEmptySample);

    // An unknown sample id; a full path of 256 characters is refused.
    std::string full;
    // 999 is not in mSampleParamIds, so there is no processor parameter to write to.
    EXPECT_EQ(mManager->LoadSample(Record::AudioSample("Factory/kick.wav", 0), 999, true, full), Codes::kInternalError);
    // The folder path comes to exactly 240 characters: the root, one slash, and 239 minus the
    // root's length in letters. This needs a root shorter than 239 characters.
    const std::string longFolder = mRoot + "/" + std::string(239 - mRoot.size(), 'd');
    // Ten letters and ".wav" make 14 characters, so the full path has 240 + 1 + 14 = 255, the
    // longest that LoadSample accepts.
    const std::string longName = std::string(255 - 240 - 1 - 4, 'n') + ".wav";
    // WriteWav puts the root in front again, so the root and its slash are cut off here.
    WriteWav(longFolder.substr(mRoot.size() + 1) + "/" + longName);
    int slot = -1;
    ASSERT_TRUE(mManager->AddSamplesFolder(longFolder, slot));
    // Takes the root out of the search, so the long folder is the one that resolves these records.
    ASSERT_TRUE(mManager->SetSamplesFolder(0, ""));
    const Record::AudioSample longRecord(longName, 0);
    ASSERT_EQ(mManager->GetSampleFullPath(longRecord, full), Codes::kSuccess);
    EXPECT_EQ(full.size(), 255u);
    EXPECT_EQ(mManager->LoadSample(longRecord, kSampleA, false, full), Codes::kSuccess);
    // One letter more than longName, which makes 256 characters.
    const std::string tooLongName = std::string(256 - 240 - 1 - 4, 'n') + ".wav";
    WriteWav(longFolder.substr(mRoot.size() + 1) + "/" + tooLongName);
    EXPECT_EQ(mManager->LoadSample(Record::AudioSample(tooLongName, 0), kSampleA, false, full), Codes::kPathTooLong);
    // The refusal also clears the path written by the successful load just before it.
    EXPECT_EQ(mStore->mData[kProcessorA], "");
}

TEST_F(SamplesManagerTest, LoadFromPathStoresRelativeOrUnchangedRecords)
{
    const std::string kick = WriteWav("User/mine/kick.wav");
    SamplesManager& manager = Make();
    // The "." part is there on purpose: the record gets the normalised relative path, while the
    // processor gets the text exactly as passed, with a zero added.
    EXPECT_EQ(manager.LoadSampleFromPath(mRoot + "/User/./mine/kick.wav", kSampleA, true), Codes::kSuccess);
    Record::AudioSample stored = manager.GetAudioSample(kSampleA);
    EXPECT_EQ(std::string(stored.mPath.mText), "User/mine/kick.wav");
    EXPECT_EQ(stored.mKind, 0);
    EXPECT_EQ(stored.mFolderIndex, 0);
    EXPECT_EQ(mStore->mData[kProcessorA], mRoot + "/User/./mine/kick.wav" + std::string(1, '\0'));
    EXPECT_EQ(manager.GetSamplePath(kSampleA), "User/mine/kick.wav");

    // The file does not exist, yet the call succeeds: loading from a path stores the text without
    // looking for the file. Outside the samples folders the record keeps the full path and folder
    // index -1.
    const std::string outside = "/nowhere_kyv/x.wav";
    EXPECT_EQ(manager.LoadSampleFromPath(outside, kSampleA, false), Codes::kSuccess);
    stored = manager.GetAudioSample(kSampleA);
    EXPECT_EQ(std::string(stored.mPath.mText), outside);
    EXPECT_EQ(stored.mFolderIndex, -1);

    // Processor writes: empty, 259 and 260 characters.
    EXPECT_EQ(manager.LoadSampleFromPath("", kSampleA, true), Codes::kEmptySample);
    // An empty path leaves no bytes at all, not even the final zero.
    EXPECT_EQ(mStore->mData[kProcessorA], "");
    // A record path of 255 bytes is stored; one byte more is refused with
    // nothing stored, instead of a record cut to another file's name.
    const std::string path255 = "/" + std::string(254, 'p');
    EXPECT_EQ(manager.LoadSampleFromPath(path255, kSampleA, true), Codes::kSuccess);
    EXPECT_EQ(std::string(manager.GetAudioSample(kSampleA).mPath.mText), path255);
    EXPECT_EQ(manager.LoadSampleFromPath(path255 + "p", kSampleA, true), Codes::kPathTooLong);
    EXPECT_EQ(std::string(manager.GetAudioSample(kSampleA).mPath.mText), path255);
    // Refused at the record limit, so the processor keeps the earlier path too. The refusal
    // further down comes from the processor limit, and that one empties the processor.
    EXPECT_EQ(mStore->mData[kProcessorA], path255 + std::string(1, '\0'));
    // Inside a folder the record keeps the relative part; the processor path
    // still stops at 259 characters.
    const std::string deep = mRoot + "/User/" + std::string(259 - mRoot.size() - 6, 'q');
    EXPECT_EQ(manager.LoadSampleFromPath(deep, kSampleA, true), Codes::kSuccess);
    EXPECT_EQ(mStore->mData[kProcessorA].size(), 260u);
    // 260 characters are one too many for the processor, although the relative record path is far
    // shorter than the full one.
    EXPECT_EQ(manager.LoadSampleFromPath(deep + "q", kSampleA, true), Codes::kPathTooLong);
    EXPECT_EQ(mStore->mData[kProcessorA], "");
    EXPECT_EQ(manager.LoadSampleFromPath(kick, 999, true), Codes::kInternalError);

    EXPECT_EQ(manager.SetProcessorSamplePath("", kProcessorB), Codes::kSuccess);
    // Called directly, an empty path is a success and writes a single zero byte, unlike
    // LoadSampleFromPath with an empty text, which leaves the parameter without bytes.
    EXPECT_EQ(mStore->mData[kProcessorB], std::string(1, '\0'));
    EXPECT_EQ(manager.SetProcessorSamplePath(std::string(260, 'p'), kProcessorB), Codes::kPathTooLong);
    EXPECT_EQ(mStore->mData[kProcessorB], "");
    // Changes through the editor's view report nothing.
    EXPECT_TRUE(mListener.mStatuses.empty());
}

// Covers the other direction: a text written to the processor parameter is compared with the file
// that the current record resolves to, and the record changes when the two differ.
TEST_F(SamplesManagerTest, ProcessorWritesAreCompletedOrBecomeNewRecords)
{
    const std::string kick = WriteWav("Factory/kick.wav");
    const std::string snare = WriteWav("Factory/snare.wav");
    Make();
    mStore->Edit(kSampleA, Serialized("Factory/kick.wav", 0));
    // Kept as raw bytes, so the check below would notice a record rewritten with the same path but
    // other fields.
    const std::string record = mStore->mData[kSampleA];
    mListener.mStatuses.clear();

    // The same file as a relative text: completed with the root, source 3, record untouched.
    mStore->mEdits.clear();
    mStore->Edit(kProcessorA, "Factory/kick.wav");
    // The first entry is the edit itself and the second the completed path. That second write is
    // announced to the manager as well, and the count of two shows that it is not answered again.
    ASSERT_EQ(mStore->mEdits.size(), 2u);
    EXPECT_EQ(mStore->mEdits[1].mSource, SamplesManager::kSourceProcessorRewrite);
    EXPECT_EQ(mStore->mData[kProcessorA], kick + std::string(1, '\0'));
    EXPECT_EQ(mStore->mData[kSampleA], record);

    // The same file as a full path: nothing written.
    mStore->mEdits.clear();
    mStore->Edit(kProcessorA, kick);
    // The one write is the edit. Without a zero at its end the full path is still recognised as
    // the current file.
    EXPECT_EQ(mStore->mEdits.size(), 1u);

    // Another file, relative: a new record, and the completed text written back.
    mStore->Edit(kProcessorA, "Factory/snare.wav");
    // The new text lies under the root, so the record stores the relative form while the processor
    // gets the full path.
    EXPECT_EQ(mManager->GetSamplePath(kSampleA), "Factory/snare.wav");
    EXPECT_EQ(mStore->mData[kProcessorA], snare + std::string(1, '\0'));
    EXPECT_TRUE(mListener.mStatuses.empty());
}

TEST_F(SamplesManagerTest, TellsListenersWhenDestroyedAndGivesItsExportSettings)
{
    Make(".aif");
    // Each extension becomes a file pattern by putting a star in front of it.
    EXPECT_EQ(mManager->GetSampleFilePatterns(), std::vector<std::string>{"*.aif"});
    EXPECT_EQ(mManager->GetSampleParamIds(), (std::vector<int>{100, 102}));
    SampleExportInfo info;
    mManager->GetExportInfo(info);
    // The names come from the store, which builds them as P and the id. Export works with names
    // because a preset keeps its data by parameter name.
    EXPECT_EQ(info.mSampleParamNames, (std::vector<std::string>{"P100", "P102"}));
    EXPECT_EQ(info.mProcessorParamNames, (std::vector<std::string>{"P101", "P103"}));
    EXPECT_EQ(info.mSamplesRootFolder, mRoot);
    // Taken before the reset, since the unique_ptr is null afterwards. The address is compared and
    // not used.
    Codes* manager = mManager.get();
    mManager.reset();
    EXPECT_EQ(mListener.mDeleted, manager);
}

TEST(SamplesManagerCreation, RefusesInstrumentsThatPlayNoSamples)
{
    auto store = std::make_shared<Store>();
    try
    {
        SamplesManager manager(store, 25, "/s", {});
        // Reached when the constructor returns without throwing, so a missing exception fails the
        // test too.
        ADD_FAILURE();
    }
    catch (const Vorlake::CException& error)
    {
        // A find result of 0 means that the message starts with this text; anything may follow it.
        EXPECT_EQ(
            std::string(error.what())
                .find("[SamplesManager] You need to add the current instrumentId to `JuceVorlakeLib::UsesSamples`"),
            0u)
            << error.what();
    }
}

// A "samplesmanager" node read with parameter names A1, A2, B1, B2.
class SamplesNodeTest : public ::testing::Test
{
protected:
    SamplesNodeTest()
    {
        // Stands in for the parameter table: known names give their id and others give -1, which
        // the reader turns into an "unknown parameter" error.
        mContext.mResolveParamId = [](const std::string& inName) -> std::int64_t {
            static const std::map<std::string, std::int64_t> kIds = {
                {"A1", 100}, {"A2", 101}, {"B1", 102}, {"B2", 103}};
            const auto found = kIds.find(inName);
            return found != kIds.end() ? found->second : -1;
        };
        // Lets a test write EXT in an attribute and check that it is read as ".flac".
        mContext.AddStringConstant("EXT", ".flac", false);
    }
    // Parses a text and reads its root node. The result is returned by value, so it stays usable
    // when the next call replaces the text and the nodes.
    SamplesManager::NodeSettings Read(std::string inXml)
    {
        // rapidxml parses in place: it changes the buffer, and its nodes point into it. The text
        // therefore has to be a member that lives as long as the document's nodes are used.
        mText = std::move(inXml);
        mDocument.parse<0>(mText.data());
        return SamplesManager::ReadNode(mDocument.first_node(), mContext);
    }
    // Gives the message of a failed read, or an empty text when nothing was thrown. An empty text
    // contains no expected message, so a read that wrongly succeeds fails the comparison.
    std::string Error(const std::string& inXml)
    {
        try
        {
            Read(inXml);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return {};
    }
    ActionBuildContext mContext;
    XmlRapidDocument mDocument;
    std::string mText;
};

TEST_F(SamplesNodeTest, ReadsListsAndSamplesInDocumentOrder)
{
    const auto settings = Read(R"(<samplesmanager extension=".wav;EXT;" ignore-export-ext=".asd;;x" other="1"
        ignore-export-folders="Factory" extension=".aif">
      <sample param="A1" processor_param="A2" export-subfolder="Kicks"/>
      <sample param="B1" processor_param="B2"/>
    </samplesmanager>)");
    // The two extension attributes add up in document order, EXT is replaced by its constant, and
    // the empty piece after the last semicolon is dropped. The ignore list below keeps its empty
    // piece: ".asd;;x" gives three entries. The unknown attribute "other" has no effect.
    EXPECT_EQ(settings.mExtensions, (std::vector<std::string>{".wav", ".flac", ".aif"}));
    EXPECT_EQ(settings.mIgnoredExportExtensions, (std::vector<std::string>{".asd", "", "x"}));
    EXPECT_EQ(settings.mIgnoredExportFolders, std::vector<std::string>{"Factory"});
    EXPECT_EQ(settings.mSampleParamIds, (std::vector<std::uint32_t>{100, 102}));
    EXPECT_EQ(settings.mProcessorParamIds, (std::vector<std::int32_t>{101, 103}));
    // A sample without a subfolder still adds an empty entry, which keeps this list in step with
    // the id lists.
    EXPECT_EQ(settings.mExportSubfolders, (std::vector<std::string>{"Kicks", ""}));
    // Without an extension attribute the node falls back to ".wav".
    EXPECT_EQ(Read("<samplesmanager/>").mExtensions, std::vector<std::string>{".wav"});

    // The name form reads names that no resolver knows.
    mText = R"(<samplesmanager ignore-export-ext=".asd"><sample param="X1" processor_param="X2"/></samplesmanager>)";
    // Parsing again replaces the earlier nodes, and mText was assigned first because the new nodes
    // point into it.
    mDocument.parse<0>(mText.data());
    // X1 and X2 are unknown to the resolver, where ReadNode would fail. This form keeps the names
    // as written and asks for no ids.
    const SampleExportInfo info = SamplesManager::ReadExportInfo(mDocument.first_node(), mContext, "Istrel");
    EXPECT_EQ(info.mSampleParamNames, std::vector<std::string>{"X1"});
    EXPECT_EQ(info.mProcessorParamNames, std::vector<std::string>{"X2"});
    EXPECT_EQ(info.mIgnoredExportExtensions, std::vector<std::string>{".asd"});
    EXPECT_EQ(info.mExportSubfolders, std::vector<std::string>{""});
}

// Samples declared in a loop are read like written-out ones, in loop order;
// a child the loop produces that is no "sample" still fails.
TEST_F(SamplesNodeTest, SamplesDeclaredInALoopAreRead)
{
    // IDX is replaced inside the attribute texts, so the first pass reads A1, B1 and Kit1 and the
    // second A2, B2 and Kit2. That gives the ids 100 and 101 for the samples, 102 and 103 for the
    // processors.
    const auto settings = Read(R"(<samplesmanager>
      <for src="IDX" from="1" to="2"><sample param="AIDX" processor_param="BIDX" export-subfolder="KitIDX"/></for>
    </samplesmanager>)");
    EXPECT_EQ(settings.mSampleParamIds, (std::vector<std::uint32_t>{100, 101}));
    EXPECT_EQ(settings.mProcessorParamIds, (std::vector<std::int32_t>{102, 103}));
    EXPECT_EQ(settings.mExportSubfolders, (std::vector<std::string>{"Kit1", "Kit2"}));
    const std::string error =
        Error(R"(<samplesmanager><for src="IDX" from="1" to="1"><sound/></for></samplesmanager>)");
    EXPECT_EQ(error.find("[SAMPLES MANAGER] unknown tag name sound"), 0u) << error;
}

TEST_F(SamplesNodeTest, BadNodesFailWithTheirMessage)
{
    // One row for each kind of failure: a sample that lacks an attribute, a child with another tag
    // name, and a parameter name for which the resolver returns -1.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<samplesmanager><sample param="A1"/></samplesmanager>)",
         "[SAMPLES MANAGER] missing param id for sample and/or processor path sample"},
        {R"(<samplesmanager><sound param="A1" processor_param="A2"/></samplesmanager>)",
         "[SAMPLES MANAGER] unknown tag name sound"},
        {R"(<samplesmanager><sample param="A1" processor_param="Z9"/></samplesmanager>)",
         "[SAMPLES MANAGER] unknown parameter Z9"},
    };
    for (const auto& [xml, message] : cases)
        EXPECT_EQ(Error(xml).find(message), 0u) << Error(xml);
    // A null node raises the exception too, so a caller without such a node cannot mistake the
    // result for default settings.
    EXPECT_THROW(SamplesManager::ReadNode(nullptr, mContext), Vorlake::CException);
}

} // namespace
