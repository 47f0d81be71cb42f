// A browser controller over a file holding the fixture banks A and B, its
// filters initialised and their entries read.
#pragma once

#include "presetdb_support.h"

#include "PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

namespace presetdbtest
{

class FixtureBrowserTest : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        AddFixturePresets(File().string());
        mController = std::make_unique<Vorlake::JuceVorlakeLib::PresetBrowserController>(
            File().string(), nullptr, std::vector<std::string>{"KYV V"});
        mController->InitFilterControllers();
        mController->UpdateSmartFilledControllers(false, true);
    }
    void TearDown() override
    {
        mController.reset();
        PresetDbTest::TearDown();
    }
    const juce::ScopedJuceInitialiser_GUI mJuce;
    std::unique_ptr<Vorlake::JuceVorlakeLib::PresetBrowserController> mController;
};

} // namespace presetdbtest
