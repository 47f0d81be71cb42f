// Sample files travelling with presets through the controller: the sample
// settings of an instrument that no slot holds, read from its actions file
// (with included files) in the resources, and a bank exported and imported
// through the preset manager with the files in a samples folder of the test.
#include "ActionsFileTest.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetBank.h"
#include "PresetManager/PresetManager.h"
#include "Samples/SampleExportHelper.h"
#include "Samples/SamplesManager.h"
#include "basictools/Resources.h"
#include "basictools/TextEncoding.h"
#include "tests/support/TestWavFile.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

namespace fs = std::filesystem;
using Vorlake::JuceVorlakeLib::FileToImport;
using Vorlake::JuceVorlakeLib::PresetBankFolders;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;
using Vorlake::WrapperLib::BaseController;
using Vorlake::WrapperLib::SampleExportInfo;
using Vorlake::WrapperLib::SampleFileTransfer;
using Record = Vorlake::JuceVorlakeLib::ISamplesManager;

// A sampler of the catalogue that no slot of the controller holds.
constexpr std::uint32_t kSampler = 10;

std::string Serialized(const std::string& inPath)
{
    return Record::SerializeAudioSample(Record::AudioSample(inPath, 0));
}

std::string RecordPath(const PresetData& inPreset, const std::string& inParam)
{
    const auto found = inPreset.mData.find(inParam);
    if (found == inPreset.mData.end())
        return "<none>";
    const auto sample = Record::DeserializeAudioSample(found->second);
    return std::string(sample.mPath.mText);
}

std::string ReadBytes(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// A short mono WAV file whose samples depend on the frequency.
void WriteSine(const fs::path& inPath, float inFrequency)
{
    fs::create_directories(inPath.parent_path());
    kyvtest::WriteWav(inPath.string(), 1, 8000, 64, [inFrequency](std::uint64_t inFrame, int) {
        return 0.5f * std::sin(6.2831853f * inFrequency * static_cast<float>(inFrame) / 8000.f);
    });
}

PresetData SamplerPreset(const std::string& inPack, const std::string& inName)
{
    PresetData preset(PresetDataId(inPack, inName, "Keys", "Test"));
    preset.mId.mInstrumentId = static_cast<std::int32_t>(kSampler);
    return preset;
}

class SampleTransferTest : public editstest::ActionsFileTest
{
protected:
    SampleTransferTest() : ActionsFileTest("sampletransfer") {}

    void SetUp() override
    {
        ActionsFileTest::SetUp();
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        // The test's folder is searched first for the sampler's actions files.
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder);
        mSamplesRoot = PathToGenericUtf8(Vorlake::WrapperLib::SamplesManager::LocateSamplesFolder("Istrel"));
        ASSERT_FALSE(mSamplesRoot.empty());
        fs::remove_all(mSamplesRoot);
        fs::create_directories(mSamplesRoot);
    }
    void TearDown() override
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        fs::remove_all(mSamplesRoot);
        ActionsFileTest::TearDown();
    }

    // The export settings of the sampler, as the controller finds them.
    std::optional<SampleExportInfo> Lookup()
    {
        SampleExportInfo info;
        if (!mController->GetSamplesExportInfo(kSampler, info))
            return std::nullopt;
        return info;
    }

    fs::path Root() const { return fs::path(mSamplesRoot); }

    std::string mSamplesRoot;
};

