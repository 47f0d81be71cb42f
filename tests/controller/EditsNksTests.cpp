// NKS: how parameters are named and described in the metadata, the
// performance section from the factory MIDI configuration, the metadata
// request and the key colours, in process and through kyv-host.
#include "ControllerTestSupport.h"
#include "EditsTestSupport.h"

#include "HostTestSupport.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/NksMetadataRules.h"
#include "VorlakeProcessor/ContentLoader.h"
#include "basictools/Resources.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/memorystream.h"
#include "widgets/PopupMenuProvider.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
namespace Meta = nks::metadata::v1;

namespace
{

TEST(NksRules, NamesLoseTheGroupAndSectionTheyRepeat)
{
    struct Case
    {
        const char* mName;
        const char* mGroup;
        const char* mSection;
        const char* mExpected;
    };
    const Case cases[] = {
        {"Osc Mix Level", "Osc", "Mix", "Level"},
        {"Osc Mix 2", "Osc", "Mix", "Mix 2"}, // the rest after "Osc Mix" starts with a digit
        {"Osc Mix", "Osc", "Mix", "Mix"},
        {"Mix Level", "Osc", "Mix", "Level"},
        {"Osc2 Pitch Fine", "Osc2 Main", "Pitch", "Fine"}, // the group cut after its last digit
        {"Volume", "Master", "Main", "Volume"},
        {"Osc", "Osc", "Mix", "Osc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenNksParamName(c.mName, c.mGroup, c.mSection), c.mExpected) << c.mName;

    ParamDescriptor descriptor;
    EXPECT_EQ(NksGroupOf(descriptor), "Master");
    EXPECT_EQ(NksSectionOf(descriptor), "Main");
    descriptor.mParentGroupName = "Osc";
    descriptor.mGroupName = "Osc Mix";
    EXPECT_EQ(NksSectionOf(descriptor), "Mix");
    descriptor.mFlags = kParamSavedInPrefFile;
    EXPECT_TRUE(IsSkippedForNks(descriptor));
    descriptor.mFlags = kParamSavedInPreset;
    EXPECT_FALSE(IsSkippedForNks(descriptor));
    descriptor.mVstFlags = kVstMidiCCHelper;
    EXPECT_TRUE(IsSkippedForNks(descriptor));
}

TEST(NksRules, ValueInformationOfRangesSwitchesAndWaveforms)
{
    ParamDescriptor bipolar;
    bipolar.mMapping.mMin = -1.f;
    bipolar.mMapping.mMax = 1.f;
    const auto info = NksValueInfoOf(bipolar);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, Meta::kBipolar);
    bipolar.mMapping.mMax = 2.f;
    EXPECT_FALSE(NksValueInfoOf(bipolar));

    ParamDescriptor onOff;
    onOff.mDisplayName = "Filter On/Off";
    const auto switchInfo = NksValueInfoOf(onOff);
    ASSERT_TRUE(switchInfo);
    EXPECT_EQ(switchInfo->kind, Meta::kSwitch);
    EXPECT_EQ(switchInfo->names, (std::vector<std::string>{"Off", "On"}));

    ItemList items;
    items.mNames = {"Sine", "Saw Up", "Saw Down", "S&H", "Triangle", "Random", "Noise", "Pulse"};
    ParamDescriptor wave;
    wave.mDisplayName = "Wave";
    wave.mIsList = true;
    wave.mItemList = &items;
    const auto waveInfo = NksValueInfoOf(wave);
    ASSERT_TRUE(waveInfo);
    EXPECT_EQ(waveInfo->kind, Meta::kNamedValues);
    EXPECT_EQ(waveInfo->names,
              (std::vector<std::string>{"sine", "saw", "saw2", "S&H", "triangle", "Rand", "noise", "default"}));
    EXPECT_EQ(waveInfo->count, 8);
    // "Off" names no waveform: the list would be one short, so there is none.
    items.mNames.push_back("Off");
    EXPECT_FALSE(NksValueInfoOf(wave));
    // Other names keep their items to themselves.
    items.mNames.pop_back();
    wave.mDisplayName = "Mode";
    EXPECT_FALSE(NksValueInfoOf(wave));
}

// Key colours of a change, with the parameter values of a map (ids 100 and up).
class KeyColors
{
public:
    KeyColors()
    {
        mZones.mFirstPlayableNote = 100;
        mZones.mFirstNoteColor = 1000;
        mZones.mSplitMode = 101;
        mZones.mSplitPoint = 102;
        mZones.mBassOnOff = 103;
        mZones.mGreyKeys = 104;
        mZones.mLowerSplit = 105;
        mZones.mUpperSplit = 106;
        mZones.mMidiMode = 107;
    }
    // The colour of every key (0: not sent).
    std::vector<int> Of(std::int64_t inId)
    {
        std::vector<int> colors(128, 0);
        const auto value = [this](std::uint32_t inParam) -> std::optional<float> {
            const auto found = mValues.find(inParam);
            return found != mValues.end() ? std::optional<float>(found->second) : std::nullopt;
        };
        const auto item = [this](std::uint32_t inParam) { return static_cast<int>(mValues[inParam]); };
        for (const auto& [key, color] : ComputeNksKeyColors(inId, mZones, value, item))
            colors.at(static_cast<std::size_t>(key)) = color;
        return colors;
    }
    static std::vector<int> Runs(std::initializer_list<std::pair<int, int>> inRuns)
    {
        std::vector<int> colors;
        for (const auto& [count, color] : inRuns)
            colors.insert(colors.end(), static_cast<std::size_t>(count), color);
        return colors;
    }

    NksKeyZoneParams mZones;
    std::map<std::uint32_t, float> mValues;
};

TEST(NksRules, KeyColoursFollowTheKeyZones)
{
    KeyColors colors;
    // First playable note: the keys below it are outside.
    colors.mValues[100] = 21.f;
    EXPECT_EQ(colors.Of(-1), KeyColors::Runs({{21, 17}, {107, 0}}));
    // One key's own colour.
    colors.mValues[1000 + 60] = 6.f;
    EXPECT_EQ(colors.Of(1060), KeyColors::Runs({{60, 0}, {1, 6}, {67, 0}}));
    // Split on at 0.5: 0..63 low, 64..127 high; off: all default. Without a first
    // playable note a full report takes this rule.
    colors.mValues[101] = 1.f;
    colors.mValues[102] = 0.5f;
    EXPECT_EQ(colors.Of(102), KeyColors::Runs({{64, 1}, {64, 6}}));
    colors.mZones.mFirstPlayableNote.reset();
    colors.mValues[101] = 0.f;
    EXPECT_EQ(colors.Of(-1), KeyColors::Runs({{128, 16}}));
    // Bass keys with and without grey keys.
    colors.mValues[103] = 1.f;
    EXPECT_EQ(colors.Of(103), KeyColors::Runs({{21, 17}, {27, 1}, {61, 6}, {19, 17}}));
    colors.mValues[104] = 1.f;
    EXPECT_EQ(colors.Of(104), KeyColors::Runs({{21, 17}, {39, 1}, {49, 6}, {19, 17}}));
    colors.mValues[103] = 0.f;
    EXPECT_EQ(colors.Of(103), KeyColors::Runs({{21, 17}, {88, 16}, {19, 17}}));
    // MIDI modes.
    colors.mValues[107] = 0.75f; // mode 3
    EXPECT_EQ(colors.Of(107), KeyColors::Runs({{36, 17}, {49, 1}, {43, 17}}));
    colors.mValues[107] = 0.5f; // mode 2
    EXPECT_EQ(colors.Of(107), KeyColors::Runs({{36, 17}, {13, 10}, {79, 17}}));
    EXPECT_EQ(colors.Of(105), KeyColors::Runs({{128, 0}})); // splits matter in mode 1 only
    colors.mValues[107] = 0.25f;                            // mode 1: lower 0.4 -> 51, upper 0.6 -> 76
    colors.mValues[105] = 0.4f;
    colors.mValues[106] = 0.6f;
    EXPECT_EQ(colors.Of(105), KeyColors::Runs({{36, 17}, {13, 10}, {2, 17}, {25, 1}, {9, 6}, {43, 17}}));
    // Other parameters send nothing.
    EXPECT_EQ(colors.Of(5), KeyColors::Runs({{128, 0}}));
}

using NksController = editstest::EngineLessController;

class NksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new NksController());
        mHost = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
    }
    void TearDown() override { mController->terminate(); }

    IPtr<NksController> mController;
    IPtr<Vst::HostApplication> mHost;
};

