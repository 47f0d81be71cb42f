// Sliders of the editor bound to the product's parameters by a GUI file: one
// moved to another parameter by its "SetParamIdForIndex" slot, and a double
// slider clicked in MIDI-learn mode.
#include "../BundleResourcesController.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Slots.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"
#include "platform/vst3/hostclasses.h"
#include "tests/support/TextSliderTyping.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/views/TextSlider.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;

// The editor of a GUI file with a text slider on "Feedback" (0..7) whose node
// maps it 0..1000 at three decimals, and a double slider on the first two
// rates of operator 1 (0..99, whole numbers).
class EditorSliderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("KYV_TEST_TMP");
        mFolder = fs::path(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") / ("editorslider-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        std::ofstream(mFolder / "Slider_gui.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><resolutions><resolution name="100%" path="100%" w="400" h="300"/></resolutions>
<components x="0" y="0"><smartcomponent title="Main Panel" x="0" y="0" w="400" h="300">
  <textslider title="Typed" x="20" y="20" w="80" h="20" param="Feedback" mapping-min="0" mapping-max="1000"
              mapping-precision="3"/>
  <softbar title="Rates" x="20" y="60" w="200" h="20" param="Op 1 EG Rate 1" type="double" horizontal="1"
           show-both-params="1"><multiple_params param="Op 1 EG Rate 2" title="secondary"/></softbar>
</smartcomponent></components></rootnode>
)";
        mController = owned(new controllertest::BundleResourcesController((mFolder / "Slider_gui.xml").string()));
        mHost = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mView = owned(mController->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(mView);
    }
    void TearDown() override
    {
        mView = nullptr;
        if (mController)
        {
            EXPECT_EQ(mController->terminate(), kResultOk);
        }
        mController = nullptr;
    }
    template <class T>
    T& Get(const char* inTitle)
    {
        auto* component = dynamic_cast<T*>(mController->GetUIBuilder()->FindComponent(inTitle));
        EXPECT_NE(component, nullptr) << inTitle;
        return *component;
    }
    static std::uint32_t Id(const char* inName)
    {
        const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, inName);
        EXPECT_TRUE(found) << inName;
        return id;
    }
    float Value(const char* inName) { return static_cast<float>(mController->getParamNormalized(Id(inName))); }
    static juce::MouseEvent Mouse(juce::Component& inComponent, float inX, float inY, juce::ModifierKeys inMods,
                                  float inDownX, float inDownY)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, inY}, inMods, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &inComponent, &inComponent, juce::Time::getCurrentTime(),
                                {inDownX, inDownY}, juce::Time::getCurrentTime(), 1, false);
    }
    // Clicks the text slider, types inKeys and presses Return.
    static void Type(TextSlider& ioSlider, const std::string& inKeys)
    {
        ioSlider.mouseDown(Mouse(ioSlider, 5, 5, juce::ModifierKeys::leftButtonModifier, 5, 5));
        ioSlider.mouseUp(Mouse(ioSlider, 5, 5, {}, 5, 5));
        testsupport::TypeIntoTextSlider(ioSlider, inKeys);
    }

    fs::path mFolder;
    IPtr<controllertest::BundleResourcesController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<IPlugView> mView;
};

// Moved to a 0..99 rate, the slider reads and snaps typed numbers as rates:
// the node's 0..1000 at three decimals was for the parameter it had.
TEST_F(EditorSliderTest, ASliderMovedToAnotherParameterTypesAndSnapsInItsUnits)
{
    TextSlider& slider = Get<TextSlider>("Typed");
    DeclarativeUI::RegistryEntry entry;
    ASSERT_TRUE(slider.GetSlot("SetParamIdForIndex", entry));
    boost::any_cast<DeclarativeUI::SlotFunction<void(int, int)>>(entry.mValue)(0,
                                                                               static_cast<int>(Id("Op 1 EG Rate 3")));
    struct Case
    {
        const char* mTyped;
        float mRate;
    };
    for (const Case c : {Case{"35", 35.0f}, Case{"35.4", 35.0f}, Case{"98.6", 99.0f}})
    {
        SCOPED_TRACE(c.mTyped);
        Type(slider, c.mTyped);
        EXPECT_NEAR(Value("Op 1 EG Rate 3"), c.mRate / 99.0f, 1e-5f);
        EXPECT_NEAR(slider.GetPlainValue(static_cast<int>(Id("Op 1 EG Rate 3"))), c.mRate, 1e-3f);
    }
    EXPECT_FLOAT_EQ(Value("Feedback"), 0.0f) << "the parameter it had stays";
}

// In MIDI-learn mode a Shift click on the double slider is for its second
// rate: that rate becomes the learn target, and no value moves.
TEST_F(EditorSliderTest, InMidiLearnAClickOnTheSecondParameterLearnsIt)
{
    ISlider& slider = Get<ISlider>("Rates");
    const float first = Value("Op 1 EG Rate 1");
    const float second = Value("Op 1 EG Rate 2");
    mController->SetMidiLearnActive(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    slider.mouseDown(Mouse(slider, 50, 10, shift, 50, 10));
    slider.mouseDrag(Mouse(slider, 150, 10, shift, 50, 10));
    slider.mouseUp(Mouse(slider, 150, 10, {}, 50, 10));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(mController->GetMidiLearnTarget(), static_cast<std::int32_t>(Id("Op 1 EG Rate 2")));
    EXPECT_FLOAT_EQ(Value("Op 1 EG Rate 1"), first);
    EXPECT_FLOAT_EQ(Value("Op 1 EG Rate 2"), second);
    // A plain click is for the main rate.
    slider.mouseDown(Mouse(slider, 50, 10, juce::ModifierKeys::leftButtonModifier, 50, 10));
    slider.mouseUp(Mouse(slider, 50, 10, {}, 50, 10));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(mController->GetMidiLearnTarget(), static_cast<std::int32_t>(Id("Op 1 EG Rate 1")));
    mController->SetMidiLearnActive(false);
}
} // namespace
