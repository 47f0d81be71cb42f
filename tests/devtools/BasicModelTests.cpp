// The stand-alone model: what a store answers for ids it does not hold, the
// preset side's versions, name lookups, discrete indexes, and the singletons
// that builders share.
#include "basics/BasicModel.h"
#include "preset_log_capture.h"

#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Button.h"

#include "basictools/Exception.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <unistd.h>

namespace
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::Basics;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

class BasicModelTest : public ::testing::Test
{
protected:
    ~BasicModelTest() override
    {
        BasicParametersDescriptors::GetInstance()->EditMap().clear();
        std::error_code ignored;
        if (!mGuiFolder.empty())
            fs::remove_all(mGuiFolder, ignored);
    }
    // The path of a GUI file of those components, in a folder of the test's
    // own that goes with the fixture.
    std::string WriteGui(const std::string& inComponents)
    {
        RegisterControlWidgets();
        mGuiFolder = fs::temp_directory_path() / ("kyv_basicmodel_" + std::to_string(::getpid()));
        fs::create_directories(mGuiFolder);
        std::ofstream(mGuiFolder / "gui.xml")
            << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        return (mGuiFolder / "gui.xml").string();
    }
    BasicParameterDescriptor& AddEntry(std::int32_t inId, const std::string& inName)
    {
        BasicParameterDescriptor& entry = BasicParametersDescriptors::GetInstance()->EditMap()[inId];
        entry.mId = inId;
        entry.mName = inName;
        return entry;
    }

    fs::path mGuiFolder;
};

