// The product's builder inside the plug-in controller, over the bundle's
// resources: the product's tags come after the wrapper's, and the algorithm
// viewer reads the instrument's routing matrix block through the plug-in's
// parameter binding.
#include "ControllerTestSupport.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "controller/gui/widgets/AlgorithmViewer.h"
#include "controller/gui/widgets/OperatorFrequency.h"
#include "platform/host/ComponentHandler.h"
#include "platform/vst3/hostclasses.h"
#include "widgets/Button.h"
#include "widgets/buttons/IButton.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/envelopes/FunctionEditor.h"
#include "widgets/keyboards/SoftKeyboard.h"
#include "widgets/midilearn/MidiLearnManager.h"
#include "widgets/sliders/ISlider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::KYV::AlgorithmViewer;
using Vorlake::KYV::OperatorFrequency;

namespace
{

class ProductController : public Vorlake::KYV::KYVController
{
public:
    ProductController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

class ProductBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new ProductController());
        mHost = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mHandler = owned(new kyvhost::ComponentHandler());
        mController->setComponentHandler(mHandler);
    }
    void TearDown() override
    {
        // As the editor's release does: the widgets leave the builder's
        // MIDI-learn manager before the builder goes, they outlive it.
        if (mRoot != nullptr)
            Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControlled::DetachMidiAssignmentOwners(*mRoot);
        mBuilder.reset();
        mRoot.reset();
        mController->setComponentHandler(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
    }
    bool Build(const std::string& inComponents)
    {
        mBuilder.reset();
        mRoot = std::make_unique<JucedViewComp>();
        mRoot->setSize(400, 300);
        const std::filesystem::path path = std::filesystem::path(controllertest::IsolatedHome()) / "product_gui.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        mBuilder = mController->CreateUIBuilder(0, *mRoot);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }

    IPtr<ProductController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<kyvhost::ComponentHandler> mHandler;
    std::unique_ptr<JucedViewComp> mRoot;
    std::unique_ptr<JucedUIBuilder> mBuilder;
};

TEST_F(ProductBuilderTest, TheViewerDrawsTheInstrumentsRoutingMatrix)
{
    std::string xml = R"(<algorithm-viewer title="Algo" x="0" y="0" w="300" h="200" param="Algorithm Matrix">)";
    for (int k = 1; k <= 6; ++k)
    {
        const std::string n = std::to_string(k);
        xml += R"(<operator title="Algo Operator )" + n + R"(" x="0" y="0" w="30" h="20"><multiple_params param="Op )" +
               n + R"( Osc On/Off"/><multiple_params param="Op )" + n + R"( Output Level"/></operator>)";
    }
    xml += R"(<kyvvumeter title="Algo Out" x="0" y="190" w="300" h="10" param="Op 1 Output Level"/>)";
    ASSERT_TRUE(Build(xml + "</algorithm-viewer>")) << mBuilder->GetLastError();
    auto* viewer = dynamic_cast<AlgorithmViewer*>(mBuilder->FindComponent("Algo"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->GetOperatorCount(), 6);
    ASSERT_TRUE(viewer->HasController()) << viewer->GetParamIdFromIdx(0);

    const auto grid = [&] {
        std::vector<std::pair<int, int>> places;
        for (const AlgorithmViewer::GridPosition& at : viewer->GetGrid())
            places.emplace_back(at.mColumn, at.mDepth);
        return places;
    };
    // The block the instrument starts with: algorithm 1, its default
    // "Algorithm" (2 > 1 and 6 > 5 > 4 > 3, 6 onto itself), with a zero byte
    // inside.
    auto* block = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::IDataParameterController*>(
        &viewer->GetParameterController(-1));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetData(), (std::vector<std::uint8_t>{0x85, 0x00, 0x20, 0x10, 0x08, 0x02}));
    EXPECT_EQ(grid(), (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}));
    EXPECT_EQ(viewer->GetRoutes().size(), 7u);

    // Another block with a zero byte inside, written through the binding as
    // an edit: algorithm 16, one carrier with three modulators.
    const std::array<std::uint8_t, 6> algorithm16{0x81, 0x05, 0x20, 0x00, 0x08, 0x02};
    block->SetData(algorithm16.data(), algorithm16.size(), true);
    EXPECT_EQ(block->GetData(), std::vector<std::uint8_t>(algorithm16.begin(), algorithm16.end()));
    EXPECT_EQ(grid(), (std::vector<std::pair<int, int>>{{3, 0}, {2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 2}}));
    EXPECT_EQ(viewer->GetRoutes().size(), 7u);
    // A plain value has no block.
    auto* level = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::IDataParameterController*>(
        &dynamic_cast<Vorlake::KYV::Operator*>(mBuilder->FindComponent("Algo Operator 1"))->GetParameterController(-1));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetDataSize(), 0u);
}

