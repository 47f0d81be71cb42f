// Parameters and their container, the single-component effect's interfaces and
// reference counting, units and program lists, editor views, the class factory and
// the host context objects.
#include <gtest/gtest.h>

#include "platform/vst3/hostclasses.h"
#include "platform/vst3/ivstmidimapping.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/pluginfactory.h"
#include "platform/vst3/singlecomponenteffect.h"
#include "platform/vst3/stringconvert.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Raised by the constructor and lowered by the destructor of TestEffect, so a test can tell that
// the last release really deleted the object.
int gLiveEffects = 0;

// An effect with one bus of each kind used below and one parameter, which also records what its
// editor views report.
class TestEffect : public SingleComponentEffect
{
public:
    TestEffect() { ++gLiveEffects; }
    ~TestEffect() override { --gLiveEffects; }
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult result = SingleComponentEffect::initialize(context);
        // A second initialize fails in the base class and returns here, so the buses and the
        // parameter are not added twice.
        if (result != kResultOk)
            return result;
        addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
        // An auxiliary bus with flags 0, so it is not marked as active by default.
        addAudioInput(u"Sidechain", SpeakerArr::kMono, kAux, 0);
        addEventInput(u"Midi In", 16);
        parameters.addParameter(u"Volume", 10, u"dB", 0, 0.25);
        return kResultOk;
    }
    void editorAttached(EditorView*) override { events += "attached "; }
    void editorRemoved(EditorView*) override { events += "removed "; }
    void editorDestroyed(EditorView*) override { events += "destroyed "; }
    ParameterContainer& params() { return parameters; }
    // The view callbacks append to one string, so a single comparison checks both which calls came
    // and their order.
    std::string events;
};

class Observer : public FObject
{
public:
    void update(FUnknown* changedUnknown, int32 message) override
    {
        // Kept without a reference; it serves only for comparing identity.
        last = changedUnknown;
        messages.push_back(message);
    }
    FUnknown* last = nullptr;
    std::vector<int32> messages;
};

