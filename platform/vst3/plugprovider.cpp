/*
 * Brings one plug-in class to life in fixed stages: create and initialise the component, find the
 * processor, get a controller, set the handler, then connect the two halves and hand over the
 * state. Each stage records what it obtained in a member or flag at once, so teardown can undo a
 * setup that stopped at any point. Calls into the plug-in go through call, which turns exceptions
 * into StepFailed; setup turns that, like a bad result code, into fail. Pointers held in the
 * members each carry a reference that teardown gives back.
 */
#include "platform/vst3/plugprovider.h"

#include <stdexcept>

#include "platform/vst3/memorystream.h"

namespace Steinberg
{

// The number is added to the name so that a code outside the switch can still be told apart.
// kResultTrue has the same value as kResultOk and is therefore printed as kResultOk.
std::string resultToString(tresult result)
{
    const char* name = "unknown result";
    switch (result)
    {
        case kNoInterface:
            name = "kNoInterface";
            break;
        case kResultOk:
            name = "kResultOk";
            break;
        case kResultFalse:
            name = "kResultFalse";
            break;
        case kInvalidArgument:
            name = "kInvalidArgument";
            break;
        case kNotImplemented:
            name = "kNotImplemented";
            break;
        case kInternalError:
            name = "kInternalError";
            break;
        case kNotInitialized:
            name = "kNotInitialized";
            break;
        case kOutOfMemory:
            name = "kOutOfMemory";
            break;
        default:
            break;
    }
    return std::string(name) + " (" + std::to_string(result) + ")";
}

namespace Vst
{

namespace
{

// A type of its own lets setup catch exactly the failures that call has already put into words.
struct StepFailed : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Runs one plug-in call; an escaping exception becomes a StepFailed naming the call.
template <class F>
auto call(const char* what, F&& f) -> decltype(f())
{
    try
    {
        return f();
    }
    catch (const std::exception& e)
    {
        throw StepFailed(std::string("Plug-in call ") + what + " threw an exception: " + e.what());
    }
    catch (...)
    {
        throw StepFailed(std::string("Plug-in call ") + what + " threw an exception");
    }
}

// Returns null for a null source, a refused interface or a result other than kResultOk. A pointer
// that is returned carries a reference, which the caller must release.
template <class I>
I* queryFrom(FUnknown* unknown, const char* what)
{
    if (!unknown)
        return nullptr;
    void* obj = nullptr;
    const tresult result = call(what, [&] { return unknown->queryInterface(I::iid, &obj); });
    return result == kResultOk ? static_cast<I*>(obj) : nullptr;
}

} // namespace

// Returns false in every case, so setup can leave with a single return statement. The message
// survives because teardown does not touch lastError.
bool PlugProvider::fail(const std::string& why)
{
    lastError = why;
    teardown();
    return false;
}

bool PlugProvider::setup(IPluginFactory* factory, const FUID& classId, FUnknown* hostContext,
                         IComponentHandler* handler, const std::string& className)
{
    // Anything left from an earlier setup is taken down first; otherwise the assignments below
    // would overwrite pointers that still hold references.
    teardown();
    lastError.clear();
    const std::string name = "\"" + (className.empty() ? classId.toString() : className) + "\"";
    if (!factory)
        return fail("No plug-in factory");
    try
    {
        // Only IPluginFactory3 has setHostContext, so an older factory skips this step. The
        // context is given before the first object is created, and the extra reference from the
        // query is dropped straight after.
        if (IPluginFactory3* f3 = queryFrom<IPluginFactory3>(factory, "queryInterface"))
        {
            call("setHostContext", [&] { return f3->setHostContext(hostContext); });
            f3->release();
        }
        void* obj = nullptr;
        const tresult created =
            call("createInstance", [&] { return factory->createInstance(classId, IComponent::iid, &obj); });
        if (created != kResultOk || !obj)
            return fail("Plug-in class " + name + " could not be created: " + resultToString(created));
        // Stored before initialize is called, so that a failure there still gets the object
        // released.
        component = static_cast<IComponent*>(obj);
        const tresult initialized = call("IComponent::initialize", [&] { return component->initialize(hostContext); });
        if (initialized != kResultOk)
            return fail("Plug-in call IComponent::initialize failed: " + resultToString(initialized));
        // Set only after success: a component whose initialize failed or threw is released by
        // teardown without a call to terminate.
        componentInitialized = true;

        processor = queryFrom<IAudioProcessor>(component, "queryInterface");
        if (!processor)
            return fail("Plug-in class " + name + " has no IAudioProcessor");

        TUID controllerId = {};
        const tresult hasController =
            call("getControllerClassId", [&] { return component->getControllerClassId(controllerId); });
        // An id of all zeros counts as no controller class, even when the call itself succeeded.
        if (hasController == kResultOk && FUID(controllerId).isValid())
        {
            // obj still holds the component at this point. Without the reset, a factory that
            // answered kResultOk without writing obj would have the component taken for a
            // controller.
            obj = nullptr;
            const tresult made = call(
                "createInstance", [&] { return factory->createInstance(controllerId, IEditController::iid, &obj); });
            // A controller class that cannot be created is no error yet; the component itself is
            // asked next. A controller that was created but fails to initialise ends the setup.
            if (made == kResultOk && obj)
            {
                controller = static_cast<IEditController*>(obj);
                const tresult r =
                    call("IEditController::initialize", [&] { return controller->initialize(hostContext); });
                if (r != kResultOk)
                    return fail("Plug-in call IEditController::initialize failed: " + resultToString(r));
                controllerInitialized = true;
            }
        }
        if (!controller)
        {
            // A controller found this way gets no initialize call of its own, since the component
            // has had one. controllerInitialized stays false, so teardown calls terminate once,
            // through the component.
            controller = queryFrom<IEditController>(component, "queryInterface");
            singleComponent = controller != nullptr;
        }
        if (!controller)
            return fail("Plug-in class " + name + " has no edit controller");
        if (handler)
            call("setComponentHandler", [&] { return controller->setComponentHandler(handler); });

        // With a single component there are no two halves to join and no state to carry across.
        if (!singleComponent)
        {
            componentConnection = queryFrom<IConnectionPoint>(component, "queryInterface");
            controllerConnection = queryFrom<IConnectionPoint>(controller, "queryInterface");
            // Both sides must offer the interface. If just one does, its pointer is kept without
            // being connected and teardown releases it.
            if (componentConnection && controllerConnection)
            {
                call("connect", [&] { return componentConnection->connect(controllerConnection); });
                call("connect", [&] { return controllerConnection->connect(componentConnection); });
            }
            // The controller starts from the component's initial state.
            IPtr<MemoryStream> state = owned(new MemoryStream);
            if (call("getState", [&] { return component->getState(state); }) == kResultOk)
            {
                // Writing left the stream position behind the data, so it is rewound for the
                // controller to read from the start.
                state->seek(0, IBStream::kIBSeekSet, nullptr);
                call("setComponentState", [&] { return controller->setComponentState(state); });
            }
        }
    }
    catch (const StepFailed& e)
    {
        return fail(e.what());
    }
    return true;
}

void PlugProvider::teardown()
{
    // Guards each call separately, so an exception in one step does not keep the following ones
    // from running.
    auto quietly = [](auto&& f) {
        try
        {
            f();
        }
        catch (...)
        {
            // A plug-in that fails while going away cannot be helped any more.
        }
    };
    // The halves are parted while both are still initialised and before either reference is given
    // back.
    if (componentConnection && controllerConnection)
    {
        quietly([&] { componentConnection->disconnect(controllerConnection); });
        quietly([&] { controllerConnection->disconnect(componentConnection); });
    }
    if (componentConnection)
        componentConnection->release();
    if (controllerConnection)
        controllerConnection->release();
    componentConnection = controllerConnection = nullptr;
    // Done for a single component too, so that the controller lets go of the handler before it is
    // terminated.
    if (controller)
        quietly([&] { controller->setComponentHandler(nullptr); });
    if (controllerInitialized)
        quietly([&] { controller->terminate(); });
    if (componentInitialized)
        quietly([&] { component->terminate(); });
    controllerInitialized = componentInitialized = false;
    // Releases come after the terminate calls, which still need the pointers. In a single
    // component these may all lead to one object, yet each pointer holds its own reference and has
    // to be released separately.
    if (controller)
        controller->release();
    if (processor)
        processor->release();
    if (component)
        component->release();
    // Null pointers and cleared flags make a repeated teardown find nothing to do.
    controller = nullptr;
    processor = nullptr;
    component = nullptr;
    singleComponent = false;
}

} // namespace Vst
} // namespace Steinberg
