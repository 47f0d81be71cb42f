// The computer keyboard's notes reach the engine through the keyboard-note
// parameters of the controller: a press plays 100/127, a release 0, and a
// forced release is sent even when the parameter already reads 0.
#include "PresetManagerFixture.h"

#include "GUI/ComputerKeyboard.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace presetmgrtest;
using Vorlake::WrapperLib::SetNoteParameter;

namespace
{

constexpr std::uint32_t kKeysInstrument = 93;

void RegisterKeysInstrument()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kKeysInstrument);
        for (int note = 1; note <= 128; ++note)
            set.AddInternalDescriptor(PlainDescriptor("KeyboardNote" + std::to_string(note)));
    });
}

// Records every value that would reach the engine, in order.
class KeysController : public TestController
{
public:
    void SendParamToProcessor(std::uint32_t inParamId, const ParamValue& inValue) override
    {
        if (inValue.IsFloat())
            mSent.emplace_back(inParamId, inValue.GetFloat());
    }
    std::vector<std::pair<std::uint32_t, float>> mSent;
};

} // namespace

TEST(KeyboardNoteTest, ReleasesReachTheEngineWhenForcedEvenWhereTheNoteReadsOff)
{
    RegisterKeysInstrument();
    auto controller = Steinberg::owned(new KeysController());
    controller->PutInstrument(0, kKeysInstrument);
    controller->MarkInitialised();
    const std::optional<std::uint32_t> first = controller->GetReservedGlobalParamId(0, 0);
    ASSERT_TRUE(first.has_value()) << "the instrument has no keyboard notes";
    const std::uint32_t note48 = *first + 48;

    SetNoteParameter(*controller, 48, true, true);
    ASSERT_EQ(controller->mSent.size(), 1u);
    EXPECT_EQ(controller->mSent.back().first, note48);
    EXPECT_FLOAT_EQ(controller->mSent.back().second, 100.0f / 127.0f);
    EXPECT_FLOAT_EQ(controller->Float(note48), 100.0f / 127.0f);

    // The parameter is cleared behind the engine's back (a quiet reset):
    // only a forced release still tells the engine the key came up.
    controller->SetFloat(note48, 0.0f);
    controller->mSent.clear();
    SetNoteParameter(*controller, 48, false, false);
    EXPECT_TRUE(controller->mSent.empty()) << "an unforced release of a note that reads off is skipped";
    SetNoteParameter(*controller, 48, false, true);
    ASSERT_EQ(controller->mSent.size(), 1u);
    EXPECT_EQ(controller->mSent.back(), std::make_pair(note48, 0.0f));

    // Notes outside 0..127 have no parameter.
    controller->mSent.clear();
    SetNoteParameter(*controller, 128, true, true);
    SetNoteParameter(*controller, -1, false, true);
    EXPECT_TRUE(controller->mSent.empty());
}
