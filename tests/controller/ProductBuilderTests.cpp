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
#include "platform/host/ComponentHandler.h"
#include "platform/vst3/hostclasses.h"
#include "widgets/buttons/IButton.h"
#include "widgets/midilearn/MidiLearnManager.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::KYV::AlgorithmViewer;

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
        std::ofstream(path) << "<rootnode><components>" << inComponents << "</components></rootnode>";
        mBuilder = mController->CreateUIBuilder(*mRoot);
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

TEST_F(ProductBuilderTest, UnknownAndMisspelledTagsStayUnknown)
{
    EXPECT_FALSE(Build(R"(<Algorithm-viewer title="A" x="0" y="0" w="10" h="10"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Node not existing"), std::string::npos) << mBuilder->GetLastError();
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
