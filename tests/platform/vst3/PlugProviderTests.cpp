// Setting up a plug-in class as hosts do, with a separate controller class or a
// single component, and taking it down with nothing left alive.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/vst3/hostclasses.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/pluginfactory.h"
#include "platform/vst3/plugprovider.h"
#include "platform/vst3/singlecomponenteffect.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Raised by the constructors and lowered by the destructors of both classes below, so 2 after
// setup and 0 after teardown show that no reference was kept.
int gLiveObjects = 0;
std::string gControllerState;
bool gControllerConnected = false;
// Chooses how SplitComponent::initialize behaves: "throw", "fail", or the normal path for other
// text. It is global, so each test sets or clears it before setup.
std::string gInitializeMode;
const FUID kComponentId(0xA0, 1, 1, 1);
const FUID kControllerId(0xB0, 2, 2, 2);

// A processor whose editing side is a class of its own.
class SplitComponent : public SingleComponentEffect
{
public:
    SplitComponent() { ++gLiveObjects; }
    ~SplitComponent() override { --gLiveObjects; }
    // Both failures come before the base class is initialized, so the provider has to clean up an
    // object that never got that far.
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        if (gInitializeMode == "throw")
            throw std::runtime_error("no licence");
        if (gInitializeMode == "fail")
            return kResultFalse;
        return SingleComponentEffect::initialize(context);
    }
    // Names the class to create for the editing side. The test passes just the component's id to
    // the provider, so this is the link to the second class.
    tresult PLUGIN_API getControllerClassId(TUID classId) override
    {
        kControllerId.toTUID(classId);
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        char text[] = "component";
        // Nine bytes are the letters of "component" without the terminator.
        return state->write(text, 9, nullptr);
    }
    // The base class is component and controller in one object. Denying IEditController makes this
    // object look like a processor alone, so a separate controller is needed. The out pointer is
    // cleared on refusal, as the interface convention requires.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IEditController::iid))
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return SingleComponentEffect::queryInterface(iid, obj);
    }
};

class SplitController : public EditController
{
public:
    SplitController() { ++gLiveObjects; }
    ~SplitController() override { --gLiveObjects; }
    tresult PLUGIN_API setComponentState(IBStream* state) override
    {
        char text[16] = {};
        int32 read = 0;
        // Reads at most 15 of the 16 bytes; the string is then built from the count actually read,
        // 9 here, and not from a terminator.
        state->read(text, 15, &read);
        gControllerState.assign(text, size_t(read));
        return kResultOk;
    }
    tresult PLUGIN_API connect(IConnectionPoint* other) override
    {
        gControllerConnected = true;
        return EditController::connect(other);
    }
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override
    {
        gControllerConnected = false;
        return EditController::disconnect(other);
    }
};

FUnknown* makeComponent(void*)
{
    // The class inherits FUnknown through several interfaces, so a direct conversion would be
    // ambiguous; the cast picks one path.
    return static_cast<IAudioProcessor*>(new SplitComponent);
}
FUnknown* makeController(void*)
{
    return static_cast<IEditController*>(new SplitController);
}

IPtr<CPluginFactory> splitFactory()
{
    // owned() takes over the reference that new created without adding another, which the
    // reference counts checked below rely on.
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(PFactoryInfo("V", "", "", 0)));
    PClassInfo component(kComponentId, PClassInfo::kManyInstances, kVstAudioEffectClass, "Split");
    PClassInfo controller(kControllerId, PClassInfo::kManyInstances, kVstComponentControllerClass, "Split Controller");
    factory->registerClass(&component, makeComponent);
    factory->registerClass(&controller, makeController);
    return factory;
}

} // namespace

TEST(PlugProvider, SeparateControllerIsMadeConnectedAndGivenTheComponentState)
{
    IPtr<CPluginFactory> factory = splitFactory();
    IPtr<HostApplication> host = owned(new HostApplication);
    gInitializeMode.clear();
    {
        // The inner scope destroys the provider before the host's references are counted.
        PlugProvider provider;
        ASSERT_TRUE(provider.setup(factory, kComponentId, host->unknownCast(), nullptr, "Split")) << provider.error();
        EXPECT_FALSE(provider.isSingleComponent());
        // Compared as untyped addresses, because the two interface types differ; equal addresses
        // would mean a single object.
        EXPECT_NE(static_cast<void*>(provider.getController()), static_cast<void*>(provider.getComponent()));
        EXPECT_EQ(gLiveObjects, 2);
        EXPECT_EQ(gControllerState, "component");
        EXPECT_TRUE(gControllerConnected);
        provider.teardown();
        EXPECT_FALSE(gControllerConnected);
        EXPECT_EQ(gLiveObjects, 0);
        EXPECT_EQ(provider.getComponent(), nullptr);
    }
    EXPECT_EQ(host->getRefCount(), 2); // the factory keeps the host context it was given
    factory = nullptr;
    EXPECT_EQ(host->getRefCount(), 1);
}

TEST(PlugProvider, FailuresLeaveNothingAlive)
{
    IPtr<CPluginFactory> factory = splitFactory();
    struct Case
    {
        std::string mode;
        FUID cid;
        std::string message;
    };
    // The first two cases fail inside initialize. The third id is not registered, and the fourth
    // is registered but makes a controller, not a component; both end in kNoInterface. Each
    // message is searched for as a part of the full error text.
    const Case cases[] = {
        {"fail", kComponentId, "Plug-in call IComponent::initialize failed: kResultFalse (1)"},
        {"throw", kComponentId, "Plug-in call IComponent::initialize threw an exception: no licence"},
        {"", FUID(7, 7, 7, 7), "could not be created: kNoInterface (-1)"},
        {"", kControllerId, "could not be created: kNoInterface (-1)"},
    };
    for (const Case& c : cases)
    {
        gInitializeMode = c.mode;
        PlugProvider provider;
        EXPECT_FALSE(provider.setup(factory, c.cid, nullptr, nullptr));
        EXPECT_NE(provider.error().find(c.message), std::string::npos) << provider.error();
        // Checked while the provider still exists, so the failed setup itself must have released
        // everything, not the provider's destructor.
        EXPECT_EQ(gLiveObjects, 0) << c.mode;
    }
    gInitializeMode.clear();
}
