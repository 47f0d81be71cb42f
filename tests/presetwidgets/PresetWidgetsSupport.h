// Helpers of the preset widget tests: a preset manager over an in-memory
// preset list, a recording parameter wrapper and undo history, menus answered
// by an injected provider, and GUI files built through the UI builder.
#pragma once

#include "../support/InertUndoSystem.h"
#include "GuiXmlTestSupport.h"
#include "preset_log_capture.h"
#include "tests/support/MessageLoopWaits.h"
#include "tests/support/MessagePopupParts.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "IUndoSystem.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLoaderComponent.h"
#include "Preset/PresetMultiLoaderComponent.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetBrowser/PresetListQueries.h"
#include "PresetBrowser/PresetSavePopup.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/Log.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace presetwidgets
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

inline PresetDataId Preset(const std::string& inName, const std::string& inPack, const std::string& inType,
                           bool inFactory = true, std::int32_t inInstrument = kProductInstrumentId)
{
    PresetDataId id(inPack, inName, inType, "Designer");
    id.mInstrumentId = inInstrument;
    id.mFactory = inFactory;
    return id;
}

// Records the operations the widgets ask of the wrapper.
class RecordingWrapper : public IPresetParamWrapper
{
public:
    explicit RecordingWrapper(IPresetManager* inManager) : IPresetParamWrapper(inManager) {}
    void ApplyValue(const PresetData& inPreset, std::uint32_t inId, int) override
    {
        mCalls.push_back("apply " + std::to_string(inId) + (inPreset.mValues.empty() ? " empty" : ""));
    }
    void ReadValue(PresetData& ioPreset, std::uint32_t inId, int) override
    {
        ioPreset.mValues["p" + std::to_string(inId)] = static_cast<float>(inId);
    }
    std::string GetParamDisplayNameOfId(std::uint32_t inId) override { return "P" + std::to_string(inId); }
    std::string GetParamNameOfId(std::uint32_t inId) override { return "p" + std::to_string(inId); }
    // Parameter id i belongs to group i / 10.
    int GetParamGroup(std::uint32_t inId) override { return static_cast<int>(inId / 10); }
    ParamIds GetParamIds(std::uint32_t, int) override { return {1, 11, 12, 21}; }
    std::vector<std::string> mCalls;
};

// Records the names of the changes and transactions.
class RecordingUndo : public testsupport::InertUndoSystem
{
public:
    void AddLambdaChange(const std::function<bool()>& /*inRedo*/, const std::function<bool()>& inUndo,
                         const std::string& inName) override
    {
        mChanges.push_back(inName);
        mUndos.push_back(inUndo);
    }
    bool IsBusy() const override { return mBusy; }
    void BeginTransaction(const std::string& inName, bool) override
    {
        mTransactions.push_back(inName);
        mOpen = true;
    }
    void EndTransaction(bool) override { mOpen = false; }
    bool IsInTransaction() const override { return mOpen; }

    std::vector<std::string> mChanges;
    std::vector<std::function<bool()>> mUndos;
    std::vector<std::string> mTransactions;
    bool mOpen = false;
    bool mBusy = false;
};

class TestPresetManager : public IPresetManager
{
public:
    TestPresetManager() : IPresetManager(nullptr) { SetPresetParamWrapper(std::make_unique<RecordingWrapper>(this)); }
    RecordingWrapper& Wrapper() { return static_cast<RecordingWrapper&>(GetPresetParamWrapper()); }
    IUndoSystem* GetUndoSystem() override { return mUndo; }
    void SetInstrumentFolderBase(const fs::path& inFolder) { mInstrumentFolderBase = inFolder; }

    // A multi preset of this product whose entries hold the named presets.
    void SetMultiEntries(const std::vector<std::string>& inNames)
    {
        PresetData& current = GetCurrentPresetForEdit();
        current.mId = Preset("Multi", "Bank", "Keys");
        current.mId.mMode = PresetDataId::eMode_Multi;
        current.mSlotIds.clear();
        for (const std::string& name : inNames)
            current.mSlotIds.push_back(Preset(name, "Bank", "Keys"));
    }

