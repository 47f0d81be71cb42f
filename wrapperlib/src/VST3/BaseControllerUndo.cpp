// The controller's undo hooks: edits of the recorded sources become parameter
// changes, gestures follow the controller's set of parameters under edition,
// and preset loads become one preset change each.

#include "VST3/BaseController.h"

namespace Vorlake::WrapperLib
{

void BaseController::AddParameterUndoableChange(std::uint32_t inSource, std::uint32_t inParamId,
                                                const ParamValue& inOld, const ParamValue& inNew, bool inForce)
{
    mControllerUndo.SyncGestures(GetIdsUnderEdition());
    mControllerUndo.GetRecorder().AddParameterUndoableChange(inSource, inParamId, inOld, inNew, inForce);
}

bool BaseController::ShouldRecordUndo(std::uint32_t inSource, std::uint32_t inParamId)
{
    return mControllerUndo.GetRecorder().ShouldRecordUndo(inSource, inParamId);
}

void BaseController::OnEditGesturesEnded()
{
    mControllerUndo.SyncGestures(GetIdsUnderEdition());
    mControllerUndo.GetRecorder().OnEditGesturesEnded();
}

void BaseController::SetUndoRecording(bool inOn, bool inClear, bool inUnused)
{
    mControllerUndo.GetRecorder().SetUndoRecording(inOn, inClear, inUnused);
}

bool BaseController::IsUndoRecording() const
{
    return const_cast<ControllerUndo&>(mControllerUndo).GetRecorder().IsUndoRecording();
}

bool BaseController::BeginPresetChangeUndo(std::int32_t inLoadArgument)
{
    return mControllerUndo.GetRecorder().BeginPresetChangeUndo(inLoadArgument);
}

void BaseController::EndPresetChangeUndo()
{
    mControllerUndo.GetRecorder().EndPresetChangeUndo();
}

void BaseController::RestoreUndoRecording(bool inA, bool inB)
{
    mControllerUndo.GetRecorder().RestoreUndoRecording(inA, inB);
}

} // namespace Vorlake::WrapperLib
