// The preset manager of the sound-design tests, tool and benchmark: the base
// behaviour of the plug-in's manager with a parameter wrapper that holds no
// live parameters (they work on files only), and a fixture preset.
#pragma once

#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sounddesigntest
{

using namespace Vorlake::JuceVorlakeLib;

class FileWrapper : public IPresetParamWrapper
{
public:
    explicit FileWrapper(IPresetManager* inManager) : IPresetParamWrapper(inManager) {}
    void ApplyValue(const PresetData&, std::uint32_t, int) override {}
    void ReadValue(PresetData&, std::uint32_t, int) override {}
    std::string GetParamDisplayNameOfId(std::uint32_t) override { return {}; }
    std::string GetParamNameOfId(std::uint32_t inId) override { return inId < mNames.size() ? mNames[inId] : ""; }
    int GetParamGroup(std::uint32_t) override { return 0; }
    ParamIds GetParamIds(std::uint32_t, int) override
    {
        ParamIds ids(mNames.size());
        for (std::uint32_t id = 0; id < ids.size(); ++id)
            ids[id] = id;
        return ids;
    }
    // The parameter names the plug-in would offer (ids are their indexes).
    std::vector<std::string> mNames;
};

// Sound-design mode on (saves are factory presets); the marker file present
// unless in validator mode.
class ToolManager : public IPresetManager
{
public:
    ToolManager() : IPresetManager(nullptr)
    {
        auto wrapper = std::make_unique<FileWrapper>(this);
        mWrapper = wrapper.get();
        SetPresetParamWrapper(std::move(wrapper));
    }
    FileWrapper* mWrapper = nullptr;
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool IsSoundDesignModeAvailable() override { return !mValidator; }
    bool IsValidatorMode() override { return mValidator; }
    bool mSoundDesign = true;
    bool mValidator = false;
    // The sample files (source, bank destination) an export takes, by preset name.
    std::map<std::string, ExportFileList> mPresetFiles;
    void CollectPresetFiles(PresetData& ioPreset, ExportFileList& ioFiles, std::uint32_t) override
    {
        if (const auto found = mPresetFiles.find(ioPreset.mId.mName); found != mPresetFiles.end())
            ioFiles.insert(ioFiles.end(), found->second.begin(), found->second.end());
    }
};

// A preset of this product that passes every check but the ones its name or
// comment trips.
inline PresetData MakePreset(const std::string& inPack, const std::string& inName, const std::string& inComment)
{
    PresetData preset(PresetDataId(inPack, inName, "Pad", "Anna Lindqvist"));
    preset.mId.mInstrumentId = kProductInstrumentId;
    preset.mId.mSubtype = "Evolving Pad";
    preset.mId.mCharacteristics = {{"Characteristics", {"Evolving"}}, {"Styles", {"Dark"}}};
    preset.mId.mComment = inComment;
    preset.mValues = {{"Cutoff", 0.5f}};
    return preset;
}

} // namespace sounddesigntest
