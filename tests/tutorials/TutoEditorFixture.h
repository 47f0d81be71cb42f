// The tutorial editor's tests share this: temporary tutorials and presets
// folders, tutorial files written there, and a small GUI with the tutorial
// runtime over that folder.
#pragma once

#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include "../widgets/WidgetTestSupport.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace tutoeditortest
{
using namespace widgettest;

class TutoEditorFixture : public WidgetBuildTest
{
protected:
    TutoEditorFixture()
    {
        mPresetsRoot = (mFolder / "presets").string();
        mTutorials = mFolder / "gui_xml" / "tutorials";
        fs::create_directories(mTutorials);
        fs::create_directories(mPresetsRoot);
        Vorlake::JuceVorlakeLib::Tutorials::RegisterTutoZoneSelection();
    }
    ~TutoEditorFixture() override { mAction.reset(); }

    void WriteTutorial(const std::string& inName, const std::string& inBody)
    {
        std::ofstream(mTutorials / (inName + ".xml")) << "<rootnode>" << inBody << "</rootnode>";
    }
    // Builds the GUI, then the runtime over the tutorials folder.
    void BuildWithRuntime(const std::string& inGui)
    {
        using namespace Vorlake::JuceVorlakeLib::Tutorials;
        ASSERT_TRUE(Build(inGui)) << Error();
        auto& shared = mBuilder->GetShared();
        std::string news;
        TutorialAction::CreateOptions options;
        options.mTutorialsFolder = mTutorials.string();
        options.mPresetsRoot = mPresetsRoot;
        TutorialSet set = GetTutosAndParams(ListTutorialFiles(options.mTutorialsFolder), shared, mPresetsRoot, news);
        mAction = std::make_unique<TutorialAction>("Tutorial", nullptr, &shared, nullptr, std::vector<int>{},
                                                   std::move(set), news, options);
    }
    // A left click on a component of the GUI.
    void Click(const std::string& inName)
    {
        SmartComponent& component = Get<SmartComponent>(inName);
        component.mouseDown(MouseAt(component, 5, 5, juce::ModifierKeys::leftButtonModifier));
        component.mouseUp(MouseAt(component, 5, 5));
    }
    static std::string Read(const fs::path& inPath)
    {
        std::ifstream file(inPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string mPresetsRoot;
    fs::path mTutorials;
    std::unique_ptr<Vorlake::JuceVorlakeLib::Tutorials::TutorialAction> mAction;
};
} // namespace tutoeditortest
