// A root view and a builder over a parameter model: the GUI components of a
// slider benchmark are built from a temporary file, as the editor builds them.
#pragma once

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace SliderBench
{
struct SceneBase
{
    SceneBase() { Vorlake::JuceVorlakeLib::RegisterControlWidgets(); }

    // Builds `inComponents` (the inside of a components node) on a 1000 x 1000 root.
    void BuildComponents(const std::string& inComponents, const std::string& inFileName)
    {
        using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
        const std::filesystem::path path = std::filesystem::temp_directory_path() / inFileName;
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(1000, 1000);
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        if (!mBuilder->BuildUI(path.string(), {}, {}, true, nullptr))
            throw std::runtime_error(mBuilder->GetLastError());
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Vorlake::JuceVorlakeLib::DeclarativeUI::ParameterModel mModel;
    std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::ViewComp> mRoot;
    std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::ModelUIBuilder> mBuilder;
};
} // namespace SliderBench