TEST_F(NksTest, PerformanceSectionComesFromTheFactoryConfiguration)
{
    // Without "Tavrin 3" the section is empty.
    EXPECT_TRUE(mController->GetNksPerformanceSection().parameters.empty());

    const std::string path = controllertest::IsolatedHome() + "/nks.prefmidi.xml";
    std::ofstream(path) << R"(<rootnode>
  <midiconfig name="Tavrin 3" factory="1">
    <assignment controller="71" channel="0" paramid="1"/>
    <assignment controller="74" channel="0" paramid="1884"/>
    <assignment controller="76" channel="1" paramid="24"/>
    <assignment controller="5" channel="0" paramid="37"/>
  </midiconfig>
</rootnode>)";
    ASSERT_TRUE(mController->LoadMidiConfigs(path, true, nullptr));
    const Meta::Section section = mController->GetNksPerformanceSection();
    EXPECT_EQ(section.name, "Main");
    ASSERT_EQ(section.parameters.size(), 2u);
    // In the order of the performance controllers (74 before 71), channel 1 only.
    EXPECT_EQ(section.parameters[0].id, 1884u);
    EXPECT_EQ(section.parameters[1].id, 1u);
    EXPECT_EQ(section.parameters[0].name, "Master Volume");
}

TEST_F(NksTest, MetadataIsWrittenToTheHostsStreamInOneWrite)
{
    EXPECT_EQ(mController->getMetadata(nullptr), 1);
    auto* stream = new MemoryStream;
    ASSERT_EQ(mController->getMetadata(stream), 0);
    const std::string text(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    stream->release();
    EXPECT_NE(text.find("\"pages\""), std::string::npos);
    // Every listed parameter of the pages is a host parameter that is saved.
    std::size_t listed = 0;
    for (const Meta::Group& group : mController->GetNksPages())
        for (const Meta::Section& entry : group.sections)
            for (const Meta::Parameter& parameter : entry.parameters)
            {
                ++listed;
                EXPECT_FALSE(IsSkippedForNks(mController->GetDescriptorOfId(parameter.id))) << parameter.id;
            }
    EXPECT_GT(listed, 100u);
    // The 2080 MIDI controller helpers are never listed.
    EXPECT_LT(listed, GetNbVstParams(BaseController::kMainInstrumentId) - 2080);

    // A host stream that takes only part of the document is a failure.
    struct ShortStream : MemoryStream
    {
        tresult PLUGIN_API write(void* inBuffer, int32 inBytes, int32* outWritten) override
        {
            return MemoryStream::write(inBuffer, std::min<int32>(inBytes, 16), outWritten);
        }
    };
    auto* cut = new ShortStream;
    EXPECT_EQ(mController->getMetadata(cut), 1);
    cut->release();
}

TEST_F(NksTest, KeyColoursGoToTheNksHost)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> sent;
    mController->GetNksHostNotifier().SetSender([&sent](std::int32_t inCode, std::int64_t inSize, const void* inData) {
        EXPECT_EQ(inCode, nks::kKeyColorCode);
        EXPECT_EQ(inSize, 8);
        std::int32_t pair[2];
        std::memcpy(pair, inData, sizeof pair);
        sent.emplace_back(pair[0], pair[1]);
        return std::int64_t{1};
    });
    // The description has no key-zone parameters: a full report gives every key colour 16.
    mController->UpdateNksKeyColors(-1);
    ASSERT_EQ(sent.size(), 128u);
    for (std::int32_t key = 0; key < 128; ++key)
        EXPECT_EQ(sent[static_cast<std::size_t>(key)], std::make_pair(key, 16));
    // Other parameters send nothing.
    sent.clear();
    mController->UpdateNksKeyColors(24);
    EXPECT_TRUE(sent.empty());
    mController->GetNksHostNotifier().SetSender(nullptr);
}

