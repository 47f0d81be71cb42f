// The controller's undo history and its recording, joined to the controller:
// the history itself, the recording rules, the controller's parameters as the
// recorded changes apply them, and the face (add listener, remove listener,
// get the history) through which the editor and the hardware controllers
// reach the history. A member of the controller.
#pragma once

#include "IUndoSystem.h"
#include "Undo/UndoPresetManagerLink.h"
#include "Undo/UndoRecorder.h"
#include "Undo/UndoSystem.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
}

namespace Vorlake::WrapperLib
{

class BaseController;

class ControllerUndo final : public IUndoRecordingHost,
                             public IUndoParamTarget,
                             public JuceVorlakeLib::IUndoSystemGetter
{
public:
    explicit ControllerUndo(BaseController& ioController);
    ControllerUndo(const ControllerUndo&) = delete;
    ControllerUndo& operator=(const ControllerUndo&) = delete;

    UndoSystem& GetUndo() { return mUndo; }
    UndoRecorder& GetRecorder() { return mRecorder; }

    // The preset manager whose loads are recorded and whose current preset an
    // undo marks modified; its temporary files go to a private folder inside
    // inTemporaryParent. Null detaches it (call before the manager goes).
    void SetPresetManager(JuceVorlakeLib::IPresetManager* inManager, const std::filesystem::path& inTemporaryParent);
    // The private folder of the linked manager's temporary files, which the
    // manager shares for its own temporary files (null without a manager).
    std::shared_ptr<TemporaryPresetFolder> GetTemporaryPresetFolder()
    {
        return mPresetLink ? mPresetLink->GetTemporaryPresetFolder().shared_from_this() : nullptr;
    }

    // Follows the controller's set of parameters under edition: ids that
    // joined open their gesture in the history, ids that left close it.
    void SyncGestures(const std::set<std::uint32_t>& inIdsUnderEdition);

    // -- IUndoSystemGetter -----------------------------------------------------------------------
    void AddUndoListener(JuceVorlakeLib::IUndoSystem::Listener* inListener) override { mUndo.AddListener(inListener); }
    void RemoveUndoListener(JuceVorlakeLib::IUndoSystem::Listener* inListener) override
    {
        mUndo.RemoveListener(inListener);
    }
    JuceVorlakeLib::IUndoSystem* GetUndoSystem() override { return &mUndo; }

    // -- IUndoRecordingHost ----------------------------------------------------------------------
    bool IsUndoHostReady() const override;
    bool IsUndoHostInitialised() const override;
    const ParamDescriptor& GetRecordedDescriptor(std::uint32_t inParamId) override;
    // The controller's macro mappings answer: the target a single-slot owner drives.
    bool IsMappedParamEnabled(std::uint32_t inParamId) override;
    std::optional<std::uint32_t> GetMacroMappingOfParam(std::uint32_t inParamId) override;
    std::uint32_t GetRecordedInstrumentId(std::uint32_t inParamId) override;

    // -- IUndoParamTarget ------------------------------------------------------------------------
    std::string GetUndoParamName(std::uint32_t inParamId) override;
    const ParamDescriptor& GetUndoParamDescriptor(std::uint32_t inParamId) override;
    std::u16string GetUndoParamValueText(std::uint32_t inParamId, float inNormalized) override;
    std::string GetUndoParamUnit(std::uint32_t inParamId) override;
    void BeginUndoEdit(std::uint32_t inOrigin, std::uint32_t inParamId) override;
    void SetUndoParamValue(std::uint32_t inOrigin, std::uint32_t inParamId, const ParamValue& inValue) override;
    void EndUndoEdit(std::uint32_t inOrigin, std::uint32_t inParamId) override;
    void MarkPresetModified() override;

private:
    // An undo or redo reached its place: a preset left unmodified there makes
    // it the clean place; one modified on the way loses its "*" back at it.
    void OnWalkEnded();

    BaseController& mController;
    UndoSystem mUndo;
    UndoRecorder mRecorder{mUndo, *this, *this};
    std::unique_ptr<PresetManagerUndoLink> mPresetLink;
    std::set<std::uint32_t> mGestureIds;
};

} // namespace Vorlake::WrapperLib