TEST_F(BasicModelTest, ANewStoreAnswersTheDefaultDescriptor)
{
    const BasicParameterController controller(7, nullptr);
    EXPECT_FLOAT_EQ(controller.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(controller.GetDefaultValue(), 0.5f);
    EXPECT_FALSE(controller.IsValid());
    EXPECT_EQ(controller.GetTextDesc(), "Hello world !");
    EXPECT_FLOAT_EQ(controller.GetPlainValue(), 0.5f);
    EXPECT_EQ(controller.GetDiscreteIndex(), 0);
    EXPECT_EQ(controller.GetValueText(), "") << "no owning view, no text array";
    EXPECT_EQ(controller.GetDataAsString(), "");

    // Writes to an id the store does not hold change nothing.
    BasicParameterController writer(7, nullptr);
    writer.SetValue(0.9f, true);
    writer.SetData("abc", 3, true);
    EXPECT_FLOAT_EQ(controller.GetValue(), 0.5f);
    EXPECT_FALSE(controller.IsDataParameter());
}

TEST_F(BasicModelTest, PresetVersionsByType)
{
    const std::pair<int, const char*> cases[] = {{3, "2.2"}, {6, "3.3"}, {60, "1.1.1.1"}, {1, ""}, {0, ""}};
    for (const auto& [type, version] : cases)
        EXPECT_EQ(BasicPresetParamWrapper::GetPresetVersion(type), version) << type;
}

TEST_F(BasicModelTest, ParamIdFromName)
{
    EXPECT_EQ(BasicUIBuilder::GetParamIdFromName(""), 0) << "the default descriptor's empty name";
    try
    {
        BasicUIBuilder::GetParamIdFromName("Cutoff");
        FAIL() << "no throw";
    }
    catch (const Vorlake::CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Param not found: Cutoff", 0), 0u) << error.what();
    }
    AddEntry(4, "Cutoff");
    AddEntry(9, "Cutoff");
    EXPECT_EQ(BasicUIBuilder::GetParamIdFromName("Cutoff"), 4) << "the first in id order";
    // An entry held under -1 is an entry like any other, not the default.
    AddEntry(-1, "Minus");
    EXPECT_EQ(BasicUIBuilder::GetParamIdFromName(""), 0) << "still the default descriptor's";
    EXPECT_EQ(BasicUIBuilder::GetParamIdFromName("Minus"), -1);
}

TEST_F(BasicModelTest, DiscreteIndexAndValueText)
{
    BasicParameterDescriptor& entry = AddEntry(2, "Wave");
    entry.mTextArray = {"Sine", "Saw", "Square", "Noise"};
    entry.mUnit = "w";
    BasicParameterController controller(2, nullptr);
    const std::pair<float, int> cases[] = {{0.3f, 1}, {1.0f, 3}, {0.0f, 0}, {0.99f, 3}};
    for (const auto& [value, index] : cases)
    {
        controller.SetValue(value, false);
        EXPECT_EQ(controller.GetDiscreteIndex(), index) << value;
    }
    controller.SetValue(0.3f, false);
    EXPECT_EQ(controller.GetValueText(), "Saw w");
}

// A view whose value text names the parameter it is asked about.
class NamingView : public IViewControlled
{
public:
    NamingView() : IViewControlled(nullptr, std::vector<int>{}, nullptr) {}
    void UpdateViewFromModel(int) override {}
    std::string GetValueText(int inParamId) override { return "view of " + std::to_string(inParamId); }
};

// Without a text array the owning view gives the text, the unit after it.
TEST_F(BasicModelTest, AContinuousValueTextIsTheViewsWithTheUnit)
{
    AddEntry(3, "Cutoff").mUnit = "Hz";
    AddEntry(4, "Amount");
    NamingView view;
    EXPECT_EQ(BasicParameterController(3, &view).GetValueText(), "view of 3 Hz");
    EXPECT_EQ(BasicParameterController(4, &view).GetValueText(), "view of 4");
    EXPECT_EQ(BasicParameterController(3, nullptr).GetValueText(), "") << "no view, no text";
}

TEST_F(BasicModelTest, PresetValuesAndDataGoThroughTheWrapper)
{
    AddEntry(1, "Level").mValue = 0.25f;
    AddEntry(2, "Table");
    BasicParameterController table(2, nullptr);
    table.SetData("xyz", 3, false);
    BasicPresetParamWrapper wrapper(nullptr);
    PresetData preset;
    wrapper.ReadValue(preset, 1, 0);
    wrapper.ReadValue(preset, 2, 0);
    EXPECT_FLOAT_EQ(preset.mValues.Read().at("Level"), 0.25f);
    EXPECT_EQ(preset.mData.Read().at("Table"), "xyz");
    preset.mValues.Write()["Level"] = 0.75f;
    preset.mData.Write()["Table"] = "ab";
    wrapper.ApplyValue(preset, 1, 0);
    wrapper.ApplyValue(preset, 2, 0);
    EXPECT_FLOAT_EQ(BasicParameterController(1, nullptr).GetValue(), 0.75f);
    EXPECT_EQ(table.GetDataAsString(), "ab");
    EXPECT_EQ(wrapper.GetParamIds(0, 0), (IPresetParamWrapper::ParamIds{1, 2}));
}

TEST_F(BasicModelTest, DumpWritesOneNoticeLinePerEntry)
{
    presettest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogNotice);
    const auto paramLines = [&log] {
        int count = 0;
        for (const std::string& line : log.Take())
            count += line.find("Param: ") != std::string::npos;
        return count;
    };
    BasicUIBuilder::DumpParametersInfos();
    EXPECT_EQ(paramLines(), 0) << "an empty store logs nothing";
    AddEntry(0, "Level").mValue = 0.25f;
    AddEntry(1, "Table");
    BasicUIBuilder::DumpParametersInfos();
    EXPECT_NE(log.Find("Param: Level                - Id:0      - Val: 0.25  "), "");
    EXPECT_EQ(paramLines(), 2);
    // What the build context reaches, its generator, lists the store too.
    SmartComponent root("root");
    BasicUIBuilder builder(&root);
    builder.GetShared().mUIBuilder->DumpParameters(false);
    EXPECT_EQ(paramLines(), 2);
    CLog::GetInstance()->SetCategoryLevel("gui", kLogWarning);
}