// The sampler's file includes another, found in the resources, which holds
// the samples manager; constants of both files and the main file's syntax
// apply inside it.
TEST_F(SampleTransferTest, ExportInfoOfAnInstrumentNoSlotHoldsComesFromItsActionsFileAndIncludes)
{
    Write("Istrel_actions.xml", R"(<rootnode syntax_version="2">
  <constants><string name="SUB" value="Drums"/></constants>
  <param_linked link="nothing here is created"/>
  <xmlfile_actions filename="istrel_samples.xml"/>
</rootnode>)");
    Write("istrel_samples.xml", R"(<rootnode>
  <constants><string name="EXT" value=".aif"/></constants>
  <samplesmanager extension=".wav;${EXT}" ignore-export-ext=".txt;.doc" ignore-export-folders="Factory/Loops">
    <sample param="Sample ${SUB}" processor_param="Path 1" export-subfolder="${SUB}"/>
    <sample param="Sample 2" processor_param="Path 2"/>
  </samplesmanager>
</rootnode>)");
    const std::optional<SampleExportInfo> info = Lookup();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->mSampleParamNames, (std::vector<std::string>{"Sample Drums", "Sample 2"}));
    EXPECT_EQ(info->mProcessorParamNames, (std::vector<std::string>{"Path 1", "Path 2"}));
    EXPECT_EQ(info->mExportSubfolders, (std::vector<std::string>{"Drums", ""}));
    EXPECT_EQ(info->mIgnoredExportExtensions, (std::vector<std::string>{".txt", ".doc"}));
    EXPECT_EQ(info->mIgnoredExportFolders, (std::vector<std::string>{"Factory/Loops"}));
    EXPECT_EQ(info->mSamplesRootFolder, mSamplesRoot);

    // This product's instrument takes slot 0's manager, and slot 0 has none.
    SampleExportInfo own;
    EXPECT_FALSE(mController->GetSamplesExportInfo(BaseController::kMainInstrumentId, own));
}

// Which samples manager wins, when includes are read, and how broken files
// end the lookup: every error is logged with the file and gives no settings.
TEST_F(SampleTransferTest, ExportInfoLookupFollowsIncludesAndLogsEveryFailure)
{
    const std::string manager = R"(<samplesmanager><sample param="First" processor_param="P"/></samplesmanager>)";
    struct Case
    {
        const char* mName;
        std::string mMain;
        std::string mIncluded;   // written as "inc.xml" when not empty
        const char* mFirstParam; // null: no settings
        const char* mLogged;     // a text the log must hold (empty: none asked)
    };
    const Case cases[] = {
        {"last manager wins",
         "<rootnode>" + manager +
             R"(<samplesmanager><sample param="Second" processor_param="P"/></samplesmanager>)"
             "</rootnode>",
         "", "Second", ""},
        {"include read before any manager", R"(<rootnode><xmlfile_actions filename="inc.xml"/></rootnode>)",
         "<rootnode>" + manager + "</rootnode>", "First", ""},
        {"include not read once a manager was found",
         "<rootnode>" + manager + R"(<xmlfile_actions filename="inc.xml"/></rootnode>)", "<notroot/>", "First", ""},
        {"missing include is only logged",
         R"(<rootnode><xmlfile_actions filename="absent.xml"/>)" + manager + "</rootnode>", "", "First",
         "[XML] Could not get file: absent.xml"},
        {"include without filename", R"(<rootnode><xmlfile_actions/></rootnode>)", "", nullptr,
         "Istrel_actions.xml : Attribute (filename) required not defined"},
        {"include without rootnode", R"(<rootnode><xmlfile_actions filename="inc.xml"/></rootnode>)", "<other/>",
         nullptr, "Istrel_actions.xml : Node (rootnode) required not defined"},
        {"include of itself", R"(<rootnode><xmlfile_actions filename="inc.xml"/></rootnode>)",
         R"(<rootnode><xmlfile_actions filename="inc.xml"/></rootnode>)", nullptr, "Files include each other"},
        {"sample without processor_param",
         R"(<rootnode><samplesmanager><sample param="A"/></samplesmanager></rootnode>)", "", nullptr,
         "[SAMPLES MANAGER] missing param id for sample and/or processor path sample"},
        {"main file without rootnode", "<actions/>", "", nullptr,
         "Istrel_actions.xml : Node (rootnode) required not defined"},
        {"no samples manager at all", R"(<rootnode><param_linked/></rootnode>)", "", nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        fs::remove(fs::path(mFolder) / "inc.xml");
        Write("Istrel_actions.xml", c.mMain);
        if (!c.mIncluded.empty())
            Write("inc.xml", c.mIncluded);
        controllertest::LogCapture log;
        const std::optional<SampleExportInfo> info = Lookup();
        if (c.mFirstParam == nullptr)
            EXPECT_FALSE(info.has_value());
        else
        {
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->mSampleParamNames.front(), c.mFirstParam);
        }
        if (*c.mLogged != '\0')
        {
            EXPECT_TRUE(log.Contains(c.mLogged)) << c.mLogged;
        }
    }

    // An instrument without an actions file has no settings and no error.
    fs::remove(fs::path(mFolder) / "Istrel_actions.xml");
    controllertest::LogCapture log;
    EXPECT_FALSE(Lookup().has_value());
    EXPECT_FALSE(log.Contains("[XML] Error on parse file"));
}

