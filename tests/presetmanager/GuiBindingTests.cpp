// The editor's bindings against the controller: whether a parameter is the
// one MIDI learn assigns next, and which changes reach the widget.
#include "GUI/JucedGuiParamController.h"
#include "PresetManagerFixture.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

using namespace presetmgrtest;

namespace
{

constexpr std::uint32_t kLearnInstrument = 94;

void RegisterLearnInstrument()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kLearnInstrument);
        set.AddInternalDescriptor(PlainDescriptor("MIDI Assign"));
        set.AddInternalDescriptor(PlainDescriptor("CurrentParamIdSelectedForMidiCCAssignment", -1.f));
        set.AddVstDescriptor(PlainDescriptor("Level"));
        set.AddVstDescriptor(PlainDescriptor("Pan"));
    });
}

constexpr std::uint32_t kTextInstrument = 95;

ParamDescriptor WithUnit(const std::string& inName, const std::string& inUnit)
{
    ParamDescriptor descriptor = PlainDescriptor(inName, 0.5f);
    descriptor.mUnit = inUnit;
    return descriptor;
}

void RegisterTextInstrument()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kTextInstrument);
        set.AddVstDescriptor(WithUnit("Time", "s-ms"));
        set.AddVstDescriptor(WithUnit("Delay", "ms-s-prec-3-1"));
        set.AddVstDescriptor(WithUnit("Cutoff", "Hz-kHz"));
        set.AddVstDescriptor(WithUnit("Gain", "dB"));
        set.AddVstDescriptor(WithUnit("Amount", ""));
    });
}

// A widget that counts the changes handed to it.
class CountingView : public Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControlled
{
public:
    CountingView(Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator& ioGenerator, int inParamId)
        : IViewControlled(&ioGenerator, {inParamId}, nullptr)
    {
    }
    void UpdateViewFromModel(int /*inParamId*/) override { ++mUpdates; }
    int mUpdates = 0;
};

// Binds widgets as the plug-in's builder does: one binding per parameter.
class BindingGenerator : public Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator
{
public:
    explicit BindingGenerator(BaseController& ioController) : mController(ioController) {}
    std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::IBoundParameterController>
    CreateViewController(int inParamId, Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                         Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControlled* inView) override
    {
        return std::make_unique<JucedGuiParamController>(mController, static_cast<std::uint32_t>(inParamId),
                                                         inComponent, inView);
    }
    bool ChangeParameterController(Vorlake::JuceVorlakeLib::DeclarativeUI::IBoundParameterController* ioController,
                                   int inParamId) override
    {
        return JucedGuiParamController::RebindController(ioController, inParamId);
    }

private:
    BaseController& mController;
};

// Puts the instrument into slot 0 of the controller (with a message thread
// for the refreshes) and gives the ids of two of its parameters.
std::pair<std::uint32_t, std::uint32_t> PutInstrumentWith(TestController& ioController, std::uint32_t inInstrument,
                                                          const char* inFirst, const char* inSecond)
{
    juce::MessageManager::getInstance();
    ioController.PutInstrument(0, inInstrument);
    const auto [first, firstFound] = FindSlotParamIdByName(inInstrument, 0, inFirst);
    const auto [second, secondFound] = FindSlotParamIdByName(inInstrument, 0, inSecond);
    if (!firstFound || !secondFound)
        throw std::runtime_error("the instrument lacks its parameters");
    return {first, second};
}

// A controller whose slot holds the learn instrument, with the ids of its
// two host parameters and a generator of bindings to them; the bindings
// refresh their widgets on the message thread.
struct LearnSlot
{
    LearnSlot()
    {
        RegisterLearnInstrument();
        std::tie(level, pan) = PutInstrumentWith(*controller, kLearnInstrument, "Level", "Pan");
    }
    Steinberg::IPtr<TestController> controller = Steinberg::owned(new TestController());
    std::uint32_t level = 0;
    std::uint32_t pan = 0;
    BindingGenerator generator{*controller};
};

} // namespace