// Host side of the edit and unit callbacks. The controller is given it as an IComponentHandler and
// has to find IUnitHandler through queryInterface, so both must be answered by the same object.
class RecordingUnitHandler : public FObject, public IComponentHandler, public IUnitHandler
{
public:
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override
    {
        edits.emplace_back(id, v);
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
    tresult PLUGIN_API notifyUnitSelection(UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange(ProgramListID listId, int32 index) override
    {
        listChanges.emplace_back(listId, index);
        return kResultOk;
    }
    // Each interface listed here is one that queryInterface answers; an interface that is
    // inherited but not listed would not be found. The reference counting goes to FObject, so all
    // interface pointers share one count.
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    DEF_INTERFACE(IUnitHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
    std::vector<std::pair<ParamID, double>> edits;
    std::vector<std::pair<ProgramListID, int32>> listChanges;
};

// Returns the interface or null. A pointer that is not null carries a new reference which the
// caller must release.
template <class I>
I* query(FUnknown* unknown)
{
    void* obj = nullptr;
    // The cast is right only because queryInterface stored a pointer to exactly this interface in
    // obj.
    return unknown->queryInterface(I::iid, &obj) == kResultOk ? static_cast<I*>(obj) : nullptr;
}

} // namespace

TEST(Parameter, SetNormalizedClampsAndTellsDependentsOfRealChanges)
{
    IPtr<Parameter> p = owned(new Parameter(u"Cutoff", 3, u"Hz", 0.5, 0));
    Observer observer;
    p->addDependent(&observer);
    // 2.0 is clamped to 1.0, and the result is true because the stored value changed.
    EXPECT_TRUE(p->setNormalized(2.0));
    EXPECT_EQ(p->getNormalized(), 1.0);
    // The value is already 1.0, so nothing is stored and no message is sent: three calls give two
    // messages.
    EXPECT_FALSE(p->setNormalized(1.0));
    EXPECT_TRUE(p->setNormalized(-3));
    EXPECT_EQ(p->getNormalized(), 0.0);
    EXPECT_EQ(observer.messages, (std::vector<int32>{FObject::kChanged, FObject::kChanged}));
    EXPECT_EQ(observer.last, static_cast<FUnknown*>(p.get()));
    // The observer lives on the stack and is destroyed before the parameter, so it has to be taken
    // off the list first.
    p->removeDependent(&observer);

    String128 text;
    p->toString(0.25, text);
    EXPECT_EQ(VST3::StringConvert::convert(text), "0.2500");
    ParamValue v = 0;
    EXPECT_TRUE(p->fromString(u"0.75", v));
    EXPECT_DOUBLE_EQ(v, 0.75);
    // Text that is not a number is refused.
    EXPECT_FALSE(p->fromString(u"loud", v));
}

TEST(Parameter, RangeParameterConvertsPlainValues)
{
    // The plain range is -12 to 12 with a default of 0 and 24 steps. Normalized values are (plain
    // + 12) / 24: the default 0 gives 0.5 and 6 gives 0.75.
    IPtr<RangeParameter> tune = owned(new RangeParameter(u"Tune", 1, u"st", -12, 12, 0, 24));
    EXPECT_DOUBLE_EQ(tune->getInfo().defaultNormalizedValue, 0.5);
    EXPECT_DOUBLE_EQ(tune->toPlain(1.0), 12);
    EXPECT_DOUBLE_EQ(tune->toPlain(0.0), -12);
    EXPECT_DOUBLE_EQ(tune->toNormalized(6), 0.75);
    String128 text;
    tune->toString(0.75, text);
    EXPECT_EQ(VST3::StringConvert::convert(text), "6");
    ParamValue v = 0;
    // The text is read as a plain value but comes back normalized, so "-12", the lower end, gives
    // 0.
    EXPECT_TRUE(tune->fromString(u"-12", v));
    EXPECT_DOUBLE_EQ(v, 0.0);
    EXPECT_FALSE(tune->fromString(u"abc", v));
    EXPECT_FALSE(tune->fromString(nullptr, v));
}

TEST(ParameterContainer, LookupRemovalDuplicatesAndSwap)
{
    ParameterContainer container;
    container.init(4);
    // The ids are deliberately unsorted. Index 1 must give id 1, the second one added; in sorted
    // order it would be id 5.
    for (ParamID id : {5u, 1u, 9u})
        ASSERT_NE(container.addParameter(u"P", id), nullptr);
    auto* duplicate = new Parameter(u"Again", 1);
    // addParameter takes over the caller's reference even when it refuses the object. The IPtr
    // raises the count to 2, the refusal drops one, and 1 is left; without it the duplicate would
    // be gone before its count is read.
    IPtr<Parameter> keep = duplicate; // a second reference survives the refusal
    EXPECT_EQ(container.addParameter(duplicate), nullptr);
    EXPECT_EQ(duplicate->getRefCount(), 1);
    EXPECT_EQ(container.getParameterCount(), 3);
    EXPECT_EQ(container.getParameterByIndex(1)->getInfo().id, 1u);

    // The container returns a plain pointer; the IPtr adds a reference, so the parameter outlives
    // its removal.
    IPtr<Parameter> held = container.getParameter(5);
    EXPECT_TRUE(container.removeParameter(5));
    EXPECT_FALSE(container.removeParameter(5));
    EXPECT_EQ(held->getRefCount(), 1); // only our reference is left
    // Removing id 5 moves id 9 from index 2 to index 1, and the lookup by id has to follow that
    // shift.
    EXPECT_EQ(container.getParameter(9), container.getParameterByIndex(1));
    EXPECT_EQ(container.getParameterByIndex(2), nullptr);

    // This container works without a call to init.
    ParameterContainer pending;
    pending.addParameter(u"Q", 100);
    // Remembered to show that swap moves the parameter objects themselves: the same pointer is
    // found in the other container afterwards.
    Parameter* nine = container.getParameter(9);
    container.swap(pending);
    EXPECT_EQ(container.getParameterCount(), 1);
    EXPECT_NE(container.getParameter(100), nullptr);
    EXPECT_EQ(container.getParameter(9), nullptr);
    EXPECT_EQ(pending.getParameter(9), nine);
    pending.removeAll();
    EXPECT_EQ(pending.getParameterCount(), 0);
    EXPECT_EQ(pending.getParameter(1), nullptr);
}

TEST(SingleComponentEffect, AnswersEveryInterfaceWithOneReferenceCount)
{
    {
        // Held as a raw pointer with its first reference, because the test follows the count down
        // to 0.
        auto* effect = new TestEffect;
        IPtr<HostApplication> host = owned(new HostApplication("Test Host"));
        // The effect inherits FUnknown through several interfaces, so the conversion has to name
        // the one it goes through.
        FUnknown* unknown = static_cast<IComponent*>(effect);
        IComponent* component = query<IComponent>(unknown);
        IAudioProcessor* processor = query<IAudioProcessor>(unknown);
        IEditController* controller = query<IEditController>(unknown);
        IEditController2* controller2 = query<IEditController2>(unknown);
        IUnitInfo* units = query<IUnitInfo>(unknown);
        IConnectionPoint* connection = query<IConnectionPoint>(unknown);
        IPluginBase* base = query<IPluginBase>(unknown);
        IProcessContextRequirements* requirements = query<IProcessContextRequirements>(unknown);
        FUnknown* identity = query<FUnknown>(unknown);
        for (void* p : std::initializer_list<void*>{component, processor, controller, controller2, units, connection,
                                                    base, requirements, identity})
            ASSERT_NE(p, nullptr);
        EXPECT_EQ(query<IMidiMapping>(unknown), nullptr);
        // One reference from creation and nine from the successful queries; the refused
        // IMidiMapping query added none.
        EXPECT_EQ(effect->getRefCount(), 10);

        EXPECT_EQ(base->initialize(host->unknownCast()), kResultOk);
        // The component and the controller are the same object, so initializing it through the
        // second interface is refused. The bus counts below confirm that nothing was added twice.
        EXPECT_EQ(controller->initialize(host->unknownCast()), kResultFalse); // context already held
        TUID cid;
        // There is no separate controller class to name, since this object is its own controller.
        EXPECT_EQ(component->getControllerClassId(cid), kNotImplemented);
        EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
        EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
        EXPECT_EQ(component->getBusCount(kEvent, kInput), 1);
        EXPECT_EQ(component->getBusCount(kEvent, kOutput), 0);
        BusInfo info{};
        EXPECT_EQ(component->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
        EXPECT_EQ(info.channelCount, 1);
        EXPECT_EQ(info.busType, kAux);
        EXPECT_EQ(VST3::StringConvert::convert(info.name), "Sidechain");
        EXPECT_EQ(component->getBusInfo(kAudio, kInput, 1, info), kInvalidArgument);
        // Only 32-bit samples are supported, and setupProcessing refuses the 64-bit setup for the
        // same reason.
        EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);
        ProcessSetup setup{kRealtime, kSample64, 512, 48000};
        EXPECT_EQ(processor->setupProcessing(setup), kResultFalse);
        setup.symbolicSampleSize = kSample32;
        EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
        SpeakerArrangement out = SpeakerArr::k51;
        // The output changes from stereo to 5.1. No input arrangements are passed although one
        // input bus exists, and the call still succeeds.
        EXPECT_EQ(processor->setBusArrangements(nullptr, 0, &out, 1), kResultTrue);
        SpeakerArrangement got = 0;
        EXPECT_EQ(processor->getBusArrangement(kOutput, 0, got), kResultTrue);
        EXPECT_EQ(got, SpeakerArr::k51);
        EXPECT_EQ(controller->getParameterCount(), 1);
        EXPECT_EQ(controller->setParamNormalized(10, 0.5), kResultTrue);
        EXPECT_EQ(controller->getParamNormalized(10), 0.5);
        EXPECT_EQ(controller->setParamNormalized(11, 0.5), kResultFalse);
        // Terminating through any one interface ends the whole object: parameters, buses and the
        // host context all go.
        EXPECT_EQ(base->terminate(), kResultOk);
        EXPECT_EQ(controller->getParameterCount(), 0);
        EXPECT_EQ(component->getBusCount(kAudio, kOutput), 0);
        EXPECT_EQ(host->getRefCount(), 1); // the context was released

        // Gives back the nine queried references, which leaves the one from creation. The effect
        // must still be alive after the loop and go with the release that follows.
        for (FUnknown* p : std::initializer_list<FUnknown*>{component, processor, controller, controller2, units,
                                                            connection, base, requirements, identity})
            p->release();
        EXPECT_EQ(gLiveEffects, 1);
        EXPECT_EQ(unknown->release(), 0u);
    }
    EXPECT_EQ(gLiveEffects, 0);
}

TEST(EditControllerEx1, UnitsProgramListsAndRenameNotification)
{
    IPtr<TestEffect> effect = owned(new TestEffect);
    IPtr<RecordingUnitHandler> handler = owned(new RecordingUnitHandler);
    effect->setComponentHandler(handler);
    // The effect is not initialized in this test; units, program lists and the handler work
    // without it.
    effect->addUnit(new Unit(u"Root", kRootUnitId, kNoParentUnitId));
    // The last argument is the program list id, which ties this unit to the list with id 0 created
    // below.
    effect->addUnit(new Unit(u"Program Ch1", 1, kRootUnitId, 0));
    auto* list = new ProgramList(u"ProgramList Ch1", 0, 1);
    // Names count from 1 and indexes from 0, so index 127 holds "ProgramChange 128" and index 128
    // is out of range.
    for (int i = 1; i <= 128; ++i)
        list->addProgram(VST3::StringConvert::convert("ProgramChange " + std::to_string(i)).c_str());
    EXPECT_TRUE(effect->addProgramList(list));
    // List ids must be unique: a second list with id 0 is refused.
    EXPECT_FALSE(effect->addProgramList(new ProgramList(u"Same id", 0, 1)));

    EXPECT_EQ(effect->getUnitCount(), 2);
    UnitInfo unit{};
    EXPECT_EQ(effect->getUnitInfo(1, unit), kResultTrue);
    EXPECT_EQ(unit.programListId, 0);
    EXPECT_EQ(effect->getUnitInfo(2, unit), kResultFalse);
    ProgramListInfo listInfo{};
    EXPECT_EQ(effect->getProgramListInfo(0, listInfo), kResultTrue);
    EXPECT_EQ(listInfo.programCount, 128);
    String128 name;
    EXPECT_EQ(effect->getProgramName(0, 127, name), kResultTrue);
    EXPECT_EQ(VST3::StringConvert::convert(name), "ProgramChange 128");
    EXPECT_EQ(effect->getProgramName(0, 128, name), kResultFalse);
    EXPECT_EQ(effect->getProgramName(5, 0, name), kResultFalse);

    EXPECT_EQ(effect->setProgramName(0, 3, u"Renamed"), kResultTrue);
    // Renaming program 3 is reported with index -1, which marks the whole list as changed instead
    // of a single program.
    EXPECT_EQ(handler->listChanges, (std::vector<std::pair<ProgramListID, int32>>{{0, -1}}));

    // Edits go to the host's handler.
    EXPECT_EQ(effect->performEdit(10, 0.3), kResultOk);
    // Id 10 is not registered here, as initialize never ran; performEdit passes the edit on
    // without looking the parameter up.
    EXPECT_EQ(handler->edits.size(), 1u);
    effect->terminate();
    EXPECT_EQ(effect->getUnitCount(), 0);
    EXPECT_EQ(effect->performEdit(10, 0.3), kResultFalse); // handler forgotten
    // Terminating released the controller's reference, so only the one held by the test is left.
    EXPECT_EQ(handler->getRefCount(), 1);
}

TEST(EditorView, TellsTheControllerInOrder)
{
    IPtr<TestEffect> effect = owned(new TestEffect);
    ViewRect size(0, 0, 300, 200);
    auto* view = new EditorView(effect, &size);
    // The view holds a reference to its controller, so the effect cannot be deleted while a view
    // exists.
    EXPECT_EQ(effect->getRefCount(), 2);
    ViewRect got;
    EXPECT_EQ(view->getSize(&got), kResultTrue);
    EXPECT_EQ(got.getWidth(), 300);
    // Any address will do as the parent window, as the test looks only at the attached state and
    // the callbacks.
    int window = 0;
    view->attached(&window, kPlatformTypeX11EmbedWindowID);
    EXPECT_TRUE(view->isAttached());
    view->removed();
    // This drops the last reference. While being destroyed, the view still reports to the
    // controller, and only then gives its reference back, so the count returns to 1.
    view->release();
    EXPECT_EQ(effect->events, "attached removed destroyed ");
    EXPECT_EQ(effect->getRefCount(), 1);
}

namespace
{
// Creates an effect with one reference, which passes to the factory. The result points to the
// IAudioProcessor part, so the factory has to query for the interface the caller wants and must
// not cast the pointer.
FUnknown* createEffect(void*)
{
    return static_cast<IAudioProcessor*>(new TestEffect);
}
} // namespace

TEST(CPluginFactory, ClassInformationAndCreation)
{
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(
        PFactoryInfo("Vendor", "https://example.invalid", "mailto:a@example.invalid", PFactoryInfo::kUnicode)));
    const FUID cid(1, 2, 3, 4);
    // Texts longer than their field are cut and stay terminated.
    const std::string longName(100, 'n');
    PClassInfo2 info(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, longName.c_str(), 0, "Instrument|Synth", "",
                     "1.13.4.6366", "VST 3.7.5");
    // The name field has 64 characters: 63 of the 100 fit, and the last place holds the
    // terminator.
    EXPECT_EQ(std::string(info.name), std::string(63, 'n'));
    EXPECT_TRUE(factory->registerClass(&info, createEffect));
    EXPECT_TRUE(factory->isClassRegistered(cid));
    EXPECT_EQ(factory->countClasses(), 1);

    PClassInfoW wide;
    // The class was registered with 8-bit texts; the factory converts them for the wide record.
    // The subcategories stay 8-bit there, hence the plain string comparison below.
    EXPECT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(VST3::StringConvert::convert(wide.version), "1.13.4.6366");
    EXPECT_STREQ(wide.subCategories, "Instrument|Synth");
    PClassInfo plain;
    // With one class registered, 0 is the only valid index.
    EXPECT_EQ(factory->getClassInfo(1, &plain), kInvalidArgument);

    void* obj = nullptr;
    EXPECT_EQ(factory->createInstance(cid, IComponent::iid, &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(gLiveEffects, 1);
    // The caller owns exactly one reference, so this single release deletes the effect. The
    // factory must have dropped the one it got from createEffect.
    static_cast<IComponent*>(obj)->release();
    EXPECT_EQ(gLiveEffects, 0);
    EXPECT_EQ(factory->createInstance(cid, IPlugView::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(gLiveEffects, 0); // the object that lacked the interface was released
    // An unknown class id gives the same result code as a class that lacks the interface.
    EXPECT_EQ(factory->createInstance(FUID(9, 9, 9, 9), IComponent::iid, &obj), kNoInterface);
}

TEST(HostApplication, MessagesAndAttributes)
{
    IPtr<HostApplication> host = owned(new HostApplication("KYV Host"));
    String128 name;
    host->getName(name);
    EXPECT_EQ(VST3::StringConvert::convert(name), "KYV Host");
    // createInstance takes plain id arrays, so the ids are copied out of the FUID. For a message,
    // the class id and the interface id are the same.
    TUID cid, iid;
    IMessage::iid.toTUID(cid);
    IMessage::iid.toTUID(iid);
    void* obj = nullptr;
    ASSERT_EQ(host->createInstance(cid, iid, &obj), kResultTrue);
    // createInstance returned a reference that the caller owns; owned() takes it over without
    // adding another.
    IPtr<IMessage> message = owned(static_cast<IMessage*>(obj));
    message->setMessageID("TextMessage");
    EXPECT_STREQ(message->getMessageID(), "TextMessage");
    // The list belongs to the message, so it is not released here and must not be used after the
    // message is gone.
    IAttributeList* attributes = message->getAttributes();
    attributes->setInt("n", 42);
    attributes->setString("s", u"hello world");
    int64 n = 0;
    EXPECT_EQ(attributes->getInt("n", n), kResultOk);
    EXPECT_EQ(n, 42);
    double d = 0;
    // A value stored as an integer is not converted when it is asked for as a float.
    EXPECT_EQ(attributes->getFloat("n", d), kResultFalse); // wrong kind
    TChar small[6];
    // The size is in bytes, not characters: 12 bytes are six 16-bit characters, five for "hello"
    // and one for the terminator.
    EXPECT_EQ(attributes->getString("s", small, sizeof small), kResultOk);
    EXPECT_EQ(VST3::StringConvert::convert(small), "hello"); // cut to the buffer, terminated
    const void* data = nullptr;
    uint32 size = 0;
    const char bytes[] = {1, 2, 3};
    attributes->setBinary("b", bytes, 3);
    EXPECT_EQ(attributes->getBinary("b", data, size), kResultOk);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, bytes, 3), 0);
}

TEST(StringConvert, RoundTripsAndCutsWithoutSplittingCharacters)
{
    // The literal is broken before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xF0\x9F\x8E\xB9"; // "Grüße" and a keyboard emoji
    EXPECT_EQ(VST3::StringConvert::convert(VST3::StringConvert::convert(text)), text);
    char16_t buffer[8];
    // The text before the emoji takes six 16-bit units and the emoji two more, which is eight.
    // Only seven fit beside the terminator, so the copy stops after six and leaves one place
    // unused.
    VST3::StringConvert::convert(text, buffer, 8); // room for 7: the surrogate pair would be split
    EXPECT_EQ(VST3::StringConvert::convert(buffer), "Gr\xC3\xBC\xC3\x9F"
                                                    "e ");
    // 0xFF cannot occur in UTF-8. It becomes the replacement character, and decoding goes on with
    // the next byte, so the "a" is kept.
    EXPECT_EQ(VST3::StringConvert::convert(std::string("\xFF"
                                                       "a")),
              u"\uFFFDa");
}
