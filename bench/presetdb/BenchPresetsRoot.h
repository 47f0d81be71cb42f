// A presets root of a benchmark's own in the temporary folder, with JUCE
// started and the browser controller over its db.db3; removed at the end.
#pragma once

#include "PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

struct BenchPresetsRoot
{
    explicit BenchPresetsRoot(const std::string& inName)
        : mPath(std::filesystem::temp_directory_path() / (inName + "-" + std::to_string(getpid()))),
          mJuce(std::make_unique<juce::ScopedJuceInitialiser_GUI>())
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
        std::filesystem::create_directories(mPath);
        mPath = std::filesystem::canonical(mPath);
    }
    BenchPresetsRoot(const BenchPresetsRoot&) = delete;
    BenchPresetsRoot& operator=(const BenchPresetsRoot&) = delete;
    ~BenchPresetsRoot()
    {
        mController.reset();
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }

    // The controller of the product's instrument over the root's database.
    Vorlake::JuceVorlakeLib::PresetBrowserController& OpenController()
    {
        mController = std::make_unique<Vorlake::JuceVorlakeLib::PresetBrowserController>(
            (mPath / "db.db3").string(), nullptr, std::vector<std::string>{"KYV V"});
        return *mController;
    }

    std::filesystem::path mPath;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
    std::unique_ptr<Vorlake::JuceVorlakeLib::PresetBrowserController> mController;
};
