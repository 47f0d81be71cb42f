// A widget's binding tells whether its parameter is the one MIDI learn
// assigns next: only while learn mode is on, and only for that parameter.
#include "GUI/JucedGuiParamController.h"
#include "PresetManagerFixture.h"

#include <mutex>

using namespace presetmgrtest;

namespace
{

// Puts an instrument with two host parameters in slot 0, binds each parameter, then steps one
// controller through four states of learn switch and target, each check building on the state the
// previous one left.
constexpr std::uint32_t kLearnInstrument = 94;

void RegisterLearnInstrument()
{
    // The descriptor array is one shared instance, so a repeated call must not add the four
    // descriptors again.
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kLearnInstrument);
        set.AddInternalDescriptor(PlainDescriptor("MIDI Assign"));
        set.AddInternalDescriptor(PlainDescriptor("CurrentParamIdSelectedForMidiCCAssignment", -1.f));
        set.AddVstDescriptor(PlainDescriptor("Level"));
        set.AddVstDescriptor(PlainDescriptor("Pan"));
    });
}

} // namespace

TEST(LearnTargetTest, OnlyTheSelectedParameterIsTheTargetAndOnlyWhileLearning)
{
    RegisterLearnInstrument();
    auto controller = Steinberg::owned(new TestController());
    controller->PutInstrument(0, kLearnInstrument);
    // The controller follows its learn switch as after the host's initialize.
    controller->InitEditServices();
    // Stops here if either reserved parameter is missing, since the false answers expected below
    // could then come from that alone.
    ASSERT_TRUE(controller->GetReservedInternalParamId(2, 0).has_value()) << "no learn switch";
    ASSERT_TRUE(controller->GetReservedInternalParamId(3, 0).has_value()) << "no learn target";
    const auto [level, levelFound] = FindSlotParamIdByName(kLearnInstrument, 0, "Level");
    const auto [pan, panFound] = FindSlotParamIdByName(kLearnInstrument, 0, "Pan");
    ASSERT_TRUE(levelFound && panFound);
    JucedGuiParamController levelBinding(*controller, level, nullptr, nullptr);
    JucedGuiParamController panBinding(*controller, pan, nullptr, nullptr);

    // The target is chosen while learning is off, and the same choice has to count once the switch
    // goes on, without being set again.
    controller->SetMidiLearnTarget(static_cast<std::int32_t>(level), false);
    EXPECT_FALSE(levelBinding.IsCurrentMidiLearnTarget()) << "learn mode is off";

    controller->SetMidiLearnActive(true);
    ASSERT_TRUE(controller->IsMidiLearnActive());
    EXPECT_TRUE(levelBinding.IsCurrentMidiLearnTarget());
    EXPECT_FALSE(panBinding.IsCurrentMidiLearnTarget());

    // One call has to flip both answers; nothing clears Level separately.
    controller->SetMidiLearnTarget(static_cast<std::int32_t>(pan), false);
    EXPECT_FALSE(levelBinding.IsCurrentMidiLearnTarget());
    EXPECT_TRUE(panBinding.IsCurrentMidiLearnTarget());

    // Pan stays selected, so only the switch can turn its answer to false.
    controller->SetMidiLearnActive(false);
    EXPECT_FALSE(panBinding.IsCurrentMidiLearnTarget());
}