// A bank exported and imported again through the preset manager and the
// controller's sample steps: the files go into the bank under their bank
// place, land in the samples folder on import, a clash with a different file
// gets a numbered name, identical files are not written twice, and the
// records follow every move.
TEST_F(SampleTransferTest, BankExportThenImportMovesSampleFilesAndRewritesRecords)
{
    Write("Istrel_actions.xml", R"(<rootnode><samplesmanager extension=".wav;.aif">
  <sample param="Sample 1" processor_param="Path 1" export-subfolder="S"/>
  <sample param="Sample 2" processor_param="Path 2" export-subfolder="S"/>
</samplesmanager></rootnode>)");
    WriteSine(Root() / "User/mine/b.wav", 440.f);
    WriteSine(Root() / "User/mine/kick.aif", 60.f);
    const std::string wavBytes = ReadBytes(Root() / "User/mine/b.wav");
    const std::string kickBytes = ReadBytes(Root() / "User/mine/kick.aif");

    PresetData sampler = SamplerPreset("B", "Drum Kit");
    sampler.mData["Sample 1"] = Serialized("User/mine/b.wav");
    sampler.mData["Sample 2"] = Serialized("User/mine/kick.aif");
    // A preset of this product: slot 0 has no samples manager, nothing moves.
    PresetData own(PresetDataId("B", "Lead", "Lead", "Test"));
    own.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
    own.mData["Sample 1"] = Serialized("User/mine/b.wav");

    Vorlake::WrapperLib::PresetManager& manager = *mController->GetPresetManager();
    const fs::path work = fs::path(mFolder) / "bank";
    fs::create_directories(work);
    const fs::path archive = work / "bank.zip";
    std::vector<PresetData> presets{sampler, own};
    const auto [exported, message] = manager.AddPresetFilesToExport(archive, presets);
    ASSERT_TRUE(exported) << message;
    EXPECT_EQ(RecordPath(presets[0], "Sample 1"), "User/S/B/b.wav");
    EXPECT_EQ(RecordPath(presets[0], "Sample 2"), "User/S/B/kick.aif");
    EXPECT_EQ(RecordPath(presets[1], "Sample 1"), "User/mine/b.wav");

    // The bank carries the files under their place in the bank.
    Vorlake::zip::ZipFile zip;
    zip.ReadArchive(archive);
    const std::string& entry = zip.mFiles.at("Istrel/User/B/Drum Kit");
    EXPECT_NE(entry.find("User/S/B/b.wav"), std::string::npos);
    EXPECT_NE(entry.find("User/S/B/kick.aif"), std::string::npos);

    // The receiving side already has a different kick.aif where the bank puts it.
    WriteSine(Root() / "User/S/B/kick.aif", 90.f);
    const std::string otherKick = ReadBytes(Root() / "User/S/B/kick.aif");
    PresetBankFolders folders;
    folders.presetsRoot = work / "presets";
    folders.packImagesFolder = work / "images";
    fs::create_directories(folders.presetsRoot);

    std::vector<PresetData> imported;
    std::vector<PresetDataId> refused;
    ASSERT_TRUE(manager.ImportBank(archive, imported, refused, folders));
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(imported.size(), 2u);
    const PresetData& drums = imported[0].mId.mName == "Drum Kit" ? imported[0] : imported[1];
    EXPECT_EQ(RecordPath(drums, "Sample 1"), "User/S/B/b.wav");
    EXPECT_EQ(RecordPath(drums, "Sample 2"), "User/S/B/kick_1.aif");
    EXPECT_EQ(ReadBytes(Root() / "User/S/B/b.wav"), wavBytes);
    EXPECT_EQ(ReadBytes(Root() / "User/S/B/kick_1.aif"), kickBytes);
    EXPECT_EQ(ReadBytes(Root() / "User/S/B/kick.aif"), otherKick);
    // Nothing of the samples went below the presets root.
    EXPECT_FALSE(fs::exists(folders.presetsRoot / "User"));

    // Importing the same bank again finds the identical files: nothing is written.
    const auto written = fs::last_write_time(Root() / "User/S/B/kick_1.aif");
    imported.clear();
    ASSERT_TRUE(manager.ImportBank(archive, imported, refused, folders));
    ASSERT_EQ(imported.size(), 2u);
    const PresetData& again = imported[0].mId.mName == "Drum Kit" ? imported[0] : imported[1];
    EXPECT_EQ(RecordPath(again, "Sample 2"), "User/S/B/kick_1.aif");
    EXPECT_FALSE(fs::exists(Root() / "User/S/B/kick_2.aif"));
    EXPECT_EQ(fs::last_write_time(Root() / "User/S/B/kick_1.aif"), written);
    // No stray file anywhere in the samples folder: User, mine with its 2
    // files, S, and B with b.wav, kick.aif and kick_1.aif.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& file : fs::recursive_directory_iterator(Root()))
        ++count;
    EXPECT_EQ(count, 9u);
}

