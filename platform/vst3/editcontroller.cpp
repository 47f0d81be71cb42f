/*
 * Provides default behaviour for the controller side of a VST 3 plug-in: lifetime and peer
 * messaging, parameter access, units with program lists, and a view that reports to its
 * controller. Host calls about parameters are looked up by tag or index in one container and
 * answered by the parameter found there; edits travel the other way, through the component handler
 * the host has set. Initialising stores the host context that messages are later allocated from,
 * and terminating releases state from the most derived class down to the base. Program lists
 * report their changes back through the dependency mechanism, and these are passed on to the host.
 */
#include "platform/vst3/editcontroller.h"

#include "platform/vst3/stringconvert.h"

namespace Steinberg
{
namespace Vst
{

// ---------------------------------------------------------------- ComponentBase

ComponentBase::ComponentBase() = default;
ComponentBase::~ComponentBase() = default;

// A second call is refused while a context is held; terminate clears it, after which the object
// can be initialised again.
tresult PLUGIN_API ComponentBase::initialize(FUnknown* context)
{
    if (hostContext)
        return kResultFalse;
    hostContext = context;
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::terminate()
{
    if (peerConnection)
    {
        // The peer is told first so that it drops its own pointer to this object.
        // ComponentBase::disconnect only clears its pointer and doesn't call back, so two
        // connected components don't recurse here.
        peerConnection->disconnect(this);
        peerConnection = nullptr;
    }
    hostContext = nullptr;
    return kResultOk;
}

// One peer at a time: a second connect fails until the current peer is disconnected, even when it
// is the same object.
tresult PLUGIN_API ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    if (peerConnection)
        return kResultFalse;
    peerConnection = other;
    return kResultOk;
}

// Only the peer now connected can be disconnected; any other pointer, null included, leaves the
// connection as it is.
tresult PLUGIN_API ComponentBase::disconnect(IConnectionPoint* other)
{
    if (peerConnection && other == peerConnection.get())
    {
        peerConnection = nullptr;
        return kResultOk;
    }
    return kResultFalse;
}

// Handles just the "TextMessage" id that sendTextMessage produces. Other ids return kResultFalse,
// which lets an override tell that the message is still unhandled.
tresult PLUGIN_API ComponentBase::notify(IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    const FIDString id = message->getMessageID();
    if (id && std::strcmp(id, "TextMessage") == 0)
    {
        IAttributeList* attributes = message->getAttributes();
        if (!attributes)
            return kResultFalse;
        TChar text[256] = {};
        // The size is passed in bytes, not characters: 256 characters of 2 bytes make 512.
        if (attributes->getString("Text", text, sizeof(text)) == kResultOk)
        {
            // Text that fills the buffer may arrive without a terminator, so the last element is
            // forced to zero and at most 255 characters are converted.
            text[255] = 0;
            // The converted string is a temporary that lives until receiveText returns, so an
            // override that wants to keep the text must copy it.
            return receiveText(VST3::StringConvert::convert(text, 255).c_str());
        }
    }
    return kResultFalse;
}

// Returns a message whose reference belongs to the caller, or null when the host context doesn't
// offer IHostApplication or creation fails. The IMessage id serves as both class id and interface
// id, which is what makes the cast from the untyped pointer valid.
IMessage* ComponentBase::allocateMessage() const
{
    FUnknownPtr<IHostApplication> host(hostContext);
    if (!host)
        return nullptr;
    TUID cid;
    TUID iid;
    IMessage::iid.toTUID(cid);
    IMessage::iid.toTUID(iid);
    void* obj = nullptr;
    if (host->createInstance(cid, iid, &obj) == kResultOk && obj)
        return static_cast<IMessage*>(obj);
    return nullptr;
}

// Calls the peer's notify directly, so the peer's result comes back to the sender. The caller
// keeps its reference to the message.
tresult ComponentBase::sendMessage(IMessage* message) const
{
    if (!message || !peerConnection)
        return kResultFalse;
    return peerConnection->notify(message);
}

tresult ComponentBase::sendTextMessage(const char8* text) const
{
    // Taking ownership at once releases the message on every return path, including the one for
    // null text.
    IPtr<IMessage> message = owned(allocateMessage());
    if (!message || !text)
        return kResultFalse;
    message->setMessageID("TextMessage");
    IAttributeList* attributes = message->getAttributes();
    if (!attributes)
        return kResultFalse;
    // Same length as the buffer notify reads into.
    TChar wide[256];
    VST3::StringConvert::convert(text, wide, 256);
    attributes->setString("Text", wide);
    return sendMessage(message);
}

tresult ComponentBase::receiveText(const char8*)
{
    return kResultOk;
}

// ---------------------------------------------------------------- EditController

KnobMode EditController::hostKnobMode = kCircularMode;

EditController::EditController() = default;
EditController::~EditController() = default;

tresult PLUGIN_API EditController::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

// Parameters and both handler pointers go before the base class disconnects the peer and drops the
// host context. From then on lookups by tag find nothing and edits return kResultFalse.
tresult PLUGIN_API EditController::terminate()
{
    parameters.removeAll();
    componentHandler = nullptr;
    componentHandler2 = nullptr;
    return ComponentBase::terminate();
}

// State handling is left to subclasses: these three defaults don't touch the stream.
tresult PLUGIN_API EditController::setComponentState(IBStream*)
{
    return kNotImplemented;
}
tresult PLUGIN_API EditController::setState(IBStream*)
{
    return kNotImplemented;
}
tresult PLUGIN_API EditController::getState(IBStream*)
{
    return kNotImplemented;
}

int32 PLUGIN_API EditController::getParameterCount()
{
    return parameters.getParameterCount();
}

tresult PLUGIN_API EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    Parameter* p = parameters.getParameterByIndex(paramIndex);
    if (!p)
        return kResultFalse;
    info = p->getInfo();
    return kResultTrue;
}

// The value is the one passed in, not the parameter's current one, so a host can ask for the text
// of any value without changing anything.
tresult PLUGIN_API EditController::getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string)
{
    Parameter* p = parameters.getParameter(tag);
    if (!p || !string)
        return kResultFalse;
    p->toString(valueNormalized, string);
    return kResultTrue;
}

