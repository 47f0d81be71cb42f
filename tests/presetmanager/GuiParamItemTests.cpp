// The editor's binding of a list parameter names the item the host's text and
// the presets name for the same value, also for a value between two items.
#include "GUI/JucedGuiParamController.h"
#include "PresetManagerFixture.h"
#include "platform/vst3/stringconvert.h"

#include <string>

namespace presetmgrtest
{
namespace
{

using GuiParamItemTest = ControllerFixture;

TEST_F(GuiParamItemTest, AListWidgetShowsTheItemTheHostNames)
{
    const std::uint32_t wave = VstId(kWave);
    JucedGuiParamController binding(*mController, wave, nullptr, nullptr);
    ASSERT_EQ(binding.GetDiscreteValueCount(), 3);
    struct Case
    {
        float mValue;
        int mIndex;
        const char* mItem;
    };
    // Items 0, 1, 2 of "Sine", "Square", "Noise": int(3 x v), the last for 1.
    const Case cases[] = {{0.0f, 0, "Sine"},    {0.3f, 0, "Sine"},  {0.34f, 1, "Square"}, {0.5f, 1, "Square"},
                          {0.65f, 1, "Square"}, {0.7f, 2, "Noise"}, {1.0f, 2, "Noise"}};
    for (const Case& c : cases)
    {
        mController->SetFloat(wave, c.mValue);
        EXPECT_EQ(binding.GetDiscreteIndex(), c.mIndex) << c.mValue;
        EXPECT_EQ(binding.GetValueText(), c.mItem) << c.mValue;
        Steinberg::Vst::String128 text{};
        ASSERT_EQ(mController->getParamStringByValue(wave, c.mValue, text), Steinberg::kResultOk);
        EXPECT_EQ(VST3::StringConvert::convert(text, 128), c.mItem) << "the host's text for " << c.mValue;
    }
}

} // namespace
} // namespace presetmgrtest