// A crafted bank whose sample entry or bank name, or an export subfolder,
// would lead out of the samples folder: refused on the way through the
// preset manager, nothing written outside.
TEST_F(SampleTransferTest, BankImportRefusesSampleFilesOutsideTheSamplesFolder)
{
    struct Case
    {
        const char* mPack;
        const char* mRecord;
        const char* mSubfolder;
    };
    const Case cases[] = {
        {"B", "Factory/../../x.wav", ""},
        {"B", "User/../../x.wav", ""},
        {"..", "User/x.wav", ""},
        // The archive entry is harmless; the place the import picks is not.
        {"B", "User/x.wav", "../../.."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mPack) + " " + c.mRecord + " " + c.mSubfolder);
        Write("Istrel_actions.xml", std::string(R"(<rootnode><samplesmanager>
  <sample param="Sample 1" processor_param="Path 1" export-subfolder=")") +
                                        c.mSubfolder + R"("/>
</samplesmanager></rootnode>)");
        PresetData preset = SamplerPreset(c.mPack, "Evil");
        preset.mData["Sample 1"] = Serialized(c.mRecord);
        std::ostringstream stream(std::ios::binary);
        Vorlake::JuceVorlakeLib::WritePresetDataToStream(stream, preset);
        Vorlake::JuceVorlakeLib::WriteFilesToImportToStream(stream, {FileToImport{c.mRecord, "evil bytes"}});
        const fs::path work = fs::path(mFolder) / "evil";
        fs::remove_all(work);
        fs::create_directories(work / "presets");
        Vorlake::zip::ZipFile zip;
        ASSERT_TRUE(zip.AddFile("Istrel/User/B/Evil", stream.str()));
        zip.WriteArchive(work / "bank.zip");

        PresetBankFolders folders;
        folders.presetsRoot = work / "presets";
        folders.packImagesFolder = work / "images";
        std::vector<PresetData> imported;
        std::vector<PresetDataId> refused;
        EXPECT_FALSE(mController->GetPresetManager()->ImportBank(work / "bank.zip", imported, refused, folders));
        EXPECT_TRUE(imported.empty());
        const fs::path vendor = Root().parent_path().parent_path();
        for (const fs::path& outside :
             {Root().parent_path() / "x.wav", vendor / "x.wav", vendor / "B" / "x.wav", work / "x.wav"})
            EXPECT_FALSE(fs::exists(outside)) << outside;
        std::size_t written = 0;
        for ([[maybe_unused]] const auto& file : fs::recursive_directory_iterator(Root()))
            ++written;
        EXPECT_EQ(written, 0u);
    }
}