    IUndoSystem* mUndo = nullptr;
};

// Answers every menu with mAnswer and keeps the texts of the last one shown
// ("-" for a separator, "#" before a section header).
class MenuAnswers
{
public:
    MenuAnswers()
    {
        SetPopupMenuProvider([this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions) {
            ++mShown;
            mLastTarget = inOptions.getTargetScreenArea();
            mLastTexts.clear();
            for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
            {
                const juce::PopupMenu::Item& item = it.getItem();
                if (item.isSeparator)
                    mLastTexts.push_back("-");
                else if (item.isSectionHeader)
                    mLastTexts.push_back("#" + item.text.toStdString());
                else
                    mLastTexts.push_back(item.text.toStdString());
            }
            return mAnswer;
        });
    }
    ~MenuAnswers() { SetPopupMenuProvider(nullptr); }
    MenuAnswers(const MenuAnswers&) = delete;
    MenuAnswers& operator=(const MenuAnswers&) = delete;

    int mAnswer = 0;
    int mShown = 0;
    std::vector<std::string> mLastTexts;
    // Where the last menu was asked to open (empty: at the pointer).
    juce::Rectangle<int> mLastTarget;
};

// The texts of a menu's items and submenus, depth first, indented by level.
inline void CollectMenu(const juce::PopupMenu& inMenu, std::vector<std::string>& ioTexts,
                        const std::string& inIndent = "")
{
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            continue;
        std::string text = inIndent + item.text.toStdString();
        if (item.isTicked)
            text += " [x]";
        if (item.subMenu == nullptr && item.itemID != 0)
            text += " #" + std::to_string(item.itemID);
        ioTexts.push_back(text);
        if (item.subMenu != nullptr)
            CollectMenu(*item.subMenu, ioTexts, inIndent + "  ");
    }
}

inline std::string ToText(const std::string& inText)
{
    return inText;
}
inline std::string ToText(int inValue)
{
    return std::to_string(inValue);
}

// Appends what a named signal of the registry sends to ioReceived (as text).
template <typename... Args>
void Record(Signals& ioSignals, const std::string& inName, std::vector<std::string>& ioReceived)
{
    RegistryEntry entry;
    if (!ioSignals.GetSignal(inName, entry))
        throw std::runtime_error("no signal " + inName);
    boost::any_cast<SignalOf<void(Args...)>*>(entry.mValue)->connect([&ioReceived](Args... inArgs) {
        std::string text;
        ((text += (text.empty() ? "" : ",") + ToText(inArgs)), ...);
        ioReceived.push_back(text);
    });
}
// Calls a named slot as a connection of the GUI XML would.
template <class Sig, class... Args>
void CallSlot(Slots& ioSlots, const std::string& inName, Args&&... inArgs)
{
    RegistryEntry entry;
    ASSERT_TRUE(ioSlots.GetSlot(inName, entry)) << inName;
    boost::any_cast<SlotFunction<Sig>>(entry.mValue)(std::forward<Args>(inArgs)...);
}

// A database of instrument 25 at inDatabase holding every preset file under inPresets.
inline void MakeDatabaseOfPresets(const fs::path& inDatabase, const fs::path& inPresets)
{
    PresetBrowserModel model(inDatabase.string(), {"KYV V"});
    model.AddInstrumentsAndVariations({25});
    for (const auto& entry : fs::recursive_directory_iterator(inPresets))
    {
        if (!entry.is_regular_file())
            continue;
        PresetData preset;
        ASSERT_TRUE(PresetData::ReadPresetFile(entry.path(), preset, 0)) << entry.path();
        ASSERT_NE(model.AddOrUpdatePreset(preset.mId, entry.path().string(), 1700000000), 0);
    }
}