// Half a second after the editor opens, an NKS host gets every key colour,
// once; a host without the NKS interface gets no timer.
TEST_F(NksTest, OpeningTheEditorSendsTheKeyColoursAfterHalfASecond)
{
    std::size_t sent = 0;
    mController->GetNksHostNotifier().SetSender([&sent](std::int32_t, std::int64_t, const void*) {
        ++sent;
        return std::int64_t{1};
    });
    IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    // The editor's own start reports the keys its parameters announce; the
    // timer's full report is 128 more.
    const std::size_t before = sent;
    // Runs the message loop until the report is in or MS have passed: a slow
    // machine (or a sanitizer build) may take longer than the timer's half second.
    const auto runUntil = [&](int inMs, std::size_t inCount) {
        const auto started = std::chrono::steady_clock::now();
        while (sent < inCount && std::chrono::steady_clock::now() - started < std::chrono::milliseconds(inMs))
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return sent;
    };
    EXPECT_EQ(runUntil(10000, before + 128u), before + 128u);
    // Well past another period of the timer: nothing more.
    EXPECT_EQ(runUntil(1200, before + 129u), before + 128u) << "the timer fires once";
    view = nullptr;
    mController->GetNksHostNotifier().SetSender(nullptr);
}

// The menu's items, depth first: "name" for an item (with its id),
// "name/" for a sub-menu, each prefixed by its sub-menu path.
void ListMenu(const juce::PopupMenu& inMenu, const std::string& inPrefix, std::vector<std::string>& ioLines,
              std::vector<int>& ioIds)
{
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        const std::string name = inPrefix + item.text.toStdString();
        if (item.subMenu != nullptr)
        {
            ioLines.push_back(name + "/");
            ListMenu(*item.subMenu, name + "/", ioLines, ioIds);
        }
        else
        {
            ioLines.push_back(name);
            ioIds.push_back(item.itemID);
        }
    }
}

