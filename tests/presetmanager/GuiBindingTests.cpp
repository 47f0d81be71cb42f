// The editor's bindings against the controller: whether a parameter is the
// one MIDI learn assigns next, and which changes reach the widget.
#include "GUI/JucedGuiParamController.h"
#include "PresetManagerFixture.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>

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

private:
    BaseController& mController;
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
TEST(GuiBindingTest, AWidgetIsHandedItsOwnWriteOnlyWhenItAsksAndOnce)
{
    // The bindings refresh their widgets on the message thread.
    juce::MessageManager::getInstance();
    RegisterLearnInstrument();
    auto controller = Steinberg::owned(new TestController());
    controller->PutInstrument(0, kLearnInstrument);
    const auto [level, found] = FindSlotParamIdByName(kLearnInstrument, 0, "Level");
    ASSERT_TRUE(found);
    const int id = static_cast<int>(level);
    BindingGenerator generator(*controller);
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
        writer.SetParamNormalizedValue(id, c.mValue, c.mNotify);
        EXPECT_FLOAT_EQ(controller->Float(level), c.mValue);
        EXPECT_EQ(writer.mUpdates, c.mWriterUpdates) << c.mValue << (c.mNotify ? " notified" : " unnotified");
        EXPECT_EQ(other.mUpdates, before != c.mValue ? 1 : 0) << "the other view of " << c.mValue;
    }

    writer.mUpdates = 0;
    controller->SetParamValue(kSourceHost, level, ParamValue(0.2f));
    EXPECT_EQ(writer.mUpdates, 1) << "a host change reaches the widget";
}
