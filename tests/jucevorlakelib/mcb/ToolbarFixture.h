// The toolbar browser tests' fixture: the eight presets of the kyvui fixture
// (Bass x2, Pad x3, Keys x3 with subtypes) written as user presets of the
// bank "Toolbar" beside a database file in the test's folder, scanned into it
// by the browser controller's start-up, and a preset manager owning that
// controller; GUI files are built with that manager in the build context.
#pragma once

#include "WidgetTestSupport.h"
#include "tests/support/MessagePopupParts.h"

#include "preset_log_capture.h"
#include "tests/support/TestMCBBrowser.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "MultiColumnBrowser/IMCBBrowserItem.h"
#include "MultiColumnBrowser/MCBBrowserListContainer.h"
#include "MultiColumnBrowser/MCBDispatcher.h"
#include "MultiColumnBrowser/MCBToolbarBrowser.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <boost/any.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace mcbtest
{
using namespace widgettest;

class TestPresetManager : public IPresetManager
{
public:
    TestPresetManager() : IPresetManager(nullptr) {}
};

// The builder of the test browser, with the preset manager of the fixture.
class ToolbarBuilder : public kyvtest::TestMCBBrowserBuilder
{
public:
    ToolbarBuilder(SmartComponent* inRoot, ParameterModel& ioModel, IPresetManager* inManager)
        : TestMCBBrowserBuilder(inRoot, ioModel, 0, inManager)
    {
    }
};

// Collects the log lines of every category (the GUI's among them).
class GuiLog : public presettest::LogCapture
{
public:
    GuiLog() { CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug); }
    ~GuiLog() override { CLog::GetInstance()->SetCategoryLevel("gui", kLogWarning); }
    int Count(const std::string& inText)
    {
        int count = 0;
        for (const std::string& line : Take())
            count += line.find(inText) != std::string::npos ? 1 : 0;
        return count;
    }
};

class ToolbarTest : public WidgetBuildTest
{
protected:
    void SetUp() override
    {
        std::ifstream list(fs::path(KYV_SOURCE_DIR) / "tests/kyvui/fixtures/mcbtoolbar/presets.txt");
        for (std::string line; std::getline(list, line);)
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> fields;
            std::stringstream stream(line);
            for (std::string field; std::getline(stream, field, ';');)
                fields.push_back(field);
            fields.resize(3);
            PresetData preset(PresetDataId("Toolbar", fields[0], fields[1], "Ann"));
            preset.mId.mInstrumentId = PresetBrowserController::kInstrumentId;
            preset.mId.mSubtype = fields[2];
            const fs::path file = mFolder / "KYV V" / "User" / "Toolbar" / fields[0];
            fs::create_directories(file.parent_path());
            ASSERT_TRUE(PresetData::WritePresetFile(file, preset)) << file;
        }
        auto controller = std::make_unique<PresetBrowserController>((mFolder / "db.db3").string(), nullptr,
                                                                    std::vector<std::string>{"KYV V"});
        controller->Initialize(true, false, false);
        controller->UpdateSmartFilledControllers(false, true);
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        ASSERT_NE(mController->GetUsableModel(), nullptr);
    }
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        return std::make_unique<ToolbarBuilder>(mRoot.get(), mModel, &mManager);
    }

public:
    // The columns and templates of a browser named inTitle, with extra attributes.
    static std::string Columns(const std::string& inTitle)
    {
        return R"(<zoomablecomponent title=")" + inTitle + R"( Zoom" x="0" y="0" w="400" h="270" attached_comp=")" +
               inTitle + R"( Row" zooming="0"><flex-horizontal title=")" + inTitle +
               R"( Row" x="0" y="0" w="400" h="270" adapt-to-children-length="1"/></zoomablecomponent>
            <MCBBrowserlistcontainer title=")" +
               inTitle + R"( List" x="0" y="0" w="200" h="270"/><MCBBrowsertextitem title=")" + inTitle +
               R"( Item" x="0" y="0" w="200" h="30"/>)";
    }
    static std::string BrowserAttributes(const std::string& inTitle)
    {
        return R"( x="0" y="0" w="400" h="270" zoomable-component=")" + inTitle + R"( Zoom" list-container=")" +
               inTitle + R"( Row" list-template=")" + inTitle + R"( List" item-template=")" + inTitle +
               R"( Item" animation-duration-ms="0" close-on-click="0")";
    }
    static std::string Toolbar(const std::string& inAttributes = {})
    {
        return R"(<MCBToolbarPresetBrowser title="Toolbar")" + BrowserAttributes("Toolbar") + " " + inAttributes + ">" +
               Columns("Toolbar") + "</MCBToolbarPresetBrowser>";
    }
    static inline const std::string kPopup = R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                                             kyvtest::MessagePopupParts("MessagePopup", 300, 150) +
                                             R"(</message-popup>)";
    // Runs the slot of that name that the component registers (no argument).
    static void CallSlot(SmartComponent& ioComponent, const std::string& inName)
    {
        sctest::CallSlot<void()>(ioComponent, inName);
    }

protected:
    MCBToolbarBrowser& BuildToolbar(const std::string& inAttributes = {})
    {
        if (!Build(Toolbar(inAttributes) + kPopup))
            throw std::runtime_error(Error());
        auto& toolbar = Get<MCBToolbarBrowser>("Toolbar");
        toolbar.OpenComponent();
        return toolbar;
    }

    // The names of the node's children, in order.
    static std::vector<std::string> Names(const MCBTreeNode* inNode)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; inNode != nullptr && i < inNode->GetChildCount(); ++i)
            names.push_back(inNode->GetChild(i)->mName);
        return names;
    }
    static MCBTreeNode* Node(IMCBBrowser& inBrowser, const std::string& inPath)
    {
        return inBrowser.GetRoot()->FindChildByPath(inPath);
    }
    std::vector<std::string> TypeFilter()
    {
        return mController->GetFilterController(SearchFilters::FilterTypes)->GetSelectedNames();
    }
    std::string FileOf(const std::string& inName) const
    {
        return (mFolder / "KYV V" / "User" / "Toolbar" / inName).string();
    }
    // The widgets go before the manager and its controller.
    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
    }

    TestPresetManager mManager;
    PresetBrowserController* mController = nullptr;
};

} // namespace mcbtest