TEST_F(BasicModelTest, BuildersShareTheSingletonsAndTheLastFreesThem)
{
    SmartComponent rootA("A"), rootB("B");
    auto first = std::make_unique<BasicUIBuilder>(&rootA);
    auto second = std::make_unique<BasicUIBuilder>(&rootB);
    IPresetManager* shared = second->GetShared().mPresetManager;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(first->GetShared().mPresetManager, shared);
    first.reset();
    // The survivor's manager is still alive and answers.
    EXPECT_TRUE(Basics::BasicPresetManager::HasInstance());
    EXPECT_FALSE(shared->IsSoundDesignMode());
    EXPECT_TRUE(shared->HasPresetParamWrapper());
    // The wrapper is of a singleton class, but its one instance is the one
    // the manager owns: no process-wide one is made beside it.
    static_assert(std::is_base_of_v<CSingleton<BasicPresetParamWrapper>, BasicPresetParamWrapper>);
    EXPECT_FALSE(BasicPresetParamWrapper::HasInstance());
    second.reset();
    EXPECT_FALSE(Basics::BasicPresetManager::HasInstance());
    EXPECT_FALSE(Basics::BasicMidiAssignmentManager::HasInstance());
    // A later builder makes fresh ones.
    BasicUIBuilder third(&rootA);
    EXPECT_TRUE(Basics::BasicPresetManager::HasInstance());
    EXPECT_EQ(BasicUIBuilder::GetLiveCount(), 1);
}

// The preview model's manager loads through the plain loader: the file's
// checks, then the manager's load, which applies the values and makes the
// preset the current one; a refused request leaves the current preset alone.
TEST_F(BasicModelTest, TheStandAloneManagerLoadsAPresetAndMakesItCurrent)
{
    AddEntry(1, "Level").mValue = 0.25f;
    SmartComponent root("root");
    BasicUIBuilder builder(&root);
    IPresetManager& manager = *builder.GetShared().mPresetManager;
    const fs::path folder = fs::temp_directory_path() / ("kyv_basicload_" + std::to_string(::getpid()));
    fs::create_directories(folder / "Mine");
    PresetData preset(PresetDataId("Mine", "Warm", "Keys", "Ann"));
    preset.mId.mInstrumentId = 25;
    preset.mId.mInstrumentVersion = "1.0";
    preset.mValues.Write()["Level"] = 0.75f;
    ASSERT_TRUE(PresetData::WritePresetFile(folder / "Mine" / "Warm", preset));

    PresetToLoad request;
    request.mPath = (folder / "Mine" / "Warm").wstring();
    request.mInstrumentId = 25;
    request.mAsync = 0;
    request.mMarkModified = true;
    manager.PostLoad(request);
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, "Warm");
    EXPECT_EQ(manager.GetCurrentPreset().mId.mPack, "Mine");
    EXPECT_FLOAT_EQ(BasicParameterController(1, nullptr).GetValue(), 0.75f);
    EXPECT_TRUE(manager.IsModified());
    EXPECT_FALSE(manager.GetAsyncPresetLoader()->IsPending());

    request.mPath = (folder / "Mine" / "Gone").wstring();
    manager.PostLoad(request);
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, "Warm");
    EXPECT_FALSE(manager.GetAsyncPresetLoader()->IsPending());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST_F(BasicModelTest, AGuiBuiltByTheBasicBuilderBindsTheDefaultDescriptor)
{
    const std::string gui = WriteGui(R"(<buttoncontrolled title="One" x="0" y="0" w="20" h="20" param=""/>
        <buttoncontrolled title="Two" x="30" y="0" w="20" h="20" param=""/>)");
    SmartComponent root("root");
    root.setSize(100, 50);
    {
        BasicUIBuilder builder(&root);
        ASSERT_TRUE(builder.BuildUI(gui, {}, {}, true, nullptr)) << builder.GetLastError();
        for (const char* title : {"One", "Two"})
        {
            auto* view = dynamic_cast<IViewControlled*>(builder.FindComponent(title));
            ASSERT_NE(view, nullptr) << title;
            auto* controller = dynamic_cast<BasicParameterController*>(&view->GetParameterController(-1));
            ASSERT_NE(controller, nullptr) << title;
            EXPECT_EQ(controller->GetId(), 0);
            EXPECT_FLOAT_EQ(controller->GetValue(), 0.5f);
            EXPECT_EQ(controller->GetTextDesc(), "Hello world !");
        }
        root.DeleteAllSmartChildren();
    }
}

