#include "platform/host/ComponentHandler.h"

#include <cstdio>

namespace kyvhost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string HandlerCall::describe() const
{
    char text[128];
    switch (kind)
    {
        case kBeginEdit:
            std::snprintf(text, sizeof text, "beginEdit %u", id);
            break;
        case kPerformEdit:
            std::snprintf(text, sizeof text, "performEdit %u %.6f", id, value);
            break;
        case kEndEdit:
            std::snprintf(text, sizeof text, "endEdit %u", id);
            break;
        case kRestartComponent:
            std::snprintf(text, sizeof text, "restartComponent 0x%X", unsigned(flags));
            break;
        case kSetDirty:
            std::snprintf(text, sizeof text, "setDirty %d", int(flags));
            break;
        case kRequestOpenEditor:
            std::snprintf(text, sizeof text, "requestOpenEditor");
            break;
        case kStartGroupEdit:
            std::snprintf(text, sizeof text, "startGroupEdit");
            break;
        case kFinishGroupEdit:
            std::snprintf(text, sizeof text, "finishGroupEdit");
            break;
        case kProgramListChange:
            std::snprintf(text, sizeof text, "notifyProgramListChange %u %d", id, int(flags));
            break;
        case kUnitSelection:
            std::snprintf(text, sizeof text, "notifyUnitSelection %u", id);
            break;
    }
    return text;
}

void ComponentHandler::record(const HandlerCall& call)
{
    std::function<void(const HandlerCall&)> listener;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(call);
        if (call.kind == HandlerCall::kPerformEdit)
            mPending.emplace_back(call.id, call.value);
        listener = mListener;
    }
    if (listener)
        listener(call);
}

tresult PLUGIN_API ComponentHandler::beginEdit(ParamID id)
{
    record({HandlerCall::kBeginEdit, id, 0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(ParamID id, ParamValue value)
{
    if (!(value >= 0.0 && value <= 1.0))
        return kInvalidArgument;
    record({HandlerCall::kPerformEdit, id, value, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(ParamID id)
{
    record({HandlerCall::kEndEdit, id, 0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
    record({HandlerCall::kRestartComponent, 0, 0, flags});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::setDirty(TBool state)
{
    record({HandlerCall::kSetDirty, 0, 0, int32(state)});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::requestOpenEditor(FIDString)
{
    record({HandlerCall::kRequestOpenEditor, 0, 0, 0});
    return kResultFalse;
}

tresult PLUGIN_API ComponentHandler::startGroupEdit()
{
    record({HandlerCall::kStartGroupEdit, 0, 0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::finishGroupEdit()
{
    record({HandlerCall::kFinishGroupEdit, 0, 0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::notifyUnitSelection(UnitID unitId)
{
    record({HandlerCall::kUnitSelection, ParamID(unitId), 0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::notifyProgramListChange(ProgramListID listId, int32 programIndex)
{
    record({HandlerCall::kProgramListChange, ParamID(listId), 0, programIndex});
    return kResultOk;
}

std::vector<HandlerCall> ComponentHandler::calls() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

std::vector<std::pair<ParamID, double>> ComponentHandler::takePendingEdits()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::pair<ParamID, double>> out;
    out.swap(mPending);
    return out;
}

void ComponentHandler::queueForProcessor(ParamID id, double value)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPending.emplace_back(id, value);
}

void ComponentHandler::setListener(std::function<void(const HandlerCall&)> listener)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mListener = std::move(listener);
}

} // namespace kyvhost
