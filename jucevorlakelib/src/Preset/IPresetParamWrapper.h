// The bridge between a preset and the live parameters of the instrument: reads
// the current values of a part into a PresetData and applies a preset's values
// to the parameters. The base class walks parameter ids (read all, apply all,
// copy one group of a part into another) and stamps version texts; an
// implementation does the work on single parameters and decides what each
// transfer context selects.
//
// A select and the walk that follows must run on one thread, one pair at a time:
// the selected context is state of the wrapper.
#pragma once

#include "Preset/PresetData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetManager;

// Version text this product stamps into the presets it saves.
inline constexpr const char* kProductVersionText = "1.13.4.6366";
// This product's catalogue index.
inline constexpr std::int32_t kProductInstrumentId = 25;

// Instruments whose presets are containers of parts (1, 50, 60).
bool IsMultiCapableInstrument(std::int32_t inInstrumentId);

class IPresetParamWrapper
{
public:
    using ParamIds = std::vector<std::uint32_t>;

    explicit IPresetParamWrapper(IPresetManager* inManager) : mPresetManager(inManager) {}
    IPresetParamWrapper(const IPresetParamWrapper&) = delete;
    IPresetParamWrapper& operator=(const IPresetParamWrapper&) = delete;
    virtual ~IPresetParamWrapper() = default;

    // -- Transfer contexts ----------------------------------------------------------------
    virtual int ClearContext() { return 0; }
    virtual void SelectAlternateLoadContext() {}
    virtual void SelectLoadContext() {}
    virtual void SelectCaptureContext(const PresetData& /*inPreset*/, std::uint32_t /*inPart*/, int /*inFlag*/) {}
    virtual void SelectCopyContext() {}
    virtual void SelectTransferContext(const PresetData& /*inPreset*/, std::uint32_t /*inPart*/, int /*inFlag*/) {}

    // -- Single steps -------------------------------------------------------------------------
    // Prepares a preset for a capture of the part.
    virtual void BeforeRead(PresetData& /*ioPreset*/, std::uint32_t /*inPart*/, int /*inFlag*/) {}
    // Brings one stored value to the current description before it is applied.
    virtual void BeforeApply(PresetData& /*ioPreset*/, std::uint32_t /*inParamId*/, int /*inFlag*/) {}
    // Hook run once per apply, after BeforeApply; true when it changed the preset.
    virtual bool ApplyPart(PresetData& /*ioPreset*/, std::uint32_t /*inPart*/, int /*inFlag*/) { return false; }
    // Sets one parameter from the preset.
    virtual void ApplyValue(const PresetData& inPreset, std::uint32_t inParamId, int inFlag) = 0;
    // Stores one parameter's current value into the preset.
    virtual void ReadValue(PresetData& ioPreset, std::uint32_t inParamId, int inFlag) = 0;
    // The display name shown to users.
    virtual std::string GetParamDisplayNameOfId(std::uint32_t inParamId) = 0;
    // The name under which presets store the value.
    virtual std::string GetParamNameOfId(std::uint32_t inParamId) = 0;
    virtual int GetParamGroup(std::uint32_t inParamId) = 0;
    virtual ParamIds GetParamIds(std::uint32_t inPart, int inFlag) = 0;
    // Applies a whole preset (part 0) or one part of it.
    virtual bool ApplyPresetData(PresetData& ioPreset, std::uint32_t inPart, int inFlag);
    // The version text stamped into presets for an instrument.
    virtual std::string GetInstrumentVersion(std::int32_t inInstrumentId);

    // -- Walks --------------------------------------------------------------------------------
    // A copy of the manager's current preset holding the part's current values.
    PresetData GetPresetData(std::uint32_t inPart);
    bool ApplyValues(const ParamIds& inIds, PresetData& ioPreset, std::uint32_t inPart, int inFlag);
    ParamIds GetGroupParamIds(int inGroup, std::uint32_t inPart);
    PresetData GetGroupPresetData(int inGroup, std::uint32_t inPart);
    bool CopyGroup(int inSourceGroup, int inTargetGroup, std::uint32_t inPart);
    // Stamps the version texts of the preset's id, slots and group entries.
    void UpdatePresetVersions(PresetData& ioPreset);

    IPresetManager* GetPresetManager() const { return mPresetManager; }

protected:
    // Brings a copy of the current preset to the part's current values:
    // BeforeRead, then ReadValue for every id of GetParamIds. An implementation
    // may do it in one pass of its own as long as the result is the same.
    virtual void ReadPartValues(PresetData& ioPreset, std::uint32_t inPart);

    IPresetManager* mPresetManager;
};

} // namespace Vorlake::JuceVorlakeLib