// The six boxes and the output bar of a viewer titled inTitle, as the GUI
// file writes them, with extra attributes for the viewer.
std::string ViewerXml(const std::string& inTitle, const std::string& inExtra)
{
    std::string xml = "<algorithm-viewer title=\"" + inTitle +
                      "\" x=\"0\" y=\"0\" w=\"300\" h=\"200\" param=\"Algorithm Matrix\" " + inExtra + ">";
    for (int k = 1; k <= 6; ++k)
    {
        const std::string n = std::to_string(k);
        xml += "<operator title=\"" + inTitle + " Operator " + n +
               R"(" x="0" y="0" w="30" h="20"><multiple_params param="Op )" + n +
               R"( Osc On/Off"/><multiple_params param="Op )" + n + R"( Output Level"/></operator>)";
    }
    return xml + "<smartcomponent title=\"" + inTitle +
           " Out\" x=\"0\" y=\"190\" w=\"300\" h=\"10\"/></algorithm-viewer>";
}

juce::MouseEvent LeftClickAt(juce::Component& inComponent, float inX, float inY)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, inY},
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &inComponent,
                            &inComponent, now, {inX, inY}, now, 1, false);
}

std::vector<std::pair<int, int>> GridOf(const AlgorithmViewer& inViewer)
{
    std::vector<std::pair<int, int>> places;
    for (const AlgorithmViewer::GridPosition& at : inViewer.GetGrid())
        places.emplace_back(at.mColumn, at.mDepth);
    return places;
}

