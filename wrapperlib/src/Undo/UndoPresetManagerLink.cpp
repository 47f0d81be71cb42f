#include "Undo/UndoPresetManagerLink.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetLoader.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

PresetManagerUndoLink::PresetManagerUndoLink(JuceVorlakeLib::IPresetManager& ioManager,
                                             std::filesystem::path inTemporaryParent)
    : mManager(ioManager), mFolder(TemporaryPresetFolder::Create(std::move(inTemporaryParent)))
{
}

JuceVorlakeLib::PresetData PresetManagerUndoLink::CapturePresetForUndo()
{
    JuceVorlakeLib::PresetData preset;
    mManager.CapturePreset(preset, 0);
    const JuceVorlakeLib::PresetData& current = mManager.GetCurrentPreset();
    preset.mId = current.mId;
    preset.mSlotIds = current.mSlotIds;
    preset.mSlotPartIds = current.mSlotPartIds;
    return preset;
}

JuceVorlakeLib::PresetData PresetManagerUndoLink::GetCurrentPresetForUndo()
{
    return mManager.GetCurrentPreset();
}

bool PresetManagerUndoLink::IsPresetModified()
{
    return mManager.IsModified();
}

std::string PresetManagerUndoLink::GetPlaylistEntryName()
{
    // Throws without a browser controller; playlists come with the browser.
    const JuceVorlakeLib::IPlaylistController* playlists =
        mManager.GetPresetBrowserController().GetPlaylistController();
    return playlists != nullptr ? playlists->GetCurrentEntryInfo().second : std::string();
}

bool PresetManagerUndoLink::LoadPresetFromPath(std::int32_t inPart, std::int32_t /*inSecond*/,
                                               std::shared_ptr<const TemporaryPresetFile> inFile,
                                               std::int32_t /*inLoadKind*/, bool /*inFlag*/)
{
    // The browser controller must exist (as for any preset load), but the
    // request goes to the manager directly: the browser's own load would read
    // the file with the file-system check, which renames a preset whose name
    // is no valid file name after its temporary file (the file takes a
    // cleaned-up name), and would give the preset the browser's instrument
    // instead of its own. The manager's current-preset notification brings
    // the browser's selection in line afterwards.
    mManager.GetPresetBrowserController();
    if (!inFile)
        return false;
    JuceVorlakeLib::PresetDataId id;
    if (!JuceVorlakeLib::PresetData::ReadPresetId(inFile->GetPath(), id, 0))
        return false;
    JuceVorlakeLib::PresetLoadRequest request;
    request.mPath = JuceVorlakeLib::PresetPathToWide(inFile->GetPath());
    request.mSlot = inPart;
    request.mInstrumentId = id.mInstrumentId;
    // On this thread: the file must be read before its holder lets it go. A
    // load refused or not applied fails the step, which keeps the history
    // where it was: an undo reported done with the preset unchanged would
    // leave the history one step away from what plays.
    request.mAsync = 0;
    return mManager.PostLoad(request);
}

void PresetManagerUndoLink::SetPresetModified()
{
    mManager.AnnounceModification(mManager.GetCurrentPreset().mId, 0, -1);
}

} // namespace Vorlake::WrapperLib