tresult PLUGIN_API EditController::getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized)
{
    Parameter* p = parameters.getParameter(tag);
    if (!p || !string)
        return kResultFalse;
    return p->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

ParamValue PLUGIN_API EditController::normalizedParamToPlain(ParamID tag, ParamValue valueNormalized)
{
    Parameter* p = parameters.getParameter(tag);
    return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API EditController::plainParamToNormalized(ParamID tag, ParamValue plainValue)
{
    Parameter* p = parameters.getParameter(tag);
    return p ? p->toNormalized(plainValue) : plainValue;
}

// An unknown tag reads as 0, which can't be told apart from a parameter that stands at 0.
ParamValue PLUGIN_API EditController::getParamNormalized(ParamID tag)
{
    Parameter* p = parameters.getParameter(tag);
    return p ? p->getNormalized() : 0.;
}

// Updates the controller's own parameter and doesn't report to the host. performEdit does the
// opposite: it reports the value but leaves the parameter alone, so an edit from the user
// interface needs both calls.
tresult PLUGIN_API EditController::setParamNormalized(ParamID tag, ParamValue value)
{
    Parameter* p = parameters.getParameter(tag);
    if (!p)
        return kResultFalse;
    p->setNormalized(value);
    return kResultTrue;
}

tresult PLUGIN_API EditController::setComponentHandler(IComponentHandler* handler)
{
    if (componentHandler.get() == handler)
        return kResultTrue;
    componentHandler = handler;
    // The extended interface is queried from the same object, so the two pointers change together.
    // A handler without it leaves this one null, and the group edit, dirty and open-editor calls
    // then return kNotImplemented.
    componentHandler2 = FUnknownPtr<IComponentHandler2>(handler);
    return kResultTrue;
}

// Null means there is no editor; the VST 2 wrapper makes its editor only when a view is returned.
IPlugView* PLUGIN_API EditController::createView(FIDString)
{
    return nullptr;
}

tresult PLUGIN_API EditController::setKnobMode(KnobMode mode)
{
    // The mode is a static member, so setting it through one controller changes it for all
    // controllers sharing this code.
    hostKnobMode = mode;
    return kResultTrue;
}

tresult PLUGIN_API EditController::openHelp(TBool)
{
    return kResultFalse;
}
tresult PLUGIN_API EditController::openAboutBox(TBool)
{
    return kResultFalse;
}

// Empty hooks that EditorView calls; override them to keep track of open views.
void EditController::editorAttached(EditorView*) {}
void EditController::editorRemoved(EditorView*) {}
void EditController::editorDestroyed(EditorView*) {}

tresult EditController::beginEdit(ParamID tag)
{
    return componentHandler ? componentHandler->beginEdit(tag) : kResultFalse;
}

tresult EditController::performEdit(ParamID tag, ParamValue valueNormalized)
{
    return componentHandler ? componentHandler->performEdit(tag, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID tag)
{
    return componentHandler ? componentHandler->endEdit(tag) : kResultFalse;
}

tresult EditController::startGroupEdit()
{
    return componentHandler2 ? componentHandler2->startGroupEdit() : kNotImplemented;
}

tresult EditController::finishGroupEdit()
{
    return componentHandler2 ? componentHandler2->finishGroupEdit() : kNotImplemented;
}

tresult EditController::setDirty(TBool state)
{
    return componentHandler2 ? componentHandler2->setDirty(state) : kNotImplemented;
}

tresult EditController::requestOpenEditor(FIDString name)
{
    return componentHandler2 ? componentHandler2->requestOpenEditor(name) : kNotImplemented;
}

// ---------------------------------------------------------------- EditControllerEx1

EditControllerEx1::EditControllerEx1() = default;

// Covers a controller destroyed without terminate. After terminate the containers are already
// empty, so the second pass does nothing.
EditControllerEx1::~EditControllerEx1()
{
    clearUnitsAndLists();
}

// Lists are reference counted and may outlive the controller, so it unregisters from each before
// letting go; otherwise a later change would notify a destroyed object. The map stores positions
// in programLists, so both must be cleared together.
void EditControllerEx1::clearUnitsAndLists()
{
    for (auto& list : programLists)
        if (list)
            list->removeDependent(this);
    programLists.clear();
    programIndexMap.clear();
    units.clear();
}

tresult PLUGIN_API EditControllerEx1::terminate()
{
    clearUnitsAndLists();
    return EditController::terminate();
}

// Takes over the caller's reference. Ids aren't compared, so units with the same id are both kept.
bool EditControllerEx1::addUnit(Unit* unit)
{
    if (!unit)
        return false;
    units.push_back(owned(unit));
    return true;
}

bool EditControllerEx1::addProgramList(ProgramList* list)
{
    if (!list)
        return false;
    // Ownership is taken before the duplicate check, so a rejected list is released too. After a
    // false result the caller must not use its pointer unless it holds another reference.
    IPtr<ProgramList> holder = owned(list);
    if (programIndexMap.count(list->getID()))
        return false;
    // The size before the push is the new list's index: lists with ids 7 and 9 get 0 and 1, and
    // another with id 7 is refused. Lists are only appended or all cleared, so stored indexes stay
    // valid.
    programIndexMap[list->getID()] = programLists.size();
    programLists.push_back(holder);
    list->addDependent(this);
    return true;
}

ProgramList* EditControllerEx1::getProgramList(ProgramListID listId) const
{
    const auto it = programIndexMap.find(listId);
    return it == programIndexMap.end() ? nullptr : programLists[it->second].get();
}

tresult EditControllerEx1::notifyProgramListChange(ProgramListID listId, int32 programIndex)
{
    // The handler is queried for IUnitHandler on each call, so a handler replaced in the meantime
    // is picked up.
    FUnknownPtr<IUnitHandler> unitHandler(componentHandler);
    return unitHandler ? unitHandler->notifyProgramListChange(listId, programIndex) : kResultFalse;
}

tresult EditControllerEx1::setProgramName(ProgramListID listId, int32 programIndex, const TChar* name)
{
    ProgramList* list = getProgramList(listId);
    return list ? list->setProgramName(programIndex, name) : kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= int32(units.size()))
        return kResultFalse;
    info = units[size_t(unitIndex)]->getInfo();
    return kResultTrue;
}

tresult PLUGIN_API EditControllerEx1::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex < 0 || listIndex >= int32(programLists.size()))
        return kResultFalse;
    return programLists[size_t(listIndex)]->getInfo(info);
}