TEST(LearnTargetTest, OnlyTheSelectedParameterIsTheTargetAndOnlyWhileLearning)
{
    RegisterLearnInstrument();
    auto controller = Steinberg::owned(new TestController());
    controller->PutInstrument(0, kLearnInstrument);
    // The controller follows its learn switch as after the host's initialize:
    // it listens to its reserved parameters and takes their start values.
    controller->ListenToOwnParams();
    controller->InitEditServices();
    ASSERT_TRUE(controller->GetReservedInternalParamId(2, 0).has_value()) << "no learn switch";
    ASSERT_TRUE(controller->GetReservedInternalParamId(3, 0).has_value()) << "no learn target";
    const auto [level, levelFound] = FindSlotParamIdByName(kLearnInstrument, 0, "Level");
    const auto [pan, panFound] = FindSlotParamIdByName(kLearnInstrument, 0, "Pan");
    ASSERT_TRUE(levelFound && panFound);
    JucedGuiParamController levelBinding(*controller, level, nullptr, nullptr);
    JucedGuiParamController panBinding(*controller, pan, nullptr, nullptr);

    controller->SetMidiLearnTarget(static_cast<std::int32_t>(level), false);
    EXPECT_FALSE(levelBinding.IsCurrentMidiLearnTarget()) << "learn mode is off";

    controller->SetMidiLearnActive(true);
    ASSERT_TRUE(controller->IsMidiLearnActive());
    EXPECT_TRUE(levelBinding.IsCurrentMidiLearnTarget());
    EXPECT_FALSE(panBinding.IsCurrentMidiLearnTarget());

    controller->SetMidiLearnTarget(static_cast<std::int32_t>(pan), false);
    EXPECT_FALSE(levelBinding.IsCurrentMidiLearnTarget());
    EXPECT_TRUE(panBinding.IsCurrentMidiLearnTarget());

    controller->SetMidiLearnActive(false);
    EXPECT_FALSE(panBinding.IsCurrentMidiLearnTarget());
}

// A widget's own write comes back to it only when it asks for it, once; the
// other views of the parameter and other writers' changes reach it always.
// A write answers whether the value was set.
TEST(GuiBindingTest, AWidgetIsHandedItsOwnWriteOnlyWhenItAsksAndOnce)
{
    LearnSlot slot;
    TestController* const controller = slot.controller.get();
    const std::uint32_t level = slot.level;
    const int id = static_cast<int>(level);
    BindingGenerator& generator = slot.generator;
    CountingView writer(generator, id);
    CountingView other(generator, id);

    struct Case
    {
        float mValue;
        bool mNotify;
        int mWriterUpdates;
    };
    for (const Case& c : {Case{0.3f, false, 0}, Case{0.6f, true, 1}, Case{0.6f, true, 1}})
    {
        writer.mUpdates = 0;
        other.mUpdates = 0;
        const float before = controller->Float(level);
        // The result is the set-value result, notified or not.
        EXPECT_TRUE(writer.SetParamNormalizedValue(id, c.mValue, c.mNotify));
        EXPECT_FLOAT_EQ(controller->Float(level), c.mValue);
        EXPECT_EQ(writer.mUpdates, c.mWriterUpdates) << c.mValue << (c.mNotify ? " notified" : " unnotified");
        EXPECT_EQ(other.mUpdates, before != c.mValue ? 1 : 0) << "the other view of " << c.mValue;
    }

    writer.mUpdates = 0;
    controller->SetParamValue(kSourceHost, level, ParamValue(0.2f));
    EXPECT_EQ(writer.mUpdates, 1) << "a host change reaches the widget";

    // No parameter has the id: nothing is set, also when the widget asks to
    // be refreshed.
    CountingView missing(generator, id + 100);
    ASSERT_TRUE(missing.HasController());
    for (const bool notify : {false, true})
        EXPECT_FALSE(missing.SetParamNormalizedValue(-1, 0.4f, notify)) << notify;
}

namespace
{
// A widget that writes its values its own way (as a slider with a display
// mapping of its own does), or, with no text given, leaves the text to the
// base, which writes the normalised value.
class OwnTextView : public CountingView
{
public:
    using CountingView::CountingView;
    std::string GetValueText(int inParamId) override
    {
        if (mThrows)
            throw std::runtime_error("unbound");
        return mText ? *mText : CountingView::GetValueText(inParamId);
    }
    std::optional<std::string> mText;
    bool mThrows = false;
};
} // namespace