// A widget of a GUI built by the basic builder that is bound to another
// parameter keeps its controller: the controller moves to the new id, and
// the store's changes of that id reach the widget, those of the old one no
// longer do.
TEST_F(BasicModelTest, ARebindMovesTheWidgetsControllerAndItsListening)
{
    AddEntry(5, "Five");
    AddEntry(6, "Six");
    const std::string gui = WriteGui(R"(<buttoncontrolled title="One" x="0" y="0" w="20" h="20" param="Five"/>)");
    SmartComponent root("root");
    root.setSize(100, 50);
    {
        BasicUIBuilder builder(&root);
        ASSERT_TRUE(builder.BuildUI(gui, {}, {}, true, nullptr)) << builder.GetLastError();
        auto* view = dynamic_cast<IViewControlled*>(builder.FindComponent("One"));
        ASSERT_NE(view, nullptr);
        auto* controller = dynamic_cast<BasicParameterController*>(&view->GetParameterController(-1));
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->GetId(), 5);
        const BasicParametersDescriptors& store = *BasicParametersDescriptors::GetInstance();

        view->SetParamIdForIndex(0, 6);
        EXPECT_EQ(&view->GetParameterController(-1), controller) << "moved, not replaced";
        EXPECT_EQ(controller->GetId(), 6);
        EXPECT_EQ(store.Get(5).mListeners.count(view), 0u);
        EXPECT_EQ(store.Get(6).mListeners.count(view), 1u);
        EXPECT_EQ(controller->GetName(), "Six");

        // A controller the basic builder did not make is left to the caller.
        class Foreign : public IBoundParameterController
        {
        public:
            std::string GetName() const override { return {}; }
            std::string GetTitle() const override { return {}; }
            int GetDiscreteValueCount() const override { return 0; }
            int GetDiscreteIndex() const override { return 0; }
            std::vector<std::string> GetDiscreteValueNames() const override { return {}; }
            float GetNormalizedValue() const override { return 0.0f; }
            float GetDefaultNormalizedValue() const override { return 0.0f; }
            bool SetNormalizedValue(float, bool) override { return false; }
            std::string GetValueText() const override { return {}; }
        } foreign;
        EXPECT_FALSE(builder.ChangeParameterController(&foreign, 5));
        EXPECT_FALSE(builder.ChangeParameterController(nullptr, 5));

        // Unbinding the entry leaves the store's listeners clean.
        view->SetParamIdForIndex(0, -1);
        EXPECT_EQ(store.Get(6).mListeners.count(view), 0u);
        root.DeleteAllSmartChildren();
    }
}

// A preset wrapper that says when the manager holding it is destroyed.
class AnnouncingWrapper : public BasicPresetParamWrapper
{
public:
    using BasicPresetParamWrapper::BasicPresetParamWrapper;
    ~AnnouncingWrapper() override { std::fputs("preset manager destroyed\n", stderr); }
};

// Managers a builder never let go and the store are freed when the module
// unloads: the process below ends with all of them alive, and the manager
// goes during its exit.
TEST(BasicModelUnload, TheSingletonsStillAliveGoWhenTheModuleUnloads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BasicParametersDescriptors::GetInstance()->EditMap()[1].mName = "Level";
            Basics::BasicMidiAssignmentManager::GetInstance();
            Basics::BasicPresetManager* manager = Basics::BasicPresetManager::GetInstance();
            manager->SetPresetParamWrapper(std::make_unique<AnnouncingWrapper>(manager));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "preset manager destroyed");
}

} // namespace