// The page viewer: the same entries in the file and in the menu, items
// numbered in writing order, sections as sub-menus only where a group has
// two or more.
TEST(NksRules, PageFileAndViewerMenuListTheSameEntries)
{
    const Meta::Section performance{"Main", {{1884, "Master Volume"}, {1, "Cutoff"}}};
    const std::vector<Meta::Group> pages = {
        {"Master", {{"Main", {{3, "Volume"}, {4, "Pan"}}}}},
        {"Op 1", {{"Env", {{10, "Attack"}}}, {"Freq", {{11, "Coarse"}, {12, "Fine"}}}}},
    };
    std::ostringstream file;
    juce::PopupMenu menu;
    BaseController::WriteNksPages(file, menu, performance, pages);
    EXPECT_EQ(file.str(), "# PERFORMANCE\n"
                          "--- 1884 Master Volume\n"
                          "--- 1 Cutoff\n"
                          "# GROUPS\n"
                          "# Master\n"
                          "=== Main\n"
                          "----- 3 Volume\n"
                          "----- 4 Pan\n"
                          "# Op 1\n"
                          "=== Env\n"
                          "----- 10 Attack\n"
                          "=== Freq\n"
                          "----- 11 Coarse\n"
                          "----- 12 Fine\n");
    std::vector<std::string> lines;
    std::vector<int> ids;
    ListMenu(menu, "", lines, ids);
    EXPECT_EQ(lines, (std::vector<std::string>{"Performance/", "Performance/Master Volume", "Performance/Cutoff",
                                               "Master/", "Master/Volume", "Master/Pan", "Op 1/", "Op 1/Env/",
                                               "Op 1/Env/Attack", "Op 1/Freq/", "Op 1/Freq/Coarse", "Op 1/Freq/Fine"}));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

// The preset manager's "NKS2 Viewer" entry: the product's pages go to the
// desktop's page file and into the menu shown; a desktop that cannot be
// written to shows the menu empty.
TEST_F(NksTest, ShowingThePagesWritesTheDesktopFileAndShowsThem)
{
    namespace fs = std::filesystem;
    const fs::path desktop = fs::path(controllertest::IsolatedHome()) / "desktop";
    fs::create_directories(desktop);
    setenv("KYV_DESKTOP_DIR", desktop.c_str(), 1);
    int shown = 0;
    std::vector<std::string> lines;
    std::vector<int> ids;
    Vorlake::JuceVorlakeLib::SetPopupMenuProvider([&](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
        ++shown;
        lines.clear();
        ids.clear();
        ListMenu(inMenu, "", lines, ids);
        return 1; // a choice changes nothing
    });
    ASSERT_NE(mController->GetPresetManager(), nullptr);
    mController->GetPresetManager()->ShowNksPages();
    EXPECT_EQ(shown, 1);

    std::ifstream file(desktop / "KYV_NKS2.txt");
    ASSERT_TRUE(file) << "the page file is named after the catalogue name";
    std::size_t parameterLines = 0;
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "# PERFORMANCE");
    while (std::getline(file, line))
        parameterLines += line.rfind("----- ", 0) == 0 ? 1 : 0;
    std::size_t listed = 0;
    for (const Meta::Group& group : mController->GetNksPages())
        for (const Meta::Section& section : group.sections)
            listed += section.parameters.size();
    EXPECT_GT(listed, 100u);
    EXPECT_EQ(parameterLines, listed);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Performance/");
    EXPECT_EQ(ids.size(), listed + mController->GetNksPerformanceSection().parameters.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], static_cast<int>(i + 1));

    setenv("KYV_DESKTOP_DIR", (desktop / "missing" / "folder").c_str(), 1);
    mController->ShowNksPages();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(lines.empty()) << "nothing written, nothing shown";
    Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr);
    unsetenv("KYV_DESKTOP_DIR");
}