// The hardware step runs before the preset is sent: a full-path sample goes
// to the bank's user folder; without a samples folder nothing is sent.
TEST_F(SampleTransferTest, PresetSentToHardwareCarriesItsSamplesOrIsNotSent)
{
    Write("Istrel_actions.xml", R"(<rootnode><samplesmanager>
  <sample param="Sample 1" processor_param="Path 1"/>
  <sample param="Sample 2" processor_param="Path 2"/>
</samplesmanager></rootnode>)");
    const fs::path outside = fs::path(mFolder) / "elsewhere" / "c.wav";
    WriteSine(outside, 220.f);
    WriteSine(Root() / "Factory/Pads/a.wav", 330.f);
    PresetData preset = SamplerPreset("B", "Pad");
    preset.mData["Sample 1"] = Serialized(outside.generic_string());
    preset.mData["Sample 2"] = Serialized("Factory/Pads/a.wav");

    std::vector<SampleFileTransfer> files;
    ASSERT_TRUE(mController->PrepareToSendToHardware(preset, files));
    const fs::path root = fs::canonical(Root());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], (SampleFileTransfer{outside, "User/B/c.wav", root}));
    EXPECT_EQ(files[1], (SampleFileTransfer{root / "Factory/Pads/a.wav", "Factory/Pads/a.wav", root}));
    EXPECT_EQ(RecordPath(preset, "Sample 1"), "User/B/c.wav");

    // The samples folder is gone: the error is reported, nothing is listed or sent.
    fs::remove_all(Root());
    PresetData second = SamplerPreset("B", "Pad 2");
    second.mData["Sample 1"] = Serialized(outside.generic_string());
    std::vector<SampleFileTransfer> none;
    EXPECT_FALSE(mController->PrepareToSendToHardware(second, none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(RecordPath(second, "Sample 1"), outside.generic_string());
}

// A preset of an older parameter version is converted before it is sent when
// the caller asks for it: the hardware step then lists the sample the
// converted preset names. Without the flag it goes as it is.
TEST_F(SampleTransferTest, APresetSentToHardwareIsConvertedFirstWhenAsked)
{
    // Moves an old record to the factory sample its new version names.
    class RenamingConverter : public Vorlake::WrapperLib::VersionnedPresetConverter
    {
    public:
        bool ConvertPreset(Vorlake::WrapperLib::PresetConversionContext& ioContext) override
        {
            mPartName = ioContext.mPartId.mName;
            mPrefix = ioContext.mNamePrefix;
            ioContext.mPreset->mData["Sample 1"] = Serialized("Factory/Pads/a.wav");
            return true;
        }
        std::string mPartName = "-";
        std::string mPrefix = "-";
    };
    class ConvertingController : public editstest::ActionsController
    {
    public:
        Vorlake::WrapperLib::VersionnedPresetConverter& GetVersionnedPresetConverter() override { return mConverter; }
        RenamingConverter mConverter;
    };
    Write("Istrel_actions.xml", R"(<rootnode><samplesmanager>
  <sample param="Sample 1" processor_param="Path 1"/>
</samplesmanager></rootnode>)");
    WriteSine(Root() / "Factory/Pads/a.wav", 330.f);
    Steinberg::IPtr<ConvertingController> controller = Steinberg::owned(new ConvertingController());
    ASSERT_EQ(controller->initialize(mHost->unknownCast()), Steinberg::kResultOk);
    for (const bool convert : {false, true})
    {
        SCOPED_TRACE(convert);
        controllertest::LogCapture log;
        CLog::GetInstance()->SetCategoryLevel("pc_comm", kLogDebug);
        PresetData preset = SamplerPreset("B", "Old");
        std::vector<SampleFileTransfer> files;
        ASSERT_TRUE(controller->PrepareToSendToHardware(preset, files, convert));
        EXPECT_EQ(files.size(), convert ? 1u : 0u);
        EXPECT_EQ(log.Contains("[PrepareToSendToHardware] Need to convert preset before sending -> Old"), convert);
    }
    // The converter was given the main part: its id, and no key prefix.
    EXPECT_EQ(controller->mConverter.mPartName, "Old");
    EXPECT_EQ(controller->mConverter.mPrefix, "");
    controller->terminate();
}

} // namespace
