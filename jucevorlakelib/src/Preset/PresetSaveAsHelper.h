// The base of the save popup: the preset manager and the id of the preset
// being saved under a new name. It prepares the id to save; the popup supplies
// the refusals and confirmations it shows to the user.
#pragma once

#include "Preset/PresetData.h"

namespace Vorlake::JuceVorlakeLib
{

class IPresetManager;

class PresetSaveAsHelper
{
public:
    PresetSaveAsHelper(IPresetManager* inManager, PresetDataId inId) : mPresetManager(inManager), mId(std::move(inId))
    {
    }
    virtual ~PresetSaveAsHelper() = default;

    // A copy of the id stamped with the current time (whole seconds since
    // 1970-01-01 UTC). In sound-design mode it is a factory id; otherwise a
    // user id that, when it comes from a factory preset, records that preset's
    // bank and name as its factory origin.
    virtual PresetDataId MakeIdToSave();
    // The id a save as writes for the source id: the same stamping and
    // marking, and never the current playlist entry (the write's playlist
    // branch would rewrite that entry's file under the new name and bank).
    static PresetDataId MakeIdToSave(const PresetDataId& inSource, bool inSoundDesign);
    // Refuses the save when CheckPresetBeforeSave fails, showing its title and message.
    virtual bool RefuseSave(const PresetDataId& inId) = 0;
    // Refuses a target that already exists (PresetFileExists) where it may not be replaced.
    virtual bool RefuseExistingTarget(const PresetDataId& inId) = 0;
    // Asks whether a factory preset may be overwritten with a user preset.
    virtual bool ConfirmFactoryOverwrite(const PresetDataId& inId) = 0;
    // Asks whether an existing preset may be overwritten.
    virtual bool ConfirmOverwrite(const PresetDataId& inId) = 0;

    const PresetDataId& GetId() const { return mId; }

protected:
    IPresetManager* mPresetManager;
    PresetDataId mId;
};

} // namespace Vorlake::JuceVorlakeLib