// A chooser's picture draws the classic routing it is given, whatever the
// voice's own routing block holds, and keeps it when the block changes; a
// number outside 1 .. 32 is refused by name.
TEST_F(ProductBuilderTest, APictureOfTheChooserDrawsItsOwnAlgorithm)
{
    ASSERT_TRUE(Build(ViewerXml("Voice", "") + ViewerXml("Sixteen", "algorithm=\"16\""))) << mBuilder->GetLastError();
    auto* voice = dynamic_cast<AlgorithmViewer*>(mBuilder->FindComponent("Voice"));
    auto* sixteen = dynamic_cast<AlgorithmViewer*>(mBuilder->FindComponent("Sixteen"));
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->GetFixedAlgorithm(), 16);
    const std::vector<std::pair<int, int>> algorithm1 = {{2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
    const std::vector<std::pair<int, int>> algorithm16 = {{3, 0}, {2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 2}};
    EXPECT_EQ(GridOf(*voice), algorithm1);
    EXPECT_EQ(GridOf(*sixteen), algorithm16);

    // The voice turns to algorithm 32 (six carriers): the picture of 16 stays.
    auto* block = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::IDataParameterController*>(
        &voice->GetParameterController(-1));
    ASSERT_NE(block, nullptr);
    const std::array<std::uint8_t, 6> algorithm32{0x3F, 0x00, 0x00, 0x00, 0x00, 0x02};
    block->SetData(algorithm32.data(), algorithm32.size(), true);
    EXPECT_NE(GridOf(*voice), algorithm1);
    EXPECT_EQ(GridOf(*sixteen), algorithm16);

    for (const char* number : {"0", "33"})
    {
        EXPECT_FALSE(Build(ViewerXml("Bad", std::string("algorithm=\"") + number + "\"")));
        EXPECT_NE(mBuilder->GetLastError().find("algorithm-viewer Bad: algorithm \"" + std::string(number) +
                                                "\" is not 1 to 32"),
                  std::string::npos)
            << mBuilder->GetLastError();
    }
}

// A picture of the chooser chooses: a click on it sets "Algorithm" to its
// number, and the picture of the current algorithm is lit.
TEST_F(ProductBuilderTest, AClickOnAPictureChoosesItsAlgorithm)
{
    std::string xml;
    for (int n : {1, 5})
        xml += "<buttoncontrolled title=\"Choice " + std::to_string(n) + "\" x=\"0\" y=\"" + std::to_string(n * 20) +
               "\" w=\"40\" h=\"20\" param=\"Algorithm\" monostable=\"true\" " + "state-on-discrete-value=\"" +
               std::to_string(n - 1) + "\" state-off-discrete-value=\"" + std::to_string(n - 1) + "\"/>";
    ASSERT_TRUE(Build(xml)) << mBuilder->GetLastError();
    auto* one = dynamic_cast<Vorlake::JuceVorlakeLib::ButtonControlled*>(mBuilder->FindComponent("Choice 1"));
    auto* five = dynamic_cast<Vorlake::JuceVorlakeLib::ButtonControlled*>(mBuilder->FindComponent("Choice 5"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(five, nullptr);
    const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Algorithm");
    ASSERT_TRUE(found);
    EXPECT_TRUE(one->GetToggleState()) << "algorithm 1, the default, is lit";
    EXPECT_FALSE(five->GetToggleState());
    const juce::MouseEvent press = LeftClickAt(*five, 10, 10);
    five->mouseDown(press);
    five->mouseUp(press);
    EXPECT_NEAR(mController->getParamNormalized(id), 4.0 / 31.0, 1e-6);
    // The views hear of the change from the message loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(five->GetToggleState() && !one->GetToggleState()) && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_TRUE(five->GetToggleState());
    EXPECT_FALSE(one->GetToggleState());
    // A second click on the current one keeps it, and keeps it lit: the
    // release writes nothing, so no change would come back to light it.
    five->mouseDown(press);
    five->mouseUp(press);
    EXPECT_NEAR(mController->getParamNormalized(id), 4.0 / 31.0, 1e-6);
    EXPECT_TRUE(five->GetToggleState()) << "the chosen picture stays lit";
}

// An operator's frequency reads as a musician says it: the ratio coarse x
// fine with two decimals, or the fixed frequency in Hz, and follows every
// one of its four parameters.
TEST_F(ProductBuilderTest, TheOperatorFrequencyShowsTheRatioOrTheHertz)
{
    struct Case
    {
        bool mFixed;
        double mCoarse, mFine, mHertz;
        const char* mText;
    };
    for (const Case& c :
         {Case{false, 1, 1, 440, "x 1.00"}, Case{false, 0.5, 1.5, 440, "x 0.75"}, Case{false, 7, 1.414, 0, "x 9.90"},
          Case{true, 1, 1, 440, "440 Hz"}, Case{true, 1, 1, 55, "55.0 Hz"}, Case{true, 1, 1, 0.37, "0.37 Hz"},
          Case{true, 1, 1, 20000, "20000 Hz"}})
        EXPECT_EQ(OperatorFrequency::Text(c.mFixed, c.mCoarse, c.mFine, c.mHertz), c.mText);

    const std::string params = R"(<multiple_params param="Op 2 Osc Mode" title="mode"/>
        <multiple_params param="Op 2 Freq Coarse" title="coarse"/><multiple_params param="Op 2 Freq Fine" title="fine"/>
        <multiple_params param="Op 2 Freq Fixed" title="fixed"/>)";
    ASSERT_TRUE(Build(R"(<operator-frequency title="F" x="0" y="0" w="80" h="16">)" + params + "</operator-frequency>"))
        << mBuilder->GetLastError();
    auto* frequency = dynamic_cast<OperatorFrequency*>(mBuilder->FindComponent("F"));
    ASSERT_NE(frequency, nullptr);
    EXPECT_EQ(frequency->GetShownText(), "x 1.00");
    // Through the widget's own binding, which tells every view of the parameter.
    const auto set = [frequency](const char* inName, double inValue) {
        const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, inName);
        ASSERT_TRUE(found) << inName;
        auto* controller = Vorlake::JuceVorlakeLib::Envelopes::FindController(*frequency, static_cast<int>(id));
        ASSERT_NE(controller, nullptr) << inName;
        controller->SetNormalizedValue(static_cast<float>(inValue), true);
    };
    set("Op 2 Freq Coarse", 3.0 / 65.0); // the fourth item: 2
    EXPECT_EQ(frequency->GetShownText(), "x 2.00");
    set("Op 2 Freq Fine", 0.5);
    EXPECT_EQ(frequency->GetShownText(), "x 3.00");
    set("Op 2 Osc Mode", 1.0);
    EXPECT_EQ(frequency->GetShownText(), "440 Hz");
    // Typed: a frequency in fixed mode, a ratio split into coarse and fine.
    EXPECT_FALSE(frequency->ApplyTypedText("loud"));
    EXPECT_TRUE(frequency->ApplyTypedText("55"));
    EXPECT_EQ(frequency->GetShownText(), "55.0 Hz");
    set("Op 2 Osc Mode", 0.0);
    EXPECT_TRUE(frequency->ApplyTypedText("x 7.5"));
    EXPECT_EQ(frequency->GetShownText(), "x 7.50");

    const std::vector<double> items = {0.25, 0.5, 1, 2, 3, 7};
    struct Split
    {
        double mRatio;
        int mIndex;
        double mFine;
    };
    for (const Split& c : {Split{1.0, 2, 1.0}, Split{2.5, 3, 1.25}, Split{0.75, 1, 1.5}, Split{0.1, 0, 1.0},
                           Split{20.0, 5, 2.0}, Split{7.0, 5, 1.0}})
    {
        const OperatorFrequency::RatioParts parts = OperatorFrequency::SplitRatio(c.mRatio, items, 1.0, 2.0);
        EXPECT_EQ(parts.mCoarseIndex, c.mIndex) << c.mRatio;
        EXPECT_NEAR(parts.mFine, c.mFine, 1e-9) << c.mRatio;
    }

    EXPECT_FALSE(Build(R"(<operator-frequency title="G" x="0" y="0" w="80" h="16">
        <multiple_params param="Op 2 Osc Mode" title="mode"/></operator-frequency>)"));
    EXPECT_NE(mBuilder->GetLastError().find("operator-frequency G: no parameter titled \"coarse\""), std::string::npos)
        << mBuilder->GetLastError();
}

// The editor's keyboard plays through the plug-in's keyboard notes: a press
// on a key sets the note of that key (its first key is note 36) and the
// release clears it.
TEST_F(ProductBuilderTest, TheKeyboardPlaysThroughTheKeyboardNotes)
{
    ASSERT_TRUE(Build(R"(<soft-keyboard title="KB" x="0" y="0" w="260" h="80" param="KeyboardNote1" nb-keys="13"
        nb-keys-handled="128" first-midi-note="0" start-note-offset="36">
        <smartcomponent title="KB White Key Template" x="0" y="0" w="32" h="80" bg-color="FFF0F0F0"/>
        <ibutton title="KB Black Key Template" x="0" y="0" w="18" h="48" bg-color="FF202020"/></soft-keyboard>)"))
        << mBuilder->GetLastError();
    auto* keyboard = dynamic_cast<Vorlake::JuceVorlakeLib::SoftKeyboard*>(mBuilder->FindComponent("KB"));
    ASSERT_NE(keyboard, nullptr);
    const std::optional<std::uint32_t> first = mController->GetReservedGlobalParamId(0, 0);
    ASSERT_TRUE(first.has_value()) << "the instrument has no keyboard notes";
    auto* key = dynamic_cast<juce::Component*>(keyboard->GetKey(0));
    ASSERT_NE(key, nullptr);
    const juce::MouseEvent press = LeftClickAt(*key, 5, 70);
    keyboard->OnMouseDown(dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent*>(key), press);
    EXPECT_GT(mController->GetParamValueById(*first + 36), 0.5f) << "note 36 on";
    keyboard->OnMouseUp(dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent*>(key), press);
    EXPECT_EQ(mController->GetParamValueById(*first + 36), 0.0f) << "note 36 off";
}

// A function editor whose block is one of the instrument's internal data
// parameters (their ids carry bit 31 and reach the widget negative): the
// stored function is shown after each change of the parameter (a preset
// load, an undo), and an edit writes back what was shown, not a default curve
// over the stored one.
TEST_F(ProductBuilderTest, AFunctionEditorOnAnInternalBlockLoadsAndKeepsIt)
{
    using Vorlake::JuceVorlakeLib::Envelopes::FunctionRecord;
    using Vorlake::JuceVorlakeLib::Envelopes::ParamDataFunctionEditor;
    const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Op 1 Level Scaling Data");
    ASSERT_TRUE(found);
    ASSERT_NE(id & 0x80000000u, 0u) << "the block is an internal parameter";
    const auto stored = [&] {
        std::size_t size = 0;
        const std::uint8_t* data = mController->GetParamDataView(id, size);
        return data != nullptr ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
    };
    const std::size_t size = stored().size();
    ASSERT_GE(size, 4 + 3 * sizeof(FunctionRecord));
    const auto block = [&](const std::vector<FunctionRecord>& inRecords) {
        std::vector<std::uint8_t> bytes(size, 0);
        const auto count = static_cast<std::uint32_t>(inRecords.size());
        std::memcpy(bytes.data(), &count, 4);
        std::memcpy(bytes.data() + 4, inRecords.data(), inRecords.size() * sizeof(FunctionRecord));
        return bytes;
    };
    const auto store = [&](const std::vector<std::uint8_t>& inBytes) {
        ParamValue value;
        value.SetData(inBytes.data(), inBytes.size());
        ASSERT_TRUE(mController->SetParamValue(BaseController::kSourceInternal, id, value));
    };
    const std::vector<std::uint8_t> triangle = block({{0, 0, 0.5f}, {0.5f, 1, 0.5f}, {1, 0, 0.5f}});
    const std::vector<std::uint8_t> ramp =
        block({{0, 0.2f, 0.5f}, {0.3f, 0.4f, 0.75f}, {0.6f, 0.6f, 0.5f}, {1, 1, 0.5f}});
    ASSERT_TRUE(Build(R"(<functioneditor title="F" x="0" y="0" w="400" h="240" point-size="20" edge-continuity="0">
        <multiple_params param="Op 1 Level Scaling Data" title="function-data"/></functioneditor>)"))
        << mBuilder->GetLastError();
    auto* editor = dynamic_cast<ParamDataFunctionEditor*>(mBuilder->FindComponent("F"));
    ASSERT_NE(editor, nullptr);
    store(triangle);
    EXPECT_EQ(editor->GetModel().size(), 3u);
    EXPECT_EQ(stored(), triangle);
    store(ramp);
    ASSERT_EQ(editor->GetModel().size(), 4u);
    EXPECT_FLOAT_EQ(editor->GetModel()[1].mY, 0.4f);
    editor->OnFunctionChanged();
    EXPECT_EQ(stored(), ramp) << "an edit stores the function shown";
}

TEST_F(ProductBuilderTest, UnknownAndMisspelledTagsStayUnknown)
{
    EXPECT_FALSE(Build(R"(<Algorithm-viewer title="A" x="0" y="0" w="10" h="10"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Node not existing"), std::string::npos) << mBuilder->GetLastError();
}

// A widget asks which engine parameter its parameter drives: a parameter the
// engine takes answers the index the engine host bound it to (which leads
// back to the same parameter), one of the plug-in's own answers -1.
TEST_F(ProductBuilderTest, AWidgetReadsTheEngineIndexItsParameterIsBoundTo)
{
    ASSERT_TRUE(Build(R"(<ibutton title="Level" x="0" y="0" w="40" h="20" param="Op 1 Output Level"/>
                         <ibutton title="Target" x="0" y="20" w="40" h="20" param="CurrentMapAssignTargetParamId"/>)"))
        << mBuilder->GetLastError();
    struct Case
    {
        const char* mTitle;
        const char* mParam;
        bool mBound;
    };
    for (const Case c :
         {Case{"Level", "Op 1 Output Level", true}, Case{"Target", "CurrentMapAssignTargetParamId", false}})
    {
        SCOPED_TRACE(c.mParam);
        auto* widget = dynamic_cast<Vorlake::JuceVorlakeLib::IButton*>(mBuilder->FindComponent(c.mTitle));
        ASSERT_NE(widget, nullptr);
        const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, c.mParam);
        ASSERT_TRUE(found);
        const int index = widget->GetParamProcessorIndex(-1);
        EXPECT_EQ(widget->GetParamProcessorIndex(static_cast<int>(id)), index);
        if (!c.mBound)
        {
            EXPECT_EQ(mController->GetDescriptorOfId(id).mEngineParamIdx, kUnboundEngineParam);
            EXPECT_EQ(index, -1);
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(index), mController->GetDescriptorOfId(id).mEngineParamIdx);
        std::uint32_t back = 0;
        ASSERT_TRUE(GetParamIdFromEngineParamIndex(BaseController::kMainInstrumentId, 0,
                                                   static_cast<std::uint32_t>(index), back));
        EXPECT_EQ(back, id);
    }
}

// The learn overlay in the plug-in: the widgets switch learn mode and choose
// the target through the controller's reserved parameters, and every bound
// widget follows them and the assignment records.
TEST_F(ProductBuilderTest, LearnModeTargetAndAssignmentsReachTheBoundWidget)
{
    ASSERT_TRUE(Build(R"(<ibutton title="B" x="0" y="0" w="40" h="20" param="Op 1 Output Level"/>)"))
        << mBuilder->GetLastError();
    auto* button = dynamic_cast<Vorlake::JuceVorlakeLib::IButton*>(mBuilder->FindComponent("B"));
    ASSERT_NE(button, nullptr);
    Vorlake::JuceVorlakeLib::DeclarativeUI::MidiAssignable* learn = button->GetMidiAssignable();
    ASSERT_NE(learn, nullptr);
    Vorlake::JuceVorlakeLib::MidiLearn::IMidiLearnManager* manager =
        mBuilder->GetMidiAssignmentManager()->GetMidiLearnManager();
    ASSERT_NE(manager, nullptr);
    const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Op 1 Output Level");
    ASSERT_TRUE(found);
    EXPECT_NE(manager->GetMidiAssignmentChangedParamId(), -1);
    EXPECT_EQ(manager->GetMidiAssignmentChangedParamId(), mController->GetAssignmentChangedParamId());

    // The factory configuration may assign it: start from no assignment.
    manager->SetMIDICCAssigned(static_cast<int>(id), -1, -1, false, false);
    EXPECT_EQ(learn->mController, -1);
    manager->SetMidiAssignMode(true);
    EXPECT_TRUE(mController->IsMidiLearnActive());
    EXPECT_TRUE(learn->mMidiAssignModeOn);
    EXPECT_EQ(learn->GetAssignOverlayColour().getARGB(), 0x80FF0000u) << "unassigned";
    manager->SetParamIdSelectedForMidiCCAssignment(static_cast<int>(id), false);
    EXPECT_EQ(mController->GetMidiLearnTarget(), static_cast<std::int32_t>(id));
    EXPECT_TRUE(learn->mIsMidiLearnTarget);

    const auto restarts = [this] {
        int count = 0;
        for (const kyvhost::HandlerCall& call : mHandler->calls())
            count += call.kind == kyvhost::HandlerCall::kRestartComponent &&
                             (call.flags & Vst::kMidiCCAssignmentChanged) != 0
                         ? 1
                         : 0;
        return count;
    };
    const int before = restarts();
    ASSERT_TRUE(manager->SetMIDICCAssigned(static_cast<int>(id), 7, 0, false, true));
    EXPECT_EQ(restarts(), before + 1) << "the host re-reads the MIDI mapping";
    EXPECT_EQ(learn->mController, 7);
    EXPECT_EQ(learn->mChannel, 0);
    EXPECT_EQ(learn->GetAssignOverlayColour().getARGB(), 0x808A2BE2u) << "assigned";

    manager->SetParamIdSelectedForMidiCCAssignment(-1, false);
    EXPECT_FALSE(learn->mIsMidiLearnTarget);
    manager->SetMidiAssignMode(false);
    EXPECT_FALSE(mController->IsMidiLearnActive());
    EXPECT_FALSE(learn->mMidiAssignModeOn);

    // An overlay that shows no MIDI assignment takes no learn flag.
    learn->mAssignable = false;
    manager->SetMidiAssignMode(true);
    manager->SetParamIdSelectedForMidiCCAssignment(static_cast<int>(id), false);
    EXPECT_FALSE(learn->mMidiAssignModeOn);
    EXPECT_FALSE(learn->mIsMidiLearnTarget);
    manager->SetMidiAssignMode(false);
}

// A slider pressed and released while learn mode is on picks its parameter
// and edits nothing: the host sees no begin or end edit and the value stays.
// With learn mode off the same press dragged is one gesture on the host.
TEST_F(ProductBuilderTest, ALearnPressOnASliderSendsTheHostNoEdit)
{
    ASSERT_TRUE(Build(R"(<softbar title="Bar" x="0" y="0" w="200" h="20" param="Feedback" horizontal="1"/>)"))
        << mBuilder->GetLastError();
    auto* slider = dynamic_cast<Vorlake::JuceVorlakeLib::ISlider*>(mBuilder->FindComponent("Bar"));
    ASSERT_NE(slider, nullptr);
    const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Feedback");
    ASSERT_TRUE(found);
    Vorlake::JuceVorlakeLib::MidiLearn::IMidiLearnManager* manager =
        mBuilder->GetMidiAssignmentManager()->GetMidiLearnManager();
    ASSERT_NE(manager, nullptr);
    const auto mouse = [&](float inX, juce::ModifierKeys inMods) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, 10.0f}, inMods, 0.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, slider, slider, juce::Time::getCurrentTime(), {20.0f, 10.0f},
                                juce::Time::getCurrentTime(), 1, false);
    };
    const auto edits = [&] {
        std::vector<std::string> kinds;
        for (const kyvhost::HandlerCall& call : mHandler->calls())
            if (call.id == id && call.kind <= kyvhost::HandlerCall::kEndEdit)
                kinds.push_back(call.describe().substr(0, call.describe().find(' ')));
        return kinds;
    };
    struct Case
    {
        bool mLearning;
        bool mEdited;
    };
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(c.mLearning ? "learning" : "not learning");
        manager->SetMidiAssignMode(c.mLearning);
        const double before = mController->getParamNormalized(id);
        const std::size_t seen = edits().size();
        const auto press = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        slider->mouseDown(mouse(20.0f, press));
        slider->mouseDrag(mouse(60.0f, press));
        slider->mouseDrag(mouse(120.0f, press));
        slider->mouseUp(mouse(120.0f, {}));
        std::vector<std::string> now = edits();
        now.erase(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(seen));
        if (c.mLearning)
        {
            EXPECT_EQ(mController->GetMidiLearnTarget(), static_cast<std::int32_t>(id)) << "the press picked it";
        }
        if (!c.mEdited)
        {
            EXPECT_TRUE(now.empty()) << now.front();
            EXPECT_EQ(mController->getParamNormalized(id), before);
            continue;
        }
        EXPECT_NE(mController->getParamNormalized(id), before);
        ASSERT_GE(now.size(), 3u);
        EXPECT_EQ(now.front(), "beginEdit");
        EXPECT_EQ(now.back(), "endEdit");
        EXPECT_EQ(std::count(now.begin(), now.end(), "beginEdit"), 1);
        EXPECT_EQ(std::count(now.begin(), now.end(), "performEdit"), static_cast<long>(now.size()) - 2);
    }
}