tresult PLUGIN_API EditControllerEx1::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    ProgramList* list = getProgramList(listId);
    return list ? list->getProgramName(programIndex, name) : kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::getProgramInfo(ProgramListID listId, int32 programIndex, FIDString attributeId,
                                                     String128 attributeValue)
{
    ProgramList* list = getProgramList(listId);
    return list ? list->getProgramInfo(programIndex, attributeId, attributeValue) : kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::hasProgramPitchNames(ProgramListID listId, int32 programIndex)
{
    ProgramList* list = getProgramList(listId);
    return list ? list->hasPitchNames(programIndex) : kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                          String128 name)
{
    ProgramList* list = getProgramList(listId);
    return list ? list->getPitchName(programIndex, midiPitch, name) : kResultFalse;
}

// Stores the id without checking that such a unit was added.
tresult PLUGIN_API EditControllerEx1::selectUnit(UnitID unitId)
{
    selectedUnit = unitId;
    return kResultTrue;
}

tresult PLUGIN_API EditControllerEx1::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultFalse;
}

tresult PLUGIN_API EditControllerEx1::setUnitProgramData(int32, int32, IBStream*)
{
    return kResultFalse;
}

void EditControllerEx1::update(FUnknown* changedUnknown, int32 message)
{
    if (message != kChanged)
        return;
    for (auto& list : programLists)
    {
        // Pointers compare equal only for the same FUnknown base, so the cast goes through FObject
        // to choose one definite base of the list.
        if (static_cast<FUnknown*>(static_cast<FObject*>(list.get())) == changedUnknown)
        {
            // The notification doesn't say which program changed, so -1 is passed in place of an
            // index.
            notifyProgramListChange(list->getID(), -1);
            return;
        }
    }
}

// ---------------------------------------------------------------- EditorView

EditorView::EditorView(EditController* ctrl, ViewRect* size) : CPluginView(size), controller(ctrl) {}

EditorView::~EditorView()
{
    if (controller)
        controller->editorDestroyed(this);
}

// The hook runs after the base class has attached the view, while removed calls its hook before
// the base class detaches it. Both hooks thus run between the two base calls.
tresult PLUGIN_API EditorView::attached(void* parent, FIDString type)
{
    const tresult result = CPluginView::attached(parent, type);
    if (controller)
        controller->editorAttached(this);
    return result;
}

tresult PLUGIN_API EditorView::removed()
{
    if (controller)
        controller->editorRemoved(this);
    return CPluginView::removed();
}

} // namespace Vst
} // namespace Steinberg
