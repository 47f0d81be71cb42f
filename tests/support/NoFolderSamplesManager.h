// A samples manager without sample folders or sample-record parameters, the
// base of the tests' managers (and of the UI probe's): nothing is registered,
// resolved or stored; the editor's widget operations are the test's own.
#pragma once

#include "Samples/ISamplesManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kyvtest
{
class NoFolderSamplesManager : public Vorlake::JuceVorlakeLib::IEditorSamplesManager
{
public:
    bool AddSampleFolder(const std::string&, int& outIndex) override
    {
        outIndex = -1;
        return false;
    }
    Result ResolveSamplePath(const AudioSample&, std::string&) const override { return kIndexerNotFound; }
    bool SetSampleFolder(int, const std::string&) override { return false; }
    Result SetSample(const AudioSample&, std::uint32_t, bool, std::string&) override { return kInternalError; }
    Result SetSampleFromPath(const std::string&, std::uint32_t, bool) override { return kInternalError; }
    Result SetSamplePath(const std::string&, std::uint32_t) override { return kInternalError; }
    using IEditorSamplesManager::SetSamplePath;
    std::string GetSamplesFolder() const override { return GetSamplesRootFolder(); }
    AudioSample GetSample(std::uint32_t) const override { return {}; }
    const std::vector<std::uint32_t>& GetSampleParameters() const override
    {
        static const std::vector<std::uint32_t> kNone;
        return kNone;
    }
    const std::vector<std::string>& GetSampleExtensions() const override
    {
        static const std::vector<std::string> kWav = {".wav"};
        return kWav;
    }
};
} // namespace kyvtest