// A continuous value's text is the widget's own number with the unit the
// parameter's unit text gives; without a widget there is no text, and a
// widget that cannot read its value gives none rather than an exception.
TEST(GuiBindingTest, TheValueTextIsTheWidgetsOwnNumberWithTheParametersUnit)
{
    juce::MessageManager::getInstance();
    RegisterTextInstrument();
    auto controller = Steinberg::owned(new TestController());
    controller->PutInstrument(0, kTextInstrument);
    BindingGenerator generator(*controller);
    struct Case
    {
        const char* mParam;
        std::optional<std::string> mBare;
        const char* mExpected;
    };
    const Case cases[] = {
        {"Time", "0.25", "250 ms"},
        {"Time", "2", "2.00 s"},
        {"Delay", "1500", "1.500 s"},
        {"Delay", "12.34", "12.3 ms"},
        {"Cutoff", "999.96", "1000.0 Hz"},
        {"Cutoff", "12500", "12.50 kHz"},
        {"Gain", "-3.5", "-3.5 dB"},
        {"Amount", "70 %", "70 %"},
        // The base's text: the normalised value.
        {"Amount", std::nullopt, "0.500000"},
        {"Gain", std::nullopt, "0.500000 dB"},
    };
    for (const Case& c : cases)
    {
        const auto [id, found] = FindSlotParamIdByName(kTextInstrument, 0, c.mParam);
        ASSERT_TRUE(found) << c.mParam;
        OwnTextView view(generator, static_cast<int>(id));
        view.mText = c.mBare;
        EXPECT_EQ(view.GetParameterController(-1).GetValueText(), c.mExpected)
            << c.mParam << " " << c.mBare.value_or("(base)");
    }
    const auto [gain, found] = FindSlotParamIdByName(kTextInstrument, 0, "Gain");
    ASSERT_TRUE(found);
    EXPECT_EQ(JucedGuiParamController(*controller, gain, nullptr, nullptr).GetValueText(), "");
    OwnTextView failing(generator, static_cast<int>(gain));
    failing.mThrows = true;
    EXPECT_EQ(failing.GetParameterController(-1).GetValueText(), "");
}

// A widget moved to another parameter keeps its binding, which from then on
// follows and writes only the new parameter and is the learn target only
// for it; unbound, it follows none, and an id the slot lacks leaves it
// as it was.
TEST(GuiBindingTest, ARetargetedWidgetKeepsItsBindingAndFollowsOnlyTheNewParameter)
{
    LearnSlot slot;
    TestController* const controller = slot.controller.get();
    const std::uint32_t level = slot.level;
    const std::uint32_t pan = slot.pan;
    controller->ListenToOwnParams();
    controller->InitEditServices();
    CountingView view(slot.generator, static_cast<int>(level));
    auto* const binding = dynamic_cast<JucedGuiParamController*>(&view.GetParameterController(-1));
    ASSERT_NE(binding, nullptr);

    // A new binding could take the former one's memory: its origin code,
    // unique to each binding, tells them apart.
    const std::uint32_t origin = binding->GetControllerId();
    view.SetParamIdForIndex(0, static_cast<int>(pan));
    ASSERT_EQ(&view.GetParameterController(-1), binding);
    EXPECT_EQ(binding->GetControllerId(), origin) << "the binding is moved, not replaced";
    EXPECT_EQ(binding->GetParamId(), pan);

    struct Change
    {
        std::uint32_t mId;
        float mValue;
        int mUpdates;
    };
    for (const Change& c : {Change{level, 0.7f, 0}, Change{pan, 0.3f, 1}})
    {
        view.mUpdates = 0;
        controller->SetParamValue(kSourceHost, c.mId, ParamValue(c.mValue));
        EXPECT_EQ(view.mUpdates, c.mUpdates) << (c.mId == pan ? "the new parameter" : "the former parameter");
    }
    EXPECT_TRUE(view.SetParamNormalizedValue(-1, 0.9f, false));
    EXPECT_FLOAT_EQ(controller->Float(pan), 0.9f);
    EXPECT_FLOAT_EQ(controller->Float(level), 0.7f) << "the former parameter is not written";

    controller->SetMidiLearnActive(true);
    controller->SetMidiLearnTarget(static_cast<std::int32_t>(pan), false);
    EXPECT_TRUE(binding->IsCurrentMidiLearnTarget());
    controller->SetMidiLearnTarget(static_cast<std::int32_t>(level), false);
    EXPECT_FALSE(binding->IsCurrentMidiLearnTarget());
    controller->SetMidiLearnActive(false);

    binding->Rebind(BaseController::kNoParamId);
    view.mUpdates = 0;
    controller->SetParamValue(kSourceHost, pan, ParamValue(0.1f));
    EXPECT_EQ(view.mUpdates, 0) << "an unbound binding follows no parameter";

    EXPECT_FALSE(JucedGuiParamController::RebindController(binding, static_cast<int>(pan) + 100));
    EXPECT_EQ(binding->GetParamId(), BaseController::kNoParamId) << "no parameter has the id";
}

