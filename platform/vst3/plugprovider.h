// Creates one class of a plug-in factory the way hosts do (component, processor,
// controller found through the component or made from its controller class,
// connection points joined, component handler set, controller given the
// component's state) and takes it down again in the reverse order.
#pragma once

#include <string>

#include "platform/vst3/ipluginbase.h"
#include "platform/vst3/ivstaudioprocessor.h"
#include "platform/vst3/ivstcomponent.h"
#include "platform/vst3/ivsteditcontroller.h"
#include "platform/vst3/ivstmessage.h"

namespace Steinberg
{

// "kResultFalse (1)" and the like.
std::string resultToString(tresult result);

namespace Vst
{

class PlugProvider
{
public:
    PlugProvider() = default;
    ~PlugProvider() { teardown(); }
    PlugProvider(const PlugProvider&) = delete;
    PlugProvider& operator=(const PlugProvider&) = delete;

    // False, with the reason in error () and nothing left alive, when the class
    // cannot be created or initialised. A C++ exception escaping the plug-in is
    // caught and reported the same way.
    bool setup(IPluginFactory* factory, const FUID& classId, FUnknown* hostContext, IComponentHandler* handler,
               const std::string& className = {});
    // Safe to call more than once; exceptions from the plug-in are swallowed here.
    void teardown();

    IComponent* getComponent() const { return component; }
    IAudioProcessor* getProcessor() const { return processor; }
    IEditController* getController() const { return controller; }
    bool isSingleComponent() const { return singleComponent; }
    const std::string& error() const { return lastError; }

private:
    bool fail(const std::string& why);

    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IConnectionPoint* componentConnection = nullptr;
    IConnectionPoint* controllerConnection = nullptr;
    bool singleComponent = false;
    bool componentInitialized = false;
    bool controllerInitialized = false;
    std::string lastError;
};

} // namespace Vst
} // namespace Steinberg