// The shared message popup and text input popup the side views find by name.
inline std::string SharedPopupsXml()
{
    return R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="200">)" +
           kyvtest::MessagePopupParts("MessagePopup", 300, 200) +
           R"(</message-popup>)"
           R"(<text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150" hide="1">)"
           R"(<smartcomponent title="TextInputPopup Title" x="0" y="0" w="300" h="20"/>)"
           R"(<smartcomponent title="TextInputPopup Message" x="0" y="20" w="300" h="20"/>)"
           R"(<textbox title="TextInputPopup Text Entry" editable="1" x="0" y="50" w="300" h="20"/>)"
           R"(<button title="TextInputPopup Buttons 1" x="0" y="100" w="100" h="20"/>)"
           R"(<button title="TextInputPopup Buttons 2" x="100" y="100" w="100" h="20"/>)"
           R"(</text-input-popup>)";
}

// The test GUI's own tags for the classes whose tags are not built yet.
class PresetTestBuilder : public ModelUIBuilder
{
public:
    PresetTestBuilder(SmartComponent* inRoot, ParameterModel& ioModel, IPresetManager* inManager)
        : ModelUIBuilder(inRoot, ioModel, 0, inManager)
    {
        mManager = inManager;
    }

protected:
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        const std::string tag(XmlName(&inNode));
        if (tag == "test-save-popup")
            return std::make_unique<PresetSavePopup>(inTitle);
        if (tag == "test-preset-browser")
            return std::make_unique<PresetBrowser>(inTitle, mManager);
        return nullptr;
    }

private:
    IPresetManager* mManager = nullptr;
};

// Writes the picture as a PNG in the test's temporary folder, for a look;
// answers its path.
inline fs::path SavePng(const juce::Image& inPicture, const std::string& inFileName)
{
    const fs::path png = fs::path(::testing::TempDir()) / inFileName;
    juce::FileOutputStream out(juce::File(png.string()));
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(inPicture, out);
    return png;
}

// The pixels of the columns [inFromX, inToX) that are not inColour.
inline int CountOtherThan(const juce::Image& inPicture, juce::Colour inColour, int inFromX, int inToX)
{
    int count = 0;
    for (int x = inFromX; x < inToX; ++x)
        for (int y = 0; y < inPicture.getHeight(); ++y)
            if (inPicture.getPixelAt(x, y) != inColour)
                ++count;
    return count;
}

using testsupport::PumpPosted;
using testsupport::PumpUntil;

class PresetWidgetTest : public ::testing::Test
{
protected:
    PresetWidgetTest() : mFolder(fs::temp_directory_path() / ("kyv_presetwidgets_" + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        fs::create_directories(mFolder);
        mManager.SetPresetBrowserQueries(&mQueries);
        CLog::GetInstance()->SetCategoryLevel("gui", kLogNotice);
    }
    ~PresetWidgetTest() override
    {
        mBuilder.reset();
        mRoot.reset();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    // inPreview builds as the widget editor's preview does.
    // inHead: the sections before the components (constants, styles).
    bool Build(const std::string& inComponents, bool inPreview = false, const std::string& inHead = {})
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(600, 400);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode>" << inHead << "<components x=\"0\" y=\"0\">" << inComponents
                            << "</components></rootnode>";
        mBuilder = std::make_unique<PresetTestBuilder>(mRoot.get(), mModel,
                                                       mBuilderManager != nullptr ? mBuilderManager : &mManager);
        mBuilder->GetShared().mLenient = inPreview;
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    std::string Error() const
    {
        return guitest::MessageOf([&] { throw std::runtime_error(mBuilder->GetLastError()); });
    }
    template <typename T>
    T& Get(const std::string& inTitle)
    {
        auto* component = dynamic_cast<T*>(mBuilder->FindComponent(inTitle));
        if (component == nullptr)
            throw std::runtime_error("no widget " + inTitle);
        return *component;
    }

    fs::path mFolder;
    presettest::LogCapture mLog;
    PresetListQueries mQueries;
    TestPresetManager mManager;
    // The manager the builder hands the widgets (null: mManager).
    IPresetManager* mBuilderManager = nullptr;
    ParameterModel mModel;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<PresetTestBuilder> mBuilder;
};

} // namespace presetwidgets