// The log line of a widget's write shows the value the widget asked for,
// also when the parameter takes it within 0 to 1.
TEST(GuiBindingTest, TheWriteLogShowsTheValueAsTheWidgetGaveIt)
{
    LearnSlot slot;
    CountingView view(slot.generator, static_cast<int>(slot.level));
    CLog::GetInstance()->SetCategoryLevel("gui", kLogInfo);
    struct Case
    {
        float mGiven;
        const char* mLogged;
        float mSet;
    };
    for (const Case& c : {Case{1.5f, "Gui change to 1.5 ", 1.0f}, Case{-0.25f, "Gui change to -0.25 ", 0.0f},
                          Case{0.5f, "Gui change to 0.5 ", 0.5f}})
    {
        LogLines log;
        view.SetParamNormalizedValue(-1, c.mGiven, false);
        EXPECT_EQ(log.Count(c.mLogged), 1u) << log.All();
        EXPECT_FLOAT_EQ(slot.controller->Float(slot.level), c.mSet) << c.mGiven;
    }
}

// A MIDI controller moving the widget's macro parameter moves the parameter
// the widget drives; other writers of the macro parameter do not.
TEST(GuiBindingTest, AMidiControllerOnTheMacroParameterMovesTheWidgetsParameters)
{
    LearnSlot slot;
    CountingView view(slot.generator, static_cast<int>(slot.level));
    view.SetMacroParameter(static_cast<int>(slot.pan));
    ASSERT_NE(view.GetMacroController(), nullptr);
    struct Case
    {
        std::uint32_t mSource;
        float mValue;
        float mLevel;
    };
    slot.controller->SetParamValue(kSourceHost, slot.level, ParamValue(0.2f));
    for (const Case& c : {Case{kSourceHost, 0.4f, 0.2f}, Case{kSourceMidiController, 0.8f, 0.8f}})
    {
        slot.controller->SetParamValue(c.mSource, slot.pan, ParamValue(c.mValue));
        EXPECT_FLOAT_EQ(slot.controller->Float(slot.level), c.mLevel) << "source " << c.mSource;
    }
}

namespace
{
constexpr std::uint32_t kDataInstrument = 96;

void RegisterDataInstrument()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kDataInstrument);
        set.AddVstDescriptor(PlainDescriptor("Level", 0.25f));
        ParamDescriptor name = PlainDescriptor("Name");
        const std::string bytes(4, 'd');
        name.mDefaultValue.SetData(bytes.data(), bytes.size());
        set.AddInternalDescriptor(name);
    });
}

// A controller whose slot holds a float and a data parameter.
struct DataSlot
{
    DataSlot()
    {
        RegisterDataInstrument();
        std::tie(level, name) = PutInstrumentWith(*controller, kDataInstrument, "Level", "Name");
    }
    Steinberg::IPtr<TestController> controller = Steinberg::owned(new TestController());
    std::uint32_t level = 0;
    std::uint32_t name = 0;
    BindingGenerator generator{*controller};
};
} // namespace

// A widget's byte write reports whether it wrote: a parameter without a data
// block takes nothing, and says so, instead of the write passing for done.
TEST(GuiBindingTest, AByteWriteReportsWhetherItWroteTheBlock)
{
    DataSlot slot;
    CountingView name(slot.generator, static_cast<int>(slot.name));
    CountingView level(slot.generator, static_cast<int>(slot.level));
    {
        LogLines log;
        EXPECT_TRUE(name.SetParamBytes(-1, "ab", 2, false));
        EXPECT_EQ(slot.controller->Bytes(slot.name), std::string("ab\0\0", 4)) << "zero-filled to the block's size";
        EXPECT_EQ(log.Count("holds no data block"), 0u) << log.All();
    }
    LogLines log;
    EXPECT_FALSE(level.SetParamBytes(-1, "ab", 2, false));
    EXPECT_FLOAT_EQ(slot.controller->Float(slot.level), 0.25f);
    EXPECT_EQ(log.Count("holds no data block"), 1u) << log.All();
}

namespace
{
constexpr std::uint32_t kStreamInstrument = 97;

void RegisterStreamInstrument()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kStreamInstrument);
        const std::string address(8, '\0');
        ParamDescriptor stream = PlainDescriptor("Stream");
        stream.mDefaultValue.SetData(address.data(), address.size());
        stream.mIsStream = true;
        stream.mStreamId = 0;
        set.AddInternalDescriptor(stream);
        ParamDescriptor path = PlainDescriptor("Path");
        path.mDefaultValue.SetData(address.data(), address.size());
        set.AddInternalDescriptor(path);
    });
}
} // namespace