// The product's own description under another instrument's name, in a
// folder, without the engine processor it declares (one processor has one
// description).
void WriteDescriptionOf(std::uint32_t inInstrumentId, const std::filesystem::path& inFolder)
{
    std::ifstream in(std::filesystem::path(KYV_BUNDLE_RESOURCES) / "KYV V.xml");
    std::ofstream out(inFolder /
                      (Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(inInstrumentId, true) + ".xml"));
    for (std::string line; std::getline(in, line);)
        if (line.find("<processor ") == std::string::npos)
            out << line << '\n';
}

// The instrument's description written into a folder of the temporary
// folder, which the resources search first.
void ProvideDescriptionOf(std::uint32_t inInstrumentId, const std::string& inFolder)
{
    const std::filesystem::path folder = std::filesystem::path(hosttest::tempDir()) / inFolder;
    std::filesystem::create_directories(folder);
    WriteDescriptionOf(inInstrumentId, folder);
    Vorlake::Resources& resources = *Vorlake::Resources::GetInstance();
    const std::string before = resources.GetResourcesFolder();
    resources.AddNewResourcesPath(folder.string());
    resources.AddNewResourcesPath(before);
}

// An instrument's description is read once per process; a missing one is
// (false, no path), a broken one (false, its path), a readable one is read
// with its folder searched and leaves the resource folders as they were.
TEST_F(NksTest, ReadingAParameterFileOncePerProcess)
{
    namespace fs = std::filesystem;
    namespace Catalog = Vorlake::JuceVorlakeLib::InstrumentCatalog;
    Vorlake::Resources& resources = *Vorlake::Resources::GetInstance();

    const auto product = mController->ReadParamFile(BaseController::kMainInstrumentId);
    EXPECT_TRUE(product.first);
    EXPECT_EQ(fs::path(product.second), fs::path(KYV_BUNDLE_RESOURCES) / "KYV V.xml");

    // Instruments of the catalogue without a description here.
    const std::uint32_t broken = 3, readable = 4;
    EXPECT_EQ(mController->ReadParamFile(broken), std::make_pair(false, std::string()));
    EXPECT_FALSE(mController->GetPresetManager()->ReadParamFile(0));

    const fs::path folder = fs::path(hosttest::tempDir()) / "descriptions";
    fs::create_directories(folder);
    std::ofstream(folder / (Catalog::GetFullName(broken, true) + ".xml")) << "<rootnode><vst><param name=";
    WriteDescriptionOf(readable, folder);
    const std::string before = resources.GetResourcesFolder();
    resources.AddNewResourcesPath(folder.string());
    resources.AddNewResourcesPath(before);

    controllertest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("param", kLogInfo);
    const auto failed = mController->ReadParamFile(broken);
    EXPECT_FALSE(failed.first);
    EXPECT_EQ(fs::path(failed.second).filename(), Catalog::GetFullName(broken, true) + ".xml");
    EXPECT_TRUE(log.Contains("The parameter file '" + failed.second + "' has not been parsed correctly"));

    resources.AddNewResourcesPath(before);
    const auto read = mController->ReadParamFile(readable);
    ASSERT_TRUE(read.first) << log.Dump();
    EXPECT_EQ(resources.GetResourcesFolder(), before);
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(readable);
    ASSERT_NE(descriptors, nullptr);
    // A part's reader registers no processors and adds no hardware helpers to
    // the reserved host parameters: fewer than the product's own.
    ASSERT_FALSE(descriptors->mVstParamDescriptors.empty());
    ASSERT_LT(descriptors->mVstParamDescriptors.size(), GetNbVstParams(BaseController::kMainInstrumentId));
    // None of its host parameters is MIDI assignable; the product's own still are.
    for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
        ASSERT_EQ(descriptor.mFlags & kParamMidiAssignable, 0u) << descriptor.mName;
    const InstrumentParamDesc* own = FindInstrumentParamDesc(BaseController::kMainInstrumentId);
    EXPECT_TRUE(std::any_of(
        own->mVstParamDescriptors.begin(), own->mVstParamDescriptors.end(),
        [](const ParamDescriptor& inDescriptor) { return (inDescriptor.mFlags & kParamMidiAssignable) != 0; }));
    // The second request finds it read: the file is not read again.
    fs::remove(folder / (Catalog::GetFullName(readable, true) + ".xml"));
    std::ofstream(folder / (Catalog::GetFullName(readable, true) + ".xml")) << "broken now";
    EXPECT_TRUE(mController->GetPresetManager()->ReadParamFile(static_cast<int>(readable)));
}

