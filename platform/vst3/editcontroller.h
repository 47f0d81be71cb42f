// Plug-in-side bases of the component and the edit controller.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/ivsteditcontroller.h"
#include "platform/vst3/ivsthostapplication.h"
#include "platform/vst3/ivstmessage.h"
#include "platform/vst3/ivstunits.h"
#include "platform/vst3/parameters.h"
#include "platform/vst3/pluginview.h"
#include "platform/vst3/unit.h"

namespace Steinberg
{
namespace Vst
{

class EditorView;

// Host context and the connection to the peer object.
class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint
{
public:
    ComponentBase();
    ~ComponentBase() override;

    // Keeps the host context; a second call while one is held answers kResultFalse.
    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    tresult PLUGIN_API connect(IConnectionPoint* other) override;
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override;
    tresult PLUGIN_API notify(IMessage* message) override;

    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

    // A message made by the host (null when the host cannot make one); the caller owns it.
    IMessage* allocateMessage() const;
    tresult sendMessage(IMessage* message) const;
    // Sends the text as the string attribute "Text" of a "TextMessage".
    tresult sendTextMessage(const char8* text) const;
    virtual tresult receiveText(const char8* text);

    DEFINE_INTERFACES
    DEF_INTERFACE(IPluginBase)
    DEF_INTERFACE(IConnectionPoint)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

protected:
    IPtr<FUnknown> hostContext;
    IPtr<IConnectionPoint> peerConnection;
};

class EditController : public ComponentBase, public IEditController, public IEditController2
{
public:
    EditController();
    ~EditController() override;

    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Removes every parameter, forgets the component handler and the host context.
    tresult PLUGIN_API terminate() override;

    tresult PLUGIN_API setComponentState(IBStream* state) override;
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;
    int32 PLUGIN_API getParameterCount() override;
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID tag, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID tag, ParamValue plainValue) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID tag) override;
    tresult PLUGIN_API setParamNormalized(ParamID tag, ParamValue value) override;
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* PLUGIN_API createView(FIDString name) override;

    tresult PLUGIN_API setKnobMode(KnobMode mode) override;
    tresult PLUGIN_API openHelp(TBool onlyCheck) override;
    tresult PLUGIN_API openAboutBox(TBool onlyCheck) override;

    // Called by EditorView from its attach step, remove step and destructor.
    virtual void editorAttached(EditorView* editor);
    virtual void editorRemoved(EditorView* editor);
    virtual void editorDestroyed(EditorView* editor);

    // Edits reported to the host; kResultFalse without a component handler.
    virtual tresult beginEdit(ParamID tag);
    virtual tresult performEdit(ParamID tag, ParamValue valueNormalized);
    virtual tresult endEdit(ParamID tag);
    virtual tresult startGroupEdit();
    virtual tresult finishGroupEdit();
    virtual tresult setDirty(TBool state);
    virtual tresult requestOpenEditor(FIDString name = ViewType::kEditor);

    IComponentHandler* getComponentHandler() const { return componentHandler; }
    Parameter* getParameterObject(ParamID tag) { return parameters.getParameter(tag); }
    static KnobMode getHostKnobMode() { return hostKnobMode; }

    DEFINE_INTERFACES
    DEF_INTERFACE(IEditController)
    DEF_INTERFACE(IEditController2)
    END_DEFINE_INTERFACES(ComponentBase)
    REFCOUNT_METHODS(ComponentBase)

protected:
    ParameterContainer parameters;
    IPtr<IComponentHandler> componentHandler;
    IPtr<IComponentHandler2> componentHandler2;
    static KnobMode hostKnobMode;
};

// An edit controller with units and program lists.
class EditControllerEx1 : public EditController, public IUnitInfo
{
public:
    EditControllerEx1();
    ~EditControllerEx1() override;

    tresult PLUGIN_API terminate() override;

    // Take over the caller's reference. A program list is observed: renaming one of
    // its programs is reported to the host's unit handler.
    bool addUnit(Unit* unit);
    bool addProgramList(ProgramList* list);
    ProgramList* getProgramList(ProgramListID listId) const;
    tresult notifyProgramListChange(ProgramListID listId, int32 programIndex = -1);
    tresult setProgramName(ProgramListID listId, int32 programIndex, const TChar* name);

    int32 PLUGIN_API getUnitCount() override { return int32(units.size()); }
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override { return int32(programLists.size()); }
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
    tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, FIDString attributeId,
                                      String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                           String128 name) override;
    UnitID PLUGIN_API getSelectedUnit() override { return selectedUnit; }
    tresult PLUGIN_API selectUnit(UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                    UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;

    void update(FUnknown* changedUnknown, int32 message) override;

    DEFINE_INTERFACES
    DEF_INTERFACE(IUnitInfo)
    END_DEFINE_INTERFACES(EditController)
    REFCOUNT_METHODS(EditController)

protected:
    void clearUnitsAndLists();

    std::vector<IPtr<Unit>> units;
    std::vector<IPtr<ProgramList>> programLists;
    std::map<ProgramListID, size_t> programIndexMap;
    UnitID selectedUnit = kRootUnitId;
};

// An editor view that tells its controller when it is attached, removed and destroyed.
class EditorView : public CPluginView
{
public:
    explicit EditorView(EditController* controller, ViewRect* size = nullptr);
    ~EditorView() override;

    EditController* getController() const { return controller; }

    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;

protected:
    IPtr<EditController> controller;
};

} // namespace Vst
} // namespace Steinberg