// A widget that follows an engine stream asks whether the description marks
// the parameter as one: a block of the same size (a path) is not a stream.
TEST(GuiBindingTest, OnlyAParameterDescribedAsAStreamCarriesStreamData)
{
    RegisterStreamInstrument();
    Steinberg::IPtr<TestController> controller = Steinberg::owned(new TestController());
    const auto [stream, path] = PutInstrumentWith(*controller, kStreamInstrument, "Stream", "Path");
    BindingGenerator generator{*controller};
    using Vorlake::JuceVorlakeLib::DeclarativeUI::IDataParameterController;
    for (const auto& [id, isStream] : {std::pair{stream, true}, std::pair{path, false}})
    {
        CountingView view(generator, static_cast<int>(id));
        const auto* data = dynamic_cast<const IDataParameterController*>(&view.GetParameterController(-1));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetDataSize(), 8u);
        EXPECT_EQ(data->IsStreamData(), isStream) << id;
    }
}

// The default a widget resets to is the parameter's own, which an action may
// change, not the description's.
TEST(GuiBindingTest, AWidgetResetsToTheDefaultTheParameterHasNow)
{
    DataSlot slot;
    CountingView view(slot.generator, static_cast<int>(slot.level));
    EXPECT_FLOAT_EQ(view.GetParamDefaultValue(-1), 0.25f);
    ASSERT_TRUE(slot.controller->SetParamDefaultValue(slot.level, 0.75f));
    EXPECT_FLOAT_EQ(view.GetParamDefaultValue(-1), 0.75f);
    view.SetParamNormalizedValue(-1, 0.1f, false);
    view.ResetAllParamsToDefault(false);
    EXPECT_FLOAT_EQ(slot.controller->Float(slot.level), 0.75f);
}

namespace
{
constexpr std::uint32_t kFlagsInstrument = 97;

ParamDescriptor Ranged(const std::string& inName)
{
    ParamDescriptor descriptor = PlainDescriptor(inName);
    descriptor.mMapping.mMax = 10.f;
    return descriptor;
}

void RegisterFlagsInstrument()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kFlagsInstrument);
        set.AddVstDescriptor(Ranged("Level"));
        // A list parameter whose description names no items.
        ParamDescriptor steps = Ranged("Steps");
        steps.mIsList = true;
        set.AddVstDescriptor(steps);
        ParamDescriptor choice = Ranged("Choice");
        choice.mIsList = true;
        choice.mItemList = set.AddItemList();
        choice.mItemList->mNames = {"A", "B", "C", "D"};
        choice.mItemList->mValues = {0, 1, 2, 3};
        set.AddVstDescriptor(choice);
        // A knob that drives one mapping of its own, and a macro with eight.
        ParamDescriptor knob = Ranged("Knob");
        knob.mMappingFlags = kMappable | kMapAssignable;
        set.AddVstDescriptor(knob);
        ParamDescriptor macro = Ranged("Macro");
        macro.mMappingFlags = kMappable | kMapAssignable;
        macro.mNbMapping = 8;
        set.AddVstDescriptor(macro);
        ParamDescriptor fixed = Ranged("Fixed");
        fixed.mVstFlags = kVstNoFlags;
        set.AddVstDescriptor(fixed);
        set.AddInternalDescriptor(Ranged("Hidden"));
    });
}
} // namespace

// What a binding answers from the description: whether the parameter counts
// in steps (the list flag, also for a list without item names), the number it
// shows for a value (the item index of a stepped parameter, else the mapped
// value), and whether the macro assign mode takes it on a press: the same
// parameters the controller offers to the selected macro when one is picked.
TEST(GuiBindingTest, TheBindingAnswersStepsShownNumberAndMacroTargetFromTheDescription)
{
    RegisterFlagsInstrument();
    auto controller = Steinberg::owned(new TestController());
    juce::MessageManager::getInstance();
    controller->PutInstrument(0, kFlagsInstrument);
    const struct
    {
        const char* mName;
        bool mStepped;
        float mShown;
        bool mMacroTarget;
    } cases[] = {
        {"Level", false, 5.f, true},   {"Steps", true, 0.f, true},   {"Choice", true, 2.f, true},
        {"Knob", false, 5.f, true},    {"Macro", false, 5.f, false}, {"Fixed", false, 5.f, false},
        {"Hidden", false, 5.f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const auto [id, found] = FindSlotParamIdByName(kFlagsInstrument, 0, c.mName);
        ASSERT_TRUE(found);
        controller->SetParamValue(kSourceInternal, id, ParamValue(0.5f));
        const JucedGuiParamController binding(*controller, id, nullptr, nullptr);
        EXPECT_EQ(binding.IsStepped(), c.mStepped);
        EXPECT_FLOAT_EQ(binding.GetDisplayValue(), c.mShown);
        EXPECT_EQ(binding.IsMacroAssignable(), c.mMacroTarget);
        EXPECT_EQ(binding.IsMacroAssignable(), controller->IsOfferedToMacro(id));
    }
}