// The editor's widgets ask the controller itself: learn mode and target set on
// it before the widget exists show on the widget once it is built, and what
// the widgets switch is the controller's state.
TEST_F(ProductBuilderTest, WidgetsAskTheControllerAndPickUpALearnStateAlreadyOn)
{
    const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Op 1 Output Level");
    ASSERT_TRUE(found);
    Vorlake::JuceVorlakeLib::IMidiAssignmentManager& controller = *mController;
    EXPECT_EQ(&mController->GetMidiAssignmentManager(), &controller);
    EXPECT_TRUE(controller.IsPitchBendController(129));
    EXPECT_TRUE(controller.IsAfterTouchController(128));
    EXPECT_FALSE(controller.IsAfterTouchController(127));
    EXPECT_EQ(controller.GetMidiAssignmentChangedParamId(), mController->GetAssignmentChangedParamId());
    controller.SetMIDICCAssigned(static_cast<std::int32_t>(id), -1, -1, false);
    controller.SetMidiAssignMode(true);
    controller.SetParamIdSelectedForMidiCCAssignment(static_cast<std::int32_t>(id), false);
    EXPECT_TRUE(controller.IsMidiAssignModeOn());
    EXPECT_EQ(controller.MIDICCAssignmentParamChanged(), static_cast<std::int32_t>(id));

    ASSERT_TRUE(Build(R"(<ibutton title="B" x="0" y="0" w="40" h="20" param="Op 1 Output Level"/>
                         <ibutton title="O" x="0" y="30" w="40" h="20" param="Op 2 Output Level"/>)"))
        << mBuilder->GetLastError();
    auto* target = dynamic_cast<Vorlake::JuceVorlakeLib::IButton*>(mBuilder->FindComponent("B"));
    auto* other = dynamic_cast<Vorlake::JuceVorlakeLib::IButton*>(mBuilder->FindComponent("O"));
    ASSERT_NE(target, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(target->GetMidiAssignable()->mMidiAssignModeOn);
    EXPECT_TRUE(target->GetMidiAssignable()->mIsMidiLearnTarget);
    EXPECT_EQ(target->GetMidiAssignable()->GetAssignOverlayColour().getARGB(), 0x80FF0000u);
    EXPECT_TRUE(other->GetMidiAssignable()->mMidiAssignModeOn);
    EXPECT_FALSE(other->GetMidiAssignable()->mIsMidiLearnTarget);

    Vorlake::JuceVorlakeLib::MidiLearn::IMidiLearnManager* manager =
        mBuilder->GetMidiAssignmentManager()->GetMidiLearnManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetParamName(static_cast<int>(id)), "Op 1 Output Level");
    manager->SetMidiAssignMode(false);
    EXPECT_FALSE(controller.IsMidiAssignModeOn());
    EXPECT_FALSE(target->GetMidiAssignable()->mMidiAssignModeOn);
}

} // namespace
