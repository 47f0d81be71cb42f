// The host's end of IComponentHandler: records what the plug-in reports (edits,
// restart requests, dirty state) and keeps the edited values for the next block.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ivsteditcontroller.h"
#include "platform/vst3/ivstunits.h"

namespace kyvhost
{

struct HandlerCall
{
    enum Kind
    {
        kBeginEdit,
        kPerformEdit,
        kEndEdit,
        kRestartComponent,
        kSetDirty,
        kRequestOpenEditor,
        kStartGroupEdit,
        kFinishGroupEdit,
        kProgramListChange,
        kUnitSelection
    };
    Kind kind;
    Steinberg::Vst::ParamID id = 0;
    double value = 0;
    Steinberg::int32 flags = 0;
    // One readable line, for example "performEdit 1 0.250000".
    std::string describe() const;
};

class ComponentHandler : public Steinberg::FObject,
                         public Steinberg::Vst::IComponentHandler,
                         public Steinberg::Vst::IComponentHandler2,
                         public Steinberg::Vst::IUnitHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;
    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                                          Steinberg::int32 programIndex) override;

    std::vector<HandlerCall> calls() const;
    // Values the plug-in edited since the last call, in order; the host passes them
    // to the processor with the next block.
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> takePendingEdits();
    // A change the host itself made on the controller, for the processor's next
    // block too (not recorded as a call of the plug-in's).
    void queueForProcessor(Steinberg::Vst::ParamID id, double value);
    // Called for every recorded call as it happens (for example to print it).
    void setListener(std::function<void(const HandlerCall&)> listener);

    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IComponentHandler)
    DEF_INTERFACE(Steinberg::Vst::IComponentHandler2)
    DEF_INTERFACE(Steinberg::Vst::IUnitHandler)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    void record(const HandlerCall& call);
    mutable std::mutex mMutex;
    std::vector<HandlerCall> mCalls;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> mPending;
    std::function<void(const HandlerCall&)> mListener;
};

} // namespace kyvhost
