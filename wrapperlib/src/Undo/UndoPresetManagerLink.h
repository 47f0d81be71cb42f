// The preset manager as the undo recording and the recorded preset changes use
// it: captures of the preset before and after a load, the modified flag, and
// reloading a preset through a temporary file of this instance's own folder.
#pragma once

#include "Undo/UndoPresetFiles.h"
#include "Undo/UndoRecorder.h"

#include <filesystem>
#include <memory>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
}

namespace Vorlake::WrapperLib
{

class PresetManagerUndoLink final : public IPresetChangeSource, public IPresetUndoTarget
{
public:
    // Temporary files go to a private folder made inside inTemporaryParent
    // (the presets root's "tmp" folder).
    PresetManagerUndoLink(JuceVorlakeLib::IPresetManager& ioManager, std::filesystem::path inTemporaryParent);

    // -- IPresetChangeSource -------------------------------------------------------------------
    JuceVorlakeLib::PresetData CapturePresetForUndo() override;
    JuceVorlakeLib::PresetData GetCurrentPresetForUndo() override;
    bool IsPresetModified() override;
    std::string GetPlaylistEntryName() override;
    IPresetUndoTarget& GetPresetUndoTarget() override { return *this; }

    // -- IPresetUndoTarget -----------------------------------------------------------------------
    TemporaryPresetFolder& GetTemporaryPresetFolder() override { return *mFolder; }
    // Loads on the calling thread, so the file is read before this returns.
    bool LoadPresetFromPath(std::int32_t inPart, std::int32_t inSecond,
                            std::shared_ptr<const TemporaryPresetFile> inFile, std::int32_t inLoadKind,
                            bool inFlag) override;
    void SetPresetModified() override;

    JuceVorlakeLib::IPresetManager& GetManager() { return mManager; }

private:
    JuceVorlakeLib::IPresetManager& mManager;
    std::shared_ptr<TemporaryPresetFolder> mFolder;
};

} // namespace Vorlake::WrapperLib