// MIDI learn left on in a part (its own learn flag) is off once the next
// editor is made, as it is in the main slot.
TEST_F(NksTest, TheNextEditorSwitchesMidiLearnOffInEverySlot)
{
    const std::uint32_t part = 6;
    ProvideDescriptionOf(part, "learn-part");
    mController->ReloadProcessorAndParams(1, part);
    ASSERT_EQ(mController->GetSlotInstrumentId(1), part);

    const auto learn = [&](std::uint32_t inSlot) { return mController->GetReservedInternalParamId(2, inSlot); };
    for (const std::uint32_t slot : {0u, 1u})
        ASSERT_TRUE(learn(slot)) << slot;
    for (const std::uint32_t slot : {1u, 0u})
    {
        SCOPED_TRACE(slot);
        mController->SetMidiLearnActive(true, slot);
        ASSERT_FLOAT_EQ(mController->GetParamValueById(*learn(slot)), 1.0f);
        IPtr<IPlugView> view = owned(mController->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        EXPECT_FLOAT_EQ(mController->GetParamValueById(*learn(slot)), 0.0f);
        EXPECT_FALSE(mController->IsMidiLearnActive());
    }
}

// A product controller with description readers of its own: it notes the
// instrument of each reader asked for and makes the base one.
class OwnReaderController : public NksController
{
public:
    std::unique_ptr<ContentLoader> CreateContentLoader(std::uint32_t inInstrumentId, std::uint32_t inReadProcessors,
                                                       const std::vector<std::string>& inControllerNames) override
    {
        mAsked.emplace_back(inInstrumentId, inReadProcessors);
        return NksController::CreateContentLoader(inInstrumentId, inReadProcessors, inControllerNames);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mAsked;
};

// The controller's own description and a part's are both read by readers the
// controller makes, so a product's reader reads its parts' descriptions too:
// the own one registers the engine processors, a part's does not.
TEST(OwnReaders, TheControllersAndAPartsDescriptionsComeThroughItsReaders)
{
    controllertest::IsolatedHome();
    IPtr<OwnReaderController> controller = owned(new OwnReaderController());
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    using Asked = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(controller->mAsked, (Asked{{BaseController::kMainInstrumentId, 1}}));

    const std::uint32_t part = 5;
    ProvideDescriptionOf(part, "own-readers");
    EXPECT_TRUE(controller->ReadParamFile(part).first);
    EXPECT_EQ(controller->mAsked, (Asked{{BaseController::kMainInstrumentId, 1}, {part, 0}}));
    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST(NksEndToEnd, KyvHostReadsTheMetadata)
{
    controllertest::IsolatedHome();
    const hosttest::RunResult result = hosttest::runHost({"nks", KYV_BUNDLE}, controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(R"({"name":"Master","sections":[{"name":"Main","parameters":[)"), std::string::npos)
        << result.out.substr(0, 400);
    EXPECT_NE(result.out.find(R"({"id":1884,"name":"Volume"})"), std::string::npos);
}

} // namespace
