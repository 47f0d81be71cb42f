// The editor in process, over the bundle's resources: the plug-in view's host
// face, the GUI built once and kept across views, widget edits reaching the
// host as gestures and host changes reaching the widgets.
#include "ControllerTestSupport.h"
#include "MappingStorage.h"
#include "actions/SnapshotPng.h"
#include "tests/support/MessageLoopWaits.h"
#include "tests/support/MessagePopupParts.h"
#include "tests/support/TextSliderTyping.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "DeclarativeUI/SignalConnector.h"
#include "GUI/JucedGuiParamController.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "GUI/KeyScanCode.h"
#include "GUI/ProductLinks.h"
#include "GUI/StandaloneHostNotifier.h"
#include "IUndoSystem.h"
#include "Params/HostDetector.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetManager/PresetManager.h"
#include "Undo/UndoSystem.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedParams.h"
#include "VorlakeImageManager.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "controller/gui/KYVUIBuilder.h"
#include "controller/gui/envelopes/KyvDadsr.h"
#include "debug/DebugWindow.h"
#include "debug/WidgetEditor.h"
#include "debug/WidgetEditorPanel.h"
#include "dialogs/AboutPanel.h"
#include "dialogs/PopupsHelper.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "platform/host/ComponentHandler.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/stringconvert.h"
#include "platform/win32/Win32.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"
#include "widgets/display/Oscilloscope.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/macros/MacroContentPanel.h"
#include "widgets/macros/ParamSelector.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/views/TextSlider.h"
#include "widgets/toplevel/MessageManager.h"
#include "ziptool/src/ZipFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/any.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::ISlider;
using Vorlake::JuceVorlakeLib::DeclarativeUI::CpuMeter;
using Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControlled;

namespace
{

// The modifier flags of a host's key events.
constexpr Steinberg::int16 kHostShift = 1 << 0;
constexpr Steinberg::int16 kHostCtrl = 1 << 3;

class EditorController : public Vorlake::KYV::KYVController
{
public:
    EditorController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        // A rebuild's record of used components lands beside the copy.
        mGUIXML = controllertest::ScratchGuiFile(KYV_BUNDLE_RESOURCES);
    }
    using BaseController::DeletePresetManager;
    using BaseController::mHostCode;
    using BaseController::SetParamValue;
    void UseGuiFile(const std::string& inPath) { mGUIXML = inPath; }
    // The built bundle's own GUI file, for a test that reads what lies beside
    // it (it must not rebuild the editor).
    void UseBundleGui() { mGUIXML = std::string(KYV_BUNDLE_RESOURCES) + "/KYV V_gui.xml"; }
};

class Lines : public CLog::Output
{
public:
    Lines()
    {
        CLog::GetInstance()->SetLogInRelease(true, false);
        CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
        CLog::GetInstance()->SetOutputListener(this);
    }
    ~Lines() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false, false);
    }
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(inLine);
    }
    int Count(const std::string& inText)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        int count = 0;
        for (const std::string& line : mLines)
            count += line.find(inText) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// A mouse event on a component at a point, with a click count, as the
// toolkit would deliver it.
juce::MouseEvent MouseEventOn(juce::Component& ioTarget, juce::Point<float> inAt, int inClicks = 1)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inAt, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &ioTarget, &ioTarget, now, inAt, now, inClicks,
                            false);
}

// A click into the value field titled inTitle, the text typed and Return, as
// a user enters a value; false without such a field.
bool TypeInto(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder* inBuilder, const std::string& inTitle,
              const std::string& inText)
{
    auto* field = dynamic_cast<Vorlake::JuceVorlakeLib::TextSlider*>(inBuilder->FindComponent(inTitle));
    if (field == nullptr)
        return false;
    const juce::MouseEvent press = MouseEventOn(*field, {5.0f, 5.0f});
    field->mouseDown(press);
    field->mouseUp(press);
    testsupport::TypeIntoTextSlider(*field, inText);
    return true;
}

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new EditorController());
        mHost = owned(new Vst::HostApplication(mHostName));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mHandler = owned(new kyvhost::ComponentHandler());
        mController->setComponentHandler(mHandler);
    }
    void TearDown() override
    {
        mHandler->setListener(nullptr);
        mController->setComponentHandler(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
    }
    IPtr<IPlugView> Open() { return owned(mController->createView(Vst::ViewType::kEditor)); }
    void Record()
    {
        mCalls.clear();
        mHandler->setListener([this](const kyvhost::HandlerCall& inCall) { mCalls.push_back(inCall.describe()); });
    }
    int Calls(const std::string& inCall) { return static_cast<int>(std::count(mCalls.begin(), mCalls.end(), inCall)); }
    std::vector<std::string> mCalls;
    Vst::ParamID Id(const std::string& inTitle)
    {
        Vst::ParameterInfo info{};
        for (int32 i = 0; i < mController->getParameterCount(); ++i)
            if (mController->getParameterInfo(i, info) == kResultOk &&
                VST3::StringConvert::convert(info.title, 128) == inTitle)
                return info.id;
        ADD_FAILURE() << "no parameter " << inTitle;
        return 0;
    }

    // The shipped GUI file with inComponents put last among its components,
    // written with the product file into inFolder, where the controller is
    // told to take it from.
    void UseShippedGuiWith(const std::filesystem::path& inFolder, const std::string& inComponents)
    {
        std::ifstream in(std::string(KYV_BUNDLE_RESOURCES) + "/KYV V_gui.xml");
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto end = xml.find("</components>");
        ASSERT_NE(end, std::string::npos);
        xml.insert(end, inComponents);
        std::ofstream(inFolder / "KYV V_gui.xml") << xml;
        std::filesystem::copy_file(std::string(KYV_BUNDLE_RESOURCES) + "/KYV V_product.json",
                                   inFolder / "KYV V_product.json");
        mController->UseGuiFile((inFolder / "KYV V_gui.xml").string());
    }

    IPtr<EditorController> mController;
    IPtr<Vst::HostApplication> mHost;
    std::string mHostName = "Test Host";
    IPtr<kyvhost::ComponentHandler> mHandler;
};

TEST(JucedBaseViewTest, EmbedsOnlyInX11WindowsAndRefusesANullParent)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Lines lines;
    JucedViewComp root;
    root.setSize(320, 200);
    IPtr<JucedBaseView> view = owned(new JucedBaseView(nullptr, ViewRect(0, 0, 320, 200), nullptr, &root, false));
    struct Case
    {
        const char* mType;
        tresult mResult;
    };
    for (const Case& c :
         {Case{"X11EmbedWindowID", kResultTrue}, Case{"HWND", kResultFalse}, Case{"X11EmbedWindowIDx", kResultFalse},
          Case{"x11embedwindowid", kResultFalse}, Case{"X11", kResultFalse}, Case{nullptr, kResultFalse}})
        EXPECT_EQ(view->isPlatformTypeSupported(c.mType), c.mResult) << (c.mType ? c.mType : "null");

    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(lines.Count("JucedBaseView::attached called with a null parent."), 1);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(1), "HWND"), kResultFalse);
    EXPECT_EQ(lines.Count("JucedBaseView::attached called with unsupported type HWND"), 1);
    // A null type: the same text, followed by nothing.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(1), nullptr), kResultFalse);
    EXPECT_EQ(lines.Count("JucedBaseView::attached called with unsupported type \n"), 1);
    EXPECT_FALSE(view->isOnDesktop());

    ViewRect size;
    EXPECT_EQ(view->getSize(nullptr), kResultFalse);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 320);
    EXPECT_EQ(size.getHeight(), 200);
    ViewRect constrained(10, 20, 999, 999);
    ASSERT_EQ(view->checkSizeConstraint(&constrained), kResultOk);
    EXPECT_EQ(constrained.right, 330);
    EXPECT_EQ(constrained.bottom, 220);
    EXPECT_EQ(view->canResize(), kResultFalse);

    // Keys with no rule are the host's. While the focus is on the view
    // itself, Tab and Shift+Tab move it to the controls (from the keyboard
    // alone no control could be reached otherwise) and the arrows go to the
    // root's pages; the zoom keys are the editor's even without a builder.
    std::vector<int> arrows;
    for (const char* signal : {"UpOrDownArrowKeyPressed", "LeftOrRightArrowKeyPressed"})
    {
        Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
        ASSERT_TRUE(root.GetSignal(signal, entry)) << signal;
        boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)>*>(entry.mValue)
            ->connect([&arrows](int inWhich) { arrows.push_back(inWhich); });
    }
    const juce::ModifierKeys none;
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    struct Key
    {
        const char* mName;
        juce::KeyPress mKey;
        bool mTaken;
    };
    for (const Key& k : {Key{"Tab", juce::KeyPress(juce::KeyPress::tabKey, none, 0), true},
                         Key{"Shift+Tab", juce::KeyPress(juce::KeyPress::tabKey, shift, 0), true},
                         Key{"up", juce::KeyPress(juce::KeyPress::upKey, none, 0), true},
                         Key{"left", juce::KeyPress(juce::KeyPress::leftKey, none, 0), true},
                         Key{"Ctrl++", juce::KeyPress('+', ctrl, '+'), true},
                         Key{"Ctrl+pad minus", juce::KeyPress(juce::KeyPress::numberPadSubtract, ctrl, 0), true}})
        EXPECT_EQ(view->HandleKey(k.mKey, -1, none), k.mTaken) << k.mName;
    EXPECT_EQ(arrows.size(), 2u) << "each arrow reached the root's pages";
}

// The keys a host passes on: one that types no character comes as its
// virtual key code and goes through the editor's rules; one the editor's
// window already used is taken once, and only that key: the next other key
// the host passes is handled, not swallowed.
TEST(JucedBaseViewTest, TheHostsKeysRunTheRulesAndAWindowKeyIsTakenOnce)
{
    juce::ScopedJuceInitialiser_GUI juce;
    JucedViewComp root;
    root.setSize(320, 200);
    IPtr<JucedBaseView> view = owned(new JucedBaseView(nullptr, ViewRect(0, 0, 320, 200), nullptr, &root, false));
    std::vector<std::string> signals;
    for (const char* signal : {"UpOrDownArrowKeyPressed", "LeftOrRightArrowKeyPressed"})
    {
        Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
        ASSERT_TRUE(root.GetSignal(signal, entry)) << signal;
        boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)>*>(entry.mValue)
            ->connect([&signals, signal](int) { signals.push_back(signal); });
    }
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry escape;
    ASSERT_TRUE(root.GetSignal("KeyPressedEchap", escape));
    boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void()>*>(escape.mValue)->connect([&signals] {
        signals.push_back("KeyPressedEchap");
    });
    // The host's virtual key codes.
    constexpr int16 kEscape = 6, kUp = 12, kLeft = 11, kPad5 = 29, kPadMinus = 37, kShift = 54;
    struct Key
    {
        const char* mName;
        char16 mChar;
        int16 mVirtual;
        int16 mModifiers;
        tresult mResult;
        std::vector<std::string> mSignals;
    };
    const Key keys[] = {
        {"Escape", 0, kEscape, 0, kResultTrue, {"KeyPressedEchap"}},
        {"Escape as its character", 27, 0, 0, kResultTrue, {"KeyPressedEchap"}},
        {"up", 0, kUp, 0, kResultTrue, {"UpOrDownArrowKeyPressed"}},
        {"left", 0, kLeft, 0, kResultTrue, {"LeftOrRightArrowKeyPressed"}},
        {"Ctrl+pad minus", 0, kPadMinus, kHostCtrl, kResultTrue, {}},
        {"pad 5", 0, kPad5, 0, kResultFalse, {}},
        {"Shift alone", 0, kShift, kHostShift, kResultFalse, {}},
        {"no key", 0, 0, 0, kResultFalse, {}},
    };
    for (const Key& k : keys)
    {
        signals.clear();
        EXPECT_EQ(view->onKeyDown(k.mChar, k.mVirtual, k.mModifiers), k.mResult) << k.mName;
        EXPECT_EQ(signals, k.mSignals) << k.mName;
    }

    // Escape in the window, then the host passes it on too: it acts once.
    signals.clear();
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, {}, 0)));
    EXPECT_EQ(view->onKeyDown(0, kEscape, 0), kResultTrue);
    EXPECT_EQ(signals, std::vector<std::string>{"KeyPressedEchap"});
    // Ctrl++ in the window, which the host never sees; the next key it
    // passes on is another one and is handled.
    signals.clear();
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('+', juce::ModifierKeys::ctrlModifier, '+')));
    EXPECT_EQ(view->onKeyDown(0, kEscape, 0), kResultTrue);
    EXPECT_EQ(signals, std::vector<std::string>{"KeyPressedEchap"});
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('+', juce::ModifierKeys::ctrlModifier, '+')));
    EXPECT_EQ(view->onKeyDown('x', 0, 0), kResultFalse) << "a key with no rule stays the host's";
    view->removeChildComponent(&root);
}

// The host's view copies the working GUI files "tmp/xml_files.txt" lists
// when a rebuild is asked for, as the library's view does in developer mode
// (a GUI-file author otherwise gets the GUI rebuilt from the old files).
TEST(JucedBaseViewTest, ARebuildCopiesTheListedXmlFiles)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kyv_host_view_rebuild_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "tmp");
    std::ofstream(folder / "work.xml") << "<rootnode>new</rootnode>";
    std::ofstream(folder / "page.xml") << "<rootnode>old</rootnode>";
    std::ofstream(folder / "tmp" / "xml_files.txt") << "work.xml;page.xml\n";
    JucedViewComp root;
    root.setSize(320, 200);
    Vorlake::JuceVorlakeLib::DeclarativeUI::ParameterModel model;
    Vorlake::JuceVorlakeLib::DeclarativeUI::ModelUIBuilder builder(&root, model);
    builder.GetShared().mResourcesFolder = folder.string();
    {
        IPtr<JucedBaseView> view = owned(new JucedBaseView(nullptr, ViewRect(0, 0, 320, 200), &builder, &root, true));
        view->RequestRebuild();
        view->removeChildComponent(&root);
    }
    std::ifstream in(folder / "page.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<rootnode>new</rootnode>");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The view answers only for its own interfaces: a host that finds a
// content-scale interface would size the editor by its factor on top of the
// display scale the root already follows.
TEST(JucedBaseViewTest, TheViewOffersNoContentScaleInterface)
{
    juce::ScopedJuceInitialiser_GUI juce;
    JucedViewComp root;
    root.setSize(320, 200);
    {
        IPtr<JucedBaseView> view = owned(new JucedBaseView(nullptr, ViewRect(0, 0, 320, 200), nullptr, &root, false));
        void* found = &root;
        EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, &found), kNoInterface);
        EXPECT_EQ(found, nullptr);
        found = nullptr;
        ASSERT_EQ(view->queryInterface(IPlugView::iid, &found), kResultOk);
        EXPECT_EQ(found, static_cast<IPlugView*>(view.get()));
        static_cast<IPlugView*>(found)->release();
        view->removeChildComponent(&root);
    }
}

TEST(JucedBaseViewTest, UndoMessagesAreCutAt150Characters)
{
    struct Case
    {
        std::size_t mLength;
        bool mRedo;
        std::string mExpected;
    };
    for (const Case& c :
         {Case{200, false, "\"" + std::string(146, 'a') + "...\" Undone !"},
          Case{149, false, "\"" + std::string(149, 'a') + "\" Undone !"},
          Case{150, true, "\"" + std::string(146, 'a') + "...\" Redone !"}, Case{0, true, "\"\" Redone !"}})
    {
        const std::string message = JucedBaseView::MakeUndoMessage(std::string(c.mLength, 'a'), c.mRedo);
        EXPECT_EQ(message, c.mExpected) << c.mLength;
    }
    // The quoted part is 147 characters before the ellipsis.
    const std::string cut = JucedBaseView::MakeUndoMessage(std::string(200, 'x'), false);
    EXPECT_EQ(cut.find("..."), 147u);
    // Characters, not bytes: 149 "é" (two bytes each) stay whole, and 200 are
    // cut after 146 of them, between two characters.
    std::string accented;
    for (int i = 0; i < 149; ++i)
        accented += "\xC3\xA9";
    EXPECT_EQ(JucedBaseView::MakeUndoMessage(accented, false), "\"" + accented + "\" Undone !");
    const std::string cutAccented = JucedBaseView::MakeUndoMessage(accented + accented, true);
    EXPECT_EQ(cutAccented, "\"" + accented.substr(0, 146 * 2) + "...\" Redone !");
}

TEST(JucedGuiParamControllerTest, UnitTextsPickTheirUnitBySize)
{
    struct Case
    {
        const char* mBare;
        const char* mUnit;
        const char* mExpected;
    };
    for (const Case& c :
         {Case{"0.25", "s-ms", "250 ms"}, Case{"2", "s-ms", "2.00 s"}, Case{"1", "s-ms", "1.00 s"},
          Case{"999.96", "Hz-kHz", "1000.0 Hz"}, Case{"1000", "Hz-kHz", "1.00 kHz"}, Case{"1500", "ms-s", "1.50 s"},
          Case{"12.4", "ms-s", "12 ms"}, Case{"0.5", "s-ms prec-3-1", "500.0 ms"}, Case{"3", "s-ms prec-3", "3.000 s"},
          Case{"440", "Hz-kHz prec-0-3", "440 Hz"}, Case{"12345", "Hz-kHz prec-0-3", "12.345 kHz"},
          Case{"-3.5", "dB", "-3.5 dB"}, Case{"7", "", "7"}})
        EXPECT_EQ(JucedGuiParamController::FormatUnitValue(c.mBare, c.mUnit), c.mExpected) << c.mBare << " " << c.mUnit;
}

TEST_F(EditorTest, TheGuiIsBuiltOnceAndKeptAcrossTenViews)
{
    Lines lines;
    // The start-up time is the module's: reported by its first editor only.
    const bool firstOfModule = BaseController::IsFirstCreateViewPending();
    ViewRect first;
    for (int i = 0; i < 10; ++i)
    {
        IPtr<IPlugView> view = Open();
        ASSERT_TRUE(view);
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        if (i == 0)
            first = size;
        EXPECT_EQ(size.getWidth(), first.getWidth());
        EXPECT_EQ(size.getHeight(), first.getHeight());
    }
    EXPECT_EQ(first.getWidth(), 800);
    EXPECT_EQ(first.getHeight(), 600);
    EXPECT_EQ(mController->GetGuiLoadCount(), 1);
    EXPECT_EQ(lines.Count("First CreateView finished"), firstOfModule ? 1 : 0);
    EXPECT_FALSE(BaseController::IsFirstCreateViewPending());
    // Any name a host asks with gets the editor, and still from the one build.
    for (const char* name : {"other", static_cast<const char*>(nullptr)})
        EXPECT_TRUE(owned(mController->createView(name)));
    EXPECT_EQ(mController->GetGuiLoadCount(), 1);
}

// "GuiLoaded" comes with a load: a reopen of the editor, which loads nothing,
// does not run the file's behaviours bound to it again.
TEST_F(EditorTest, AReopenedEditorDoesNotSignalGuiLoadedAgain)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    JucedViewComp* root = mController->GetViewComp();
    ASSERT_NE(root, nullptr);
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
    ASSERT_TRUE(root->GetSignal("GuiLoaded", entry));
    int signalled = 0;
    boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void()>*>(entry.mValue)->connect([&signalled] {
        ++signalled;
    });
    view = nullptr;
    view = Open();
    ASSERT_TRUE(view);
    ASSERT_EQ(mController->GetViewComp(), root) << "the reopen kept the GUI";
    EXPECT_EQ(signalled, 0);
}

// A rebuild records the tags of the components it built beside the GUI file;
// a first build records nothing, and a record that cannot be written leaves
// the rebuild whole.
TEST_F(EditorTest, OnlyARebuildRecordsTheUsedComponentsBesideTheGuiFile)
{
    namespace fs = std::filesystem;
    const fs::path record =
        fs::path(controllertest::ScratchGuiFile(KYV_BUNDLE_RESOURCES)).parent_path() / "usedcomponents_KYV V_gui.csv";
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    EXPECT_FALSE(fs::exists(record)) << "a first build records nothing";

    ASSERT_TRUE(mController->RebuildGui());
    ASSERT_TRUE(fs::is_regular_file(record));
    std::ifstream in(record);
    const std::string tags((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(("," + tags).find(",smartcomponent,"), std::string::npos) << tags;

    // A folder in the record's place: the write fails, is logged, and the
    // rebuilt editor is whole.
    fs::remove(record);
    fs::create_directories(record);
    Lines lines;
    EXPECT_TRUE(mController->RebuildGui());
    EXPECT_TRUE(mController->IsGuiLoaded());
    EXPECT_EQ(lines.Count("Cannot write " + record.string()), 1);
    EXPECT_NE(mController->GetUIBuilder()->FindComponent("CPU Meter"), nullptr);
}

// The controller rebuilds the editor only through its live view; the slots
// are no longer busy afterwards.
TEST_F(EditorTest, RebuildGuiBuildsTheOpenEditorAgainAndNothingWithoutOne)
{
    EXPECT_FALSE(mController->RebuildGui()) << "no editor is open";
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    const int loads = mController->GetGuiLoadCount();
    EXPECT_TRUE(mController->RebuildGui());
    EXPECT_EQ(mController->GetGuiLoadCount(), loads + 1);
    EXPECT_FALSE(mController->IsBusy());
    view = nullptr;
    EXPECT_FALSE(mController->RebuildGui()) << "the editor is gone";
    EXPECT_EQ(mController->GetGuiLoadCount(), loads + 1);
}

// A controller whose preset manager is gone (its GUI let go first, which
// reads the manager's browser) has nothing to rebuild with: the rebuild says
// no without an error line and builds nothing.
TEST_F(EditorTest, ARebuildWithoutThePresetManagerIsAQuietNo)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* base = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(base, nullptr);
    mController->ReleaseGui();
    mController->DeletePresetManager();
    const int loads = mController->GetGuiLoadCount();
    Lines lines;
    EXPECT_FALSE(base->Rebuild());
    EXPECT_EQ(lines.Count("Rebuilding the GUI failed"), 0);
    EXPECT_EQ(mController->GetGuiLoadCount(), loads);
    EXPECT_EQ(mController->GetViewComp(), nullptr);
}

// Without a root, before one was built or after the controller let its GUI
// go, the view has no size to give or impose, and the host's rectangle is
// left as the host wrote it.
TEST_F(EditorTest, AViewWithoutARootGivesNoSizeAndLeavesTheHostsRectangle)
{
    juce::ScopedJuceInitialiser_GUI juce;
    IPtr<JucedBaseView> unbuilt = owned(new JucedBaseView(nullptr, ViewRect(0, 0, 320, 200), nullptr, nullptr, false));
    IPtr<IPlugView> released = Open();
    ASSERT_TRUE(released);
    mController->ReleaseGui();
    ASSERT_EQ(mController->GetViewComp(), nullptr);
    for (IPlugView* view : {static_cast<IPlugView*>(unbuilt.get()), released.get()})
    {
        ViewRect size(1, 2, 3, 4);
        EXPECT_EQ(view->getSize(&size), kResultFalse);
        ViewRect constrained(10, 20, 999, 888);
        EXPECT_EQ(view->checkSizeConstraint(&constrained), kResultFalse);
        EXPECT_EQ(view->checkSizeConstraint(nullptr), kResultFalse);
        for (const auto& [got, wanted] :
             {std::pair{size, ViewRect(1, 2, 3, 4)}, std::pair{constrained, ViewRect(10, 20, 999, 888)}})
        {
            EXPECT_EQ(got.left, wanted.left);
            EXPECT_EQ(got.top, wanted.top);
            EXPECT_EQ(got.right, wanted.right);
            EXPECT_EQ(got.bottom, wanted.bottom);
        }
        EXPECT_EQ(view->canResize(), kResultFalse);
    }
}

// The browser toolbar's editor reload marks the preset manager until a build
// has run: when the editor closes before the rebuild timer fires, the next
// open builds the editor anew (once), instead of showing the old GUI.
TEST_F(EditorTest, ARebuildAskedForBeforeTheEditorClosedIsDoneAtTheNextOpen)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    const int loads = mController->GetGuiLoadCount();
    mController->GetPresetManager()->SetBuildPending(true);
    dynamic_cast<JucedBaseView*>(view.get())->RequestRebuild();
    view = nullptr;
    EXPECT_EQ(mController->GetGuiLoadCount(), loads);
    view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(mController->GetGuiLoadCount(), loads + 1);
    EXPECT_FALSE(mController->GetPresetManager()->IsBuildPending());
    view = nullptr;
    view = Open();
    EXPECT_EQ(mController->GetGuiLoadCount(), loads + 1);
}

TEST_F(EditorTest, AnOlderViewGoingLeavesTheLiveViewAlone)
{
    IPtr<IPlugView> older = Open();
    IPtr<IPlugView> live = Open();
    ASSERT_TRUE(older && live);
    older = nullptr;
    ASSERT_NE(mController->GetPlugView(), nullptr);
    EXPECT_EQ(static_cast<IPlugView*>(mController->GetPlugView()), live.get());
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mController->GetViewComp()->getParentComponent(), view);
    live = nullptr;
    EXPECT_EQ(mController->GetPlugView(), nullptr);
    EXPECT_EQ(mController->GetViewComp()->getParentComponent(), nullptr);
}

TEST_F(EditorTest, HostChangesShowInTheWidgetsAndWidgetEditsAreHostGestures)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* knob = dynamic_cast<ISlider*>(mController->GetUIBuilder()->FindComponent("Header MasterVol Knob"));
    ASSERT_NE(knob, nullptr);
    // The processor meter shows the plug-in's load, not a parameter a host sets.
    auto* meter = dynamic_cast<CpuMeter*>(mController->GetUIBuilder()->FindComponent("CPU Meter"));
    ASSERT_NE(meter, nullptr);
    const Vst::ParamID volume = Id("Master Volume");

    ASSERT_EQ(mController->setParamNormalized(volume, 0.237), kResultOk);
    EXPECT_NEAR(knob->GetShownValue(), 0.237f, 1e-4f);
    EXPECT_EQ(meter->GetText(), "0%");

    std::vector<std::string> calls;
    mHandler->setListener([&](const kyvhost::HandlerCall& inCall) { calls.push_back(inCall.describe()); });
    static_cast<IViewControlled*>(knob)->SetActiveParamsValue(0.5f, true);
    mHandler->setListener(nullptr);
    const std::string id = std::to_string(volume);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "beginEdit " + id);
    EXPECT_EQ(calls[1].rfind("performEdit " + id + " 0.5", 0), 0u) << calls[1];
    EXPECT_EQ(calls.back(), "endEdit " + id);
    EXPECT_NEAR(knob->GetShownValue(), 0.5f, 1e-4f);
    EXPECT_EQ(meter->GetText(), "0%");
    EXPECT_NEAR(mController->getParamNormalized(volume), 0.5, 1e-6);
}

// The Macros page's name boxes are bound to the macros' name parameters: a
// typed name renames that macro, and only that one.
TEST_F(EditorTest, TheMacroNameBoxesAreBoundToTheMacrosNames)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    const auto box = [&](int inMacro) {
        return dynamic_cast<Vorlake::JuceVorlakeLib::TextBoxControlled*>(
            mController->GetUIBuilder()->FindComponent("Macro " + std::to_string(inMacro) + " Name"));
    };
    for (int n = 1; n <= 4; ++n)
        ASSERT_NE(box(n), nullptr) << "macro " << n << "'s name box takes its parameter";
    const auto& tables = mController->GetParamMappingMgr().GetSlot(0);
    ASSERT_GE(tables.mMacroNames.size(), 2u);
    const std::string second = tables.mMacroNames[1];
    box(1)->OnTextValidated("Shine");
    EXPECT_EQ(tables.mMacroNames[0], "Shine");
    EXPECT_EQ(tables.mMacroNames[1], second);
    EXPECT_EQ(box(1)->GetTextDrawable().GetText(), "Shine");
}

// One name for a macro wherever the editor shows it: the Voice page's label,
// the "Editing macro" box, the help bubble of the macro's knob and the host's
// text of a matrix source set to the macro read the macro's own name, follow
// a rename at once, and read "Macro 1" while the macro has no name.
TEST_F(EditorTest, AMacroReadsByItsOwnNameOnEveryPage)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* builder = mController->GetUIBuilder();
    builder->BuildAllDeferredPages();
    ASSERT_EQ(builder->GetLastError(), "");
    const auto text = [&](const char* inTitle) {
        const auto* component = builder->FindComponent(inTitle);
        return component != nullptr ? component->GetTextDrawable().GetText() : std::string("(none)");
    };
    auto* box = dynamic_cast<Vorlake::JuceVorlakeLib::TextBoxControlled*>(builder->FindComponent("Macro 1 Name"));
    ASSERT_NE(box, nullptr);
    auto* knob = dynamic_cast<IViewControlled*>(builder->FindComponent("Macro 1 Knob"));
    ASSERT_NE(knob, nullptr);
    const auto bubble = [&] {
        std::vector<Vorlake::JuceVorlakeLib::DeclarativeUI::ParamTooltipInfo> entries;
        knob->GetParamsInfo(entries);
        return entries.empty() ? std::string("(none)") : entries.front().mName;
    };
    // The first matrix source set to its "Macro 1" item.
    const Vst::ParamID source = Id("Mod Source 1");
    const auto* items = mController->GetDescriptorOfId(source).mItemList;
    ASSERT_NE(items, nullptr);
    const auto macroItem = std::find(items->mNames.begin(), items->mNames.end(), "Macro 1");
    ASSERT_NE(macroItem, items->mNames.end());
    const double sourceValue =
        double(macroItem - items->mNames.begin()) / double(std::max<std::size_t>(1, items->mNames.size() - 1));
    const auto hostText = [&] {
        Vst::String128 text{};
        EXPECT_EQ(mController->getParamStringByValue(source, sourceValue, text), kResultOk);
        return VST3::StringConvert::convert(text, 128);
    };
    struct Case
    {
        std::optional<std::string> mTyped; // nothing: the default macro's own name
        std::string mShown;
    };
    for (const Case& c : {Case{std::nullopt, "Brightness"}, Case{"Shine", "Shine"}, Case{"", "Macro 1"}})
    {
        SCOPED_TRACE(c.mShown);
        if (c.mTyped)
            box->OnTextValidated(*c.mTyped);
        testsupport::PumpUntil(
            [&] { return text("Macro1 Label") == c.mShown && text("Edited Macro Control") == c.mShown; });
        EXPECT_EQ(text("Macro1 Label"), c.mShown);
        EXPECT_EQ(text("Edited Macro Control"), c.mShown);
        EXPECT_EQ(bubble(), c.mShown) << "the macro goes by the name it shows, alone";
        EXPECT_EQ(hostText(), c.mShown);
    }
}

// A drag is one gesture: one begin and one end edit around all its writes.
TEST_F(EditorTest, AWidgetGestureReachesTheHostAsOneEdit)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* knob = dynamic_cast<ISlider*>(mController->GetUIBuilder()->FindComponent("Header MasterVol Knob"));
    ASSERT_NE(knob, nullptr);
    auto& widget = static_cast<IViewControlled&>(*knob);
    const std::string id = std::to_string(Id("Master Volume"));
    std::vector<std::string> calls;
    mHandler->setListener([&](const kyvhost::HandlerCall& inCall) {
        if (inCall.describe().find(" " + id) != std::string::npos)
            calls.push_back(inCall.describe().substr(0, inCall.describe().find(' ')));
    });
    widget.BeginEditOfActiveParams();
    widget.SetActiveParamsValue(0.25f, true);
    widget.SetActiveParamsValue(0.75f, true);
    widget.EndEditOfActiveParams();
    mHandler->setListener(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"beginEdit", "performEdit", "performEdit", "endEdit"}));
    EXPECT_NEAR(mController->getParamNormalized(Id("Master Volume")), 0.75, 1e-6);
}

// A widget's binding takes every begin and end edit it is given (each answers
// true), also those that open or close nothing at the host: the host sees an
// edit only around writes, once for nested calls, and nothing for a click
// that moves nothing or an end without a begin.
TEST_F(EditorTest, TheBindingTakesEveryGestureCallAndTheHostSeesOnlyWrites)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* knob = dynamic_cast<ISlider*>(mController->GetUIBuilder()->FindComponent("Header MasterVol Knob"));
    ASSERT_NE(knob, nullptr);
    auto& binding = static_cast<IViewControlled&>(*knob).GetParameterController(-1);
    const std::string id = std::to_string(Id("Master Volume"));
    struct Case
    {
        const char* mName;
        std::vector<std::string> mSteps;
        std::vector<std::string> mHost;
    };
    const std::vector<std::string> oneEdit{"beginEdit", "performEdit", "performEdit", "endEdit"};
    const Case cases[] = {
        {"a drag", {"begin", "write", "write", "end"}, oneEdit},
        {"nested", {"begin", "begin", "write", "end", "write", "end"}, oneEdit},
        {"a click that moves nothing", {"begin", "end"}, {}},
        {"an end with nothing open", {"end"}, {}},
    };
    float value = 0.1f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<std::string> calls;
        mHandler->setListener([&](const kyvhost::HandlerCall& inCall) {
            if (inCall.describe().find(" " + id) != std::string::npos)
                calls.push_back(inCall.describe().substr(0, inCall.describe().find(' ')));
        });
        for (const std::string& step : c.mSteps)
        {
            if (step == "begin")
                EXPECT_TRUE(binding.BeginEdit());
            else if (step == "end")
                EXPECT_TRUE(binding.EndEdit());
            else
                EXPECT_TRUE(binding.SetNormalizedValue(value += 0.1f, true));
        }
        mHandler->setListener(nullptr);
        EXPECT_EQ(calls, c.mHost);
    }
    EXPECT_NEAR(mController->getParamNormalized(Id("Master Volume")), value, 1e-6);
}

TEST_F(EditorTest, AnUnsupportedRateShowsTheWarningAndAsksForARestart)
{
    std::vector<std::string> calls;
    // The editor is made by the time the host hears of the restart: the
    // slots are no longer busy, so what the host does then is an edit.
    std::vector<bool> busyAtRestart;
    mHandler->setListener([&](const kyvhost::HandlerCall& inCall) {
        calls.push_back(inCall.describe());
        if (inCall.describe() == "restartComponent 0x8")
            busyAtRestart.push_back(mController->IsBusy());
    });
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 22050.0};
    ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
    busyAtRestart.clear();
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(busyAtRestart, std::vector<bool>{false});
    const auto shownPopup = [this] {
        auto* shown = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
            mController->GetUIBuilder()->FindComponent("MessagePopup"));
        return shown != nullptr && shown->isVisible();
    };
    testsupport::PumpUntil(shownPopup);
    mHandler->setListener(nullptr);
    auto* popup = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
        mController->GetUIBuilder()->FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMessageText(), "This sample rate is not supported. Please select a sample rate between " +
                                           std::to_string(static_cast<long long>(mController->GetMinSampleRate())) +
                                           " Hz and 384000 Hz.");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "restartComponent 0x8"), calls.end());

    // A supported rate again: the warning goes by itself.
    setup.sampleRate = 48000.0;
    ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
    testsupport::PumpUntil([popup] { return !popup->isVisible(); });
    EXPECT_FALSE(popup->isVisible());
    // Shown again, then replaced by another message before the rate comes
    // back: that message stays.
    setup.sampleRate = 22050.0;
    ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
    testsupport::PumpUntil([popup] { return popup->isVisible(); });
    ASSERT_TRUE(popup->isVisible());
    popup->SetTitleText("Other News");
    setup.sampleRate = 96000.0;
    ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_TRUE(popup->isVisible());
    // The warning's message at a supported rate shows nothing and closes
    // nothing: only a supported set-up closes the warning.
    popup->SetTitleText("Unsupported Sample Rate");
    mController->NotifyController(kMessageSampleRateWarning, 3, 0.0f);
    EXPECT_TRUE(popup->isVisible());
    ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
    testsupport::PumpUntil([popup] { return !popup->isVisible(); });
    EXPECT_FALSE(popup->isVisible());
}

// -- Standalone host notifier -------------------------------------------------------------------

class HostMessages : public IStandaloneHostListener
{
public:
    struct Message
    {
        std::int32_t mNumber;
        bool mHasPayload;
        std::string mBytes;
    };
    void OnStandaloneHostMessage(std::int32_t inMessage, const void* inPayload) override
    {
        std::string bytes;
        if (inMessage == StandaloneHostNotifier::kInt && inPayload != nullptr)
        {
            std::int32_t value = 0;
            std::memcpy(&value, inPayload, sizeof value);
            bytes = std::to_string(value);
        }
        else if ((inMessage == StandaloneHostNotifier::kRecords) && inPayload != nullptr)
        {
            const auto* list = static_cast<const StandaloneHostList*>(inPayload);
            const auto* records = static_cast<const StandaloneHostNotifier::Record*>(list->mFirst);
            for (std::int64_t i = 0; i < list->mCount; ++i)
                bytes += records[i].data();
        }
        else if (inPayload != nullptr &&
                 (inMessage == StandaloneHostNotifier::kText1 || inMessage == StandaloneHostNotifier::kText5))
            bytes = static_cast<const char*>(inPayload);
        mMessages.push_back({inMessage, inPayload != nullptr, bytes});
    }
    std::vector<Message> mMessages;
};

TEST(StandaloneHostNotifierTest, WhatWaitsForTheHostIsTheLastOfEachKindAndOnlyWhatIsKept)
{
    StandaloneHostNotifier notifier;
    notifier.PostInt(7);
    notifier.PostInt(42);
    notifier.PostText1("lost: only the empty text waits");
    notifier.PostText5("kept");
    notifier.PostTimePair(1, 2);
    notifier.PostPointer(&notifier);
    StandaloneHostNotifier::Record first{};
    StandaloneHostNotifier::Record second{};
    std::strcpy(first.data(), "first");
    std::strcpy(second.data(), "second");
    notifier.PostRecords({first});
    notifier.PostRecords({second});

    HostMessages host;
    notifier.AttachStandaloneHost(&host);
    ASSERT_EQ(host.mMessages.size(), 3u);
    EXPECT_EQ(host.mMessages[0].mNumber, StandaloneHostNotifier::kText5);
    EXPECT_EQ(host.mMessages[0].mBytes, "kept");
    EXPECT_EQ(host.mMessages[1].mNumber, StandaloneHostNotifier::kInt);
    EXPECT_EQ(host.mMessages[1].mBytes, "42");
    EXPECT_EQ(host.mMessages[2].mNumber, StandaloneHostNotifier::kRecords);
    EXPECT_EQ(host.mMessages[2].mBytes, "second");

    // Attached: everything passes at once, nothing waits for a second attach.
    notifier.PostText1("");
    notifier.PostTimePair(3, 4);
    EXPECT_EQ(host.mMessages.size(), 5u);
    EXPECT_FALSE(host.mMessages[3].mHasPayload);
    HostMessages again;
    notifier.DetachStandaloneHost();
    notifier.PostText1("");
    notifier.AttachStandaloneHost(&again);
    ASSERT_EQ(again.mMessages.size(), 1u);
    EXPECT_EQ(again.mMessages[0].mNumber, StandaloneHostNotifier::kText1);
    EXPECT_FALSE(again.mMessages[0].mHasPayload);
}

TEST(StandaloneHostNotifierTest, AStandaloneHostAttachingEnablesTheAudioSettings)
{
    juce::ScopedJuceInitialiser_GUI juce;
    JucedViewComp root;
    root.setSize(320, 200);
    int enabled = -1;
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
    ASSERT_TRUE(root.GetSignal("SetAudioSettingsEnabled", entry));
    boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)>*>(entry.mValue)->connect([&](int inOn) {
        enabled = inOn;
    });
    IPtr<JucedBaseView> view = owned(new JucedBaseView(nullptr, ViewRect(0, 0, 320, 200), nullptr, &root, false));
    root.SetBaseView(view.get());
    // The root's slot reaches the host through the view that shows it.
    ASSERT_TRUE(root.GetSlot("OpenAudioSettings", entry));
    boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SlotFunction<void()>&>(entry.mValue)();
    HostMessages host;
    view->AttachStandaloneHost(&host);
    EXPECT_TRUE(view->IsAudioSettingsEnabled());
    EXPECT_EQ(enabled, 1);
    ASSERT_EQ(host.mMessages.size(), 1u);
    EXPECT_EQ(host.mMessages[0].mNumber, StandaloneHostNotifier::kOpenAudioSettings);
    root.SetBaseView(nullptr);
    view->removeChildComponent(&root);
}

// -- Computer keyboard -----------------------------------------------------------------------------

TEST(ComputerKeyboardTest, NoteKeysPlayInTheOctaveAndHeldKeysPlayOnce)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::pair<int, bool>> notes;
    ComputerKeyboard keyboard(true, [&](int inNote, bool inOn) { notes.emplace_back(inNote, inOn); });
    std::set<int> down;
    keyboard.SetKeyDownTest([&](int inKeyCode) { return down.count(inKeyCode) != 0; });
    const juce::ModifierKeys none;
    // The keys' places on a US QWERTY layout, for the cases without a display.
    const std::pair<int, int> places[] = {{'a', 30}, {'L', 38}, {'z', 44}, {'X', 45}, {'w', 17},  {'1', 2},
                                          {'!', 2},  {' ', 57}, {'/', 53}, {'`', 41}, {0xE9, -1}, {0, -1}};
    for (const auto& [key, scanCode] : places)
        EXPECT_EQ(UsQwertyScanCode(key), scanCode) << key;
    const int a = UsQwertyScanCode('a');
    const int l = UsQwertyScanCode('L');

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(keyboard.HandleKey(44, 'z', none));
    // At the lowest octave the key falls through to the other rules.
    EXPECT_FALSE(keyboard.HandleKey(44, 'z', none));
    EXPECT_EQ(keyboard.GetOctave(), -3);
    down = {'a'};
    EXPECT_TRUE(keyboard.HandleKey(a, 'a', none));
    EXPECT_TRUE(keyboard.HandleKey(a, 'a', none));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], std::make_pair(12, true));
    // Shift held: the release waits for a key-up without modifiers.
    down.clear();
    keyboard.ReleaseUpKeys(juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(notes.size(), 1u);
    keyboard.ReleaseUpKeys(none);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], std::make_pair(12, false));

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(keyboard.HandleKey(45, 'x', none));
    EXPECT_FALSE(keyboard.HandleKey(45, 'x', none));
    down = {'l'};
    EXPECT_TRUE(keyboard.HandleKey(l, 'l', none));
    EXPECT_EQ(notes.back(), std::make_pair(86, true));
    // A note still held is released before the octave moves.
    EXPECT_TRUE(keyboard.HandleKey(44, 'z', none));
    EXPECT_EQ(notes.back(), std::make_pair(86, false));
    EXPECT_FALSE(keyboard.HandleKey(a, 'a', juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)));

    std::vector<std::pair<int, bool>> silent;
    ComputerKeyboard plainHost(false, [&](int inNote, bool inOn) { silent.emplace_back(inNote, inOn); });
    EXPECT_FALSE(plainHost.HandleKey(a, 'a', none));
    EXPECT_FALSE(plainHost.HandleKey(44, 'z', none));
    EXPECT_TRUE(silent.empty());
}

// -- Resources version, MIDI channel, parameter names ------------------------------------------

TEST(ResourcesVersionTest, OnlyTheExactInstrumentVersionPasses)
{
    EXPECT_EQ(BaseController::GetInstrumentVersion(), "1.13.4.6366");
    for (const char* version : {"1.13.4.6367", "1.13.4.63661", "1.13.4", ""})
        EXPECT_EQ(BaseController::MakeResourcesVersionMessage(version).rfind(
                      std::string("The instrument version (1.13.4.6366) does not match its resources version (") +
                          version + ").\n\nTo resolve this issue:\n",
                      0),
                  0u)
            << version;
    EXPECT_EQ(BaseController::MakeResourcesVersionMessage("1.13.4.6366"), "");
}

TEST(ParamNamesExportTest, NamesAreEscapedInTheirAttributes)
{
    InstrumentParamDesc descriptors;
    ParamDescriptor vst;
    vst.mName = "Drive & \"Tone\"";
    vst.mDisplayName = "<Drive>";
    descriptors.AddVstDescriptor(vst);
    ParamDescriptor internal;
    internal.mName = "Hidden";
    internal.mDisplayName = "Hidden";
    descriptors.AddInternalDescriptor(internal);
    std::ostringstream out;
    BaseController::WriteParamNames(out, &descriptors);
    EXPECT_EQ(out.str(), "<rootnode>\n<vst>\n"
                         "<param name=\"Drive &amp; &quot;Tone&quot;\" display_name=\"&lt;Drive&gt;\"/>\n"
                         "</vst>\n<internal>\n"
                         "<param name=\"Hidden\" display_name=\"Hidden\"/>\n"
                         "</internal>\n</rootnode>\n\n");
}

TEST_F(EditorTest, AResourcesVersionMismatchIsLoggedAndShownInTheEditor)
{
    // Another release, and a description that declares none.
    for (const std::string version : {"1.13.4.6367", ""})
    {
        Lines lines;
        mController->SetResourcesVersion(version);
        mController->ReleaseGui();
        IPtr<IPlugView> view = Open();
        ASSERT_TRUE(view);
        const std::string text = "does not match its resources version (" + version + ")";
        EXPECT_EQ(lines.Count("The instrument version (1.13.4.6366) " + text + "."), 1) << version;
        auto* popup = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
            mController->GetUIBuilder()->FindComponent("MessagePopup"));
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible()) << version;
        EXPECT_NE(popup->GetMessageText().find(text), std::string::npos) << version;
    }
}

// A controller whose instrument has no GUI file of its own builds the one
// named after the plug-in's module (here the test program), and says which
// name it looked for when there is none.
TEST_F(EditorTest, WithoutAnInstrumentGuiFileTheModulesOneIsBuilt)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(controllertest::IsolatedHome()) / "module-gui";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string name = BaseController::GetModuleName() + "_gui.xml";
    EXPECT_EQ(name, "controller_tests_gui.xml") << "no folder, extension or prefix";
    Lines lines;
    mController->UseGuiFile("");
    EXPECT_FALSE(mController->LoadGui());
    EXPECT_EQ(lines.Count("[XML] File not found " + name), 1);

    std::ofstream(folder / name) << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><resolutions><resolution name="100%" path="100%" w="640" h="480"/></resolutions>
<components x="0" y="0"><smartcomponent title="Module Panel" x="0" y="0" w="640" h="480"/></components></rootnode>
)";
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(folder.string() + "/");
    EXPECT_TRUE(mController->LoadGui());
    EXPECT_TRUE(mController->IsGuiLoaded());
    EXPECT_NE(mController->GetUIBuilder()->FindComponent("Module Panel"), nullptr);
    EXPECT_EQ(lines.Count("[XML] File not found " + name), 1);
    fs::remove_all(folder);
}

// Every page the GUI file hides at start is built with the file: an error
// that only building such a page finds (a height that comes out null from
// its parent's) fails the open instead of letting it report success.
TEST_F(EditorTest, AHiddenPageThatCannotBeBuiltFailsTheOpen)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(mController->LoadGui());
    EXPECT_EQ(mController->GetUIBuilder()->GetDeferredPageCount(), 0u) << "the shipped file's hidden pages";

    const fs::path folder = fs::path(controllertest::IsolatedHome()) / "broken-page-gui";
    fs::remove_all(folder);
    fs::create_directories(folder);
    UseShippedGuiWith(folder, R"(<smartcomponent title="Broken Page" x="0" y="0" w="100" h="50" hide="1">
        <smartcomponent title="Fine" x="0" y="0" w="5" h="5"/>
        <smartcomponent title="Bad" x="0" y="0" w="5" h="PH-50"/></smartcomponent>)");
    if (HasFatalFailure())
        return;
    Lines lines;
    EXPECT_FALSE(mController->LoadGui());
    EXPECT_FALSE(mController->IsGuiLoaded());
    const std::string error = mController->GetUIBuilder()->GetLastError();
    EXPECT_NE(error.find("Height is negative or null for component Bad"), std::string::npos) << error;
    EXPECT_EQ(lines.Count("Could not build the GUI file " + (folder / "KYV V_gui.xml").string()), 1);
    fs::remove_all(folder);
}

TEST_F(EditorTest, TheShippedResourcesMatchTheInstrumentAndOpenWithoutWarning)
{
    Lines lines;
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(mController->GetSlotInstrumentId(0));
    ASSERT_NE(descriptors, nullptr);
    // The check runs for the bundle: the description declares a version, and it is this build's.
    EXPECT_EQ(descriptors->mResourcesVersion, BaseController::GetInstrumentVersion());
    EXPECT_EQ(lines.Count("does not match its resources version"), 0);
    auto* popup = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
        mController->GetUIBuilder()->FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
}

// The editor's shared message popup, as the shipped GUI lays it out: an error
// shown through the popup helper comes up with its title, its message and one
// "Ok", each drawn where its part lies, and a click on that "Ok" closes it.
TEST_F(EditorTest, TheMessagePopupShowsItsTitleMessageAndAnOkThatClosesIt)
{
    using Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent;
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    Vorlake::JuceVorlakeLib::PopupsHelper helper;
    helper.Init(*mController->GetUIBuilder());
    Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup* popup = helper.GetMessagePopup();
    ASSERT_NE(popup, nullptr);
    helper.ShowTextInPopup("Error", "The bank file could not be read.");
    testsupport::PumpUntil([popup] { return popup->isVisible(); });
    ASSERT_TRUE(popup->isVisible());
    const juce::Image picture = actiontest::SnapshotToPng(*popup, popup->getLocalBounds(), "editor_message_popup.png");

    SmartComponent* title = popup->GetTitlePart();
    SmartComponent* message = popup->GetMessagePart();
    SmartComponent* ok = popup->GetButtonSlot(0).mButton;
    ASSERT_NE(title, nullptr) << "the shipped popup declares its title";
    ASSERT_NE(message, nullptr) << "the shipped popup declares its message";
    ASSERT_NE(ok, nullptr) << "the shipped popup declares its buttons";
    EXPECT_EQ(title->GetText(), "Error");
    EXPECT_EQ(message->GetText(), "The bank file could not be read.");
    EXPECT_EQ(ok->GetText(), "Ok");
    EXPECT_TRUE(title->isVisible() && message->isVisible() && ok->isVisible());
    for (int i = 1; i < Vorlake::JuceVorlakeLib::IMessagePopup::kButtonCount; ++i)
    {
        if (const SmartComponent* other = popup->GetButtonSlot(i).mButton)
        {
            EXPECT_FALSE(other->isVisible()) << "button " << i + 1;
        }
    }
    // Text ink in each part's place: pixels far from the colour at the part's
    // top left corner, which lies beside its text.
    const auto ink = [&](const SmartComponent& inPart) {
        const juce::Rectangle<int> area = popup->getLocalArea(&inPart, inPart.getLocalBounds());
        const juce::Colour ground = picture.getPixelAt(area.getX(), area.getY());
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const juce::Colour c = picture.getPixelAt(x, y);
                count += std::abs(c.getRed() - ground.getRed()) + std::abs(c.getGreen() - ground.getGreen()) +
                             std::abs(c.getBlue() - ground.getBlue()) >
                         150;
            }
        return count;
    };
    EXPECT_GT(ink(*title), 20) << "the title is drawn";
    EXPECT_GT(ink(*message), 40) << "the message is drawn";
    EXPECT_GT(ink(*ok), 10) << "the Ok label is drawn";

    const juce::Point<float> centre = ok->getLocalBounds().getCentre().toFloat();
    ok->mouseDown(MouseEventOn(*ok, centre));
    ok->mouseUp(MouseEventOn(*ok, centre));
    testsupport::PumpUntil([popup] { return !popup->isVisible(); });
    EXPECT_FALSE(popup->isVisible()) << "Ok closes the popup";
}

// An import that leaves presets out, from an archive of a very long name
// whose preset has a 300-byte name: the shipped popup shows what went wrong
// whole, inside its message (the long words shortened in their middle), so
// the reasons after the names stay in view.
TEST_F(EditorTest, TheImportErrorShowsItsReasonsWhateverTheLengthOfTheNames)
{
    namespace fs = std::filesystem;
    using Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent;
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* toolbar = dynamic_cast<Vorlake::JuceVorlakeLib::BrowserToolbarPreset*>(
        mController->GetUIBuilder()->FindComponent("ToolbarPreset"));
    ASSERT_NE(toolbar, nullptr);
    const fs::path folder = fs::path(controllertest::IsolatedHome()) / "long-import";
    fs::create_directories(folder);
    Vorlake::JuceVorlakeLib::PresetData preset(
        Vorlake::JuceVorlakeLib::PresetDataId("Evil", std::string(300, 'n'), "Keys", "Me"));
    preset.mId.mInstrumentId = 25;
    std::ostringstream bytes(std::ios::binary);
    Vorlake::JuceVorlakeLib::WritePresetDataToStream(bytes, preset);
    Vorlake::JuceVorlakeLib::WriteFilesToImportToStream(
        bytes, {Vorlake::JuceVorlakeLib::FileToImport{"notes.txt", "not a sample"}});
    Vorlake::zip::ZipFile archive;
    ASSERT_TRUE(archive.AddFile("KYV V/User/Evil/Long", bytes.str()));
    const fs::path path = folder / (std::string(240, 'b') + ".zip");
    archive.WriteArchive(path);

    EXPECT_FALSE(toolbar->Import(path.string()));
    const auto shownPopup = [this] {
        auto* shown = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
            mController->GetUIBuilder()->FindComponent("MessagePopup"));
        return shown != nullptr && shown->isVisible();
    };
    testsupport::PumpUntil(shownPopup);
    auto* popup = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
        mController->GetUIBuilder()->FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    SmartComponent* message = popup->GetMessagePart();
    ASSERT_NE(message, nullptr);
    actiontest::SnapshotToPng(*popup, popup->getLocalBounds(), "editor_import_error_long_names.png");
    // The whole message as the popup keeps it names both in full.
    EXPECT_NE(popup->GetMessageText().find(path.string()), std::string::npos);
    EXPECT_NE(popup->GetMessageText().find(std::string(300, 'n')), std::string::npos);

    // What is drawn: every glyph inside the message's box, none dropped (no
    // ellipsis at the end), and the reasons among them.
    const std::string shown = message->GetText();
    juce::GlyphArrangement glyphs;
    message->GetTextDrawable().LayoutText(glyphs, shown, true);
    const juce::Rectangle<float> box = message->GetTextDrawable().GetDrawBounds();
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const juce::PositionedGlyph& glyph = glyphs.getGlyph(i);
        if (glyph.isWhitespace())
            continue;
        drawn += juce::String::charToString(glyph.getCharacter());
        const juce::Rectangle<float> bounds = glyph.getBounds();
        EXPECT_TRUE(box.expanded(0.5f).contains(bounds))
            << "glyph " << i << " at " << bounds.toString() << " outside " << box.toString();
    }
    juce::String expected = juce::String::fromUTF8(shown.c_str()).removeCharacters(" \n\t");
    EXPECT_EQ(drawn, expected) << shown;
    for (const char* reason : {"This preset name", "(no sample of the preset names it): notes.txt"})
        EXPECT_NE(shown.find(reason), std::string::npos) << reason << " in:\n" << shown;
    fs::remove_all(folder);
}

TEST_F(EditorTest, TheMidiChannelAsksForOneRestartPerRealChange)
{
    const auto channel = mController->GetReservedInternalParamId(kReservedInternalMidiChannel, 0);
    ASSERT_TRUE(channel);
    Record();
    for (float value : {0.5f, 0.5f, 0.0f})
        mController->SetParamValue(2, *channel, ParamValue(value));
    EXPECT_EQ(Calls("restartComponent 0x20"), 2);
}

TEST_F(EditorTest, ExportingNamesOfASlotBeyondTheThirdWritesNothing)
{
    const std::string path = controllertest::IsolatedHome() + "/names.xml";
    EXPECT_FALSE(mController->ExportParamNames(path, 3));
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        // A folder where the file goes: nothing is written, and no message.
        const std::string blocked = controllertest::IsolatedHome() + "/blocked.xml";
        std::filesystem::create_directories(blocked + "/kept");
        controllertest::LogCapture log;
        EXPECT_FALSE(mController->ExportParamNames(blocked, 0));
        EXPECT_TRUE(std::filesystem::is_directory(blocked + "/kept"));
        EXPECT_FALSE(log.Contains("Could not write file")) << log.Dump();
    }
    ASSERT_TRUE(mController->ExportParamNames(path, 0));
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<param name=\"MasterVol\" display_name=\"Master Volume\"/>"), std::string::npos);
    // The description's MIDI controller helpers are no names to bind.
    Vst::ParamID helper = 0;
    ASSERT_EQ(mController->getMidiControllerAssignment(0, 0, 7, helper), kResultTrue);
    EXPECT_EQ(text.find("MIDI CC helper"), std::string::npos);
}

// -- Builder parameter names ---------------------------------------------------------------------

TEST_F(EditorTest, StrictBuildersNameTheComponentOfAnUnknownParameter)
{
    IPtr<IPlugView> view = Open();
    JucedUIBuilder& builder = *mController->GetUIBuilder();
    bool internal = false;
    EXPECT_NE(builder.GetParameterIdFromName("Knob", "MasterVol", internal), ~0u);
    EXPECT_FALSE(internal);
    internal = true;
    try
    {
        builder.GetParameterIdFromName("Knob", "Foo", internal);
        ADD_FAILURE() << "no exception";
    }
    catch (const Vorlake::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("Internal Parameter (name:Foo,idx:-1) not defined for component Knob"),
                  std::string::npos)
            << error.what();
    }
    internal = false;
    EXPECT_THROW(builder.GetParameterIdFromName("Knob", "Foo", internal), Vorlake::CException);

    JucedViewComp root;
    JucedUIBuilder lenient(*mController, &root, 0);
    internal = true;
    EXPECT_EQ(lenient.GetParameterIdFromName("Knob", "Foo", internal), ~0u);
    EXPECT_TRUE(internal);
    // Ids found for another slot carry the slot.
    const auto [id, found] = FindSlotParamIdByName(mController->GetSlotInstrumentId(0), 1, "MasterVol");
    ASSERT_TRUE(found);
    EXPECT_EQ(id, 1000000 + FindSlotParamIdByName(mController->GetSlotInstrumentId(0), 0, "MasterVol").first);
}

// -- Key rules -----------------------------------------------------------------------------------

TEST_F(EditorTest, KeyRulesOutsideTheStandaloneHostLeaveNotesAndAnEmptyHistoryToTheHost)
{
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    const juce::ModifierKeys none;
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const Vst::ParamID volume = Id("Master Volume");
    ASSERT_EQ(mController->setParamNormalized(volume, 0.2), kResultOk);
    Record();
    // A host change is no edit of the history: Ctrl+Z has nothing to undo here
    // and goes on to the host.
    EXPECT_FALSE(view->HandleKey(juce::KeyPress('z', ctrl, 0), -1, ctrl));
    EXPECT_FALSE(view->HandleKey(juce::KeyPress('a', none, 'a'), 30, none));
    EXPECT_FALSE(view->HandleKey(juce::KeyPress('z', none, 'z'), 44, none));
    EXPECT_TRUE(mCalls.empty());
    // Ctrl+"=" zooms only with Shift; a GUI with one resolution stays as it is.
    EXPECT_FALSE(view->HandleKey(juce::KeyPress('=', ctrl, '='), -1, ctrl));
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(view->HandleKey(juce::KeyPress('=', ctrlShift, '='), -1, ctrlShift));
}

// In a plug-in host the undo keys are the host's even while the editor's
// history has something to undo or redo: neither the window's keys nor the
// ones the host forwards touch the typed value.
TEST_F(EditorTest, InAPluginHostTheUndoKeysStayTheHostsWhateverTheHistoryHolds)
{
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    const Vst::ParamID feedback = Id("Global Feedback");
    const double before = mController->getParamNormalized(feedback);
    ASSERT_TRUE(TypeInto(mController->GetUIBuilder(), "Feedback Value", "3.5"));
    ASSERT_NEAR(mController->getParamNormalized(feedback), 0.5, 1e-6);
    UndoSystem& history = mController->GetUndoSystem();
    ASSERT_TRUE(history.CanUndo());

    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('z', ctrl, 0)));
    EXPECT_EQ(view->onKeyDown('z', 0, kHostCtrl), kResultFalse);
    EXPECT_NEAR(mController->getParamNormalized(feedback), 0.5, 1e-6);
    EXPECT_TRUE(history.CanUndo());

    history.Undo();
    ASSERT_NEAR(mController->getParamNormalized(feedback), before, 1e-6);
    ASSERT_TRUE(history.CanRedo());
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('y', ctrl, 0)));
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('Z', ctrlShift, 0)));
    EXPECT_EQ(view->onKeyDown('y', 0, kHostCtrl), kResultFalse);
    EXPECT_EQ(view->onKeyDown('z', 0, kHostCtrl | kHostShift), kResultFalse);
    EXPECT_NEAR(mController->getParamNormalized(feedback), before, 1e-6);
    EXPECT_TRUE(history.CanRedo());
    EXPECT_EQ(view->GetLastNotification(), "") << "nothing was undone or redone";
}

TEST_F(EditorTest, AuthoringKeysActOnlyInDebugMode)
{
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::KeyPress reload('R', shift, 'R');
    const juce::KeyPress debugTool('D', shift, 'D');
    const std::filesystem::path marker =
        std::filesystem::path(Vorlake::Resources::GetInstance()->GetProgramDataFolder()) / "Vorlake" / "debugmode.txt";
    std::filesystem::remove(marker);
    EXPECT_FALSE(JucedUIBuilder::ReadModeFile("debug"));
    EXPECT_FALSE(view->HandleKey(reload, -1, shift));
    EXPECT_FALSE(view->HandleKey(debugTool, -1, shift));

    std::filesystem::create_directories(marker.parent_path());
    std::ofstream(marker) << "1";
    EXPECT_TRUE(JucedUIBuilder::ReadModeFile("debug"));
    EXPECT_FALSE(JucedUIBuilder::ReadModeFile("nks2"));
    EXPECT_TRUE(view->HandleKey(debugTool, -1, shift));
    ASSERT_NE(mController->GetUIBuilder(), nullptr);
    EXPECT_NE(mController->GetUIBuilder()->GetDebugToolWindow(), nullptr);
    // Alt held with Shift is still the key: the window closes, then opens.
    const juce::ModifierKeys altShift(juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    const juce::KeyPress altDebugTool('D', altShift, 'D');
    EXPECT_TRUE(view->HandleKey(altDebugTool, -1, altShift));
    EXPECT_EQ(mController->GetUIBuilder()->GetDebugToolWindow(), nullptr);
    EXPECT_TRUE(view->HandleKey(altDebugTool, -1, altShift));
    EXPECT_NE(mController->GetUIBuilder()->GetDebugToolWindow(), nullptr);
    // Shift+R reloads: the GUI is built again once the rebuild delay is over.
    EXPECT_TRUE(view->HandleKey(reload, -1, shift));
    const int loads = mController->GetGuiLoadCount();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end && mController->GetGuiLoadCount() == loads)
    {
        JuceMessagePump::DispatchPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::filesystem::remove(marker);
    EXPECT_EQ(mController->GetGuiLoadCount(), loads + 1);
}

TEST_F(EditorTest, DebugToolKeysOpenTheWindowsAndDetachTheTool)
{
    mController->UseBundleGui();
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    JucedUIBuilder* builder = mController->GetUIBuilder();
    ASSERT_NE(builder, nullptr);
    // The preset manager hands out the open editor's builder.
    EXPECT_EQ(mController->GetPresetManager()->GetUIBuilder(), builder);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    const std::filesystem::path marker =
        std::filesystem::path(Vorlake::Resources::GetInstance()->GetProgramDataFolder()) / "Vorlake" / "debugmode.txt";
    std::filesystem::create_directories(marker.parent_path());
    std::ofstream(marker) << "1";
    // The controller is linked into this program: the instrument GUI file is
    // named after the bundle's module, not after the program.
    Vorlake::JuceVorlakeLib::Debug::SetWidgetEditorModuleName("KYV V");

    // Ctrl+Shift+D opens both windows.
    EXPECT_TRUE(view->HandleKey(juce::KeyPress('d', ctrlShift, 0), -1, ctrlShift));
    auto* window = dynamic_cast<Vorlake::JuceVorlakeLib::Debug::DebugWindow*>(builder->GetDebugToolWindow());
    ASSERT_NE(window, nullptr);
    Vorlake::JuceVorlakeLib::Debug::DebugController& tool = window->GetController();
    ASSERT_NE(tool.GetWidgetEditorWindow(), nullptr);
    EXPECT_TRUE(tool.GetWidgetEditorWindow()->IsBuilt()) << tool.GetWidgetEditorWindow()->GetBuildError();

    // Alt+click on a knob selects it and loads its definition.
    auto* knob = builder->FindComponent("Header MasterVol Knob");
    ASSERT_NE(knob, nullptr);
    const juce::MouseEvent altClick(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                                    juce::ModifierKeys::altModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, knob, knob,
                                    juce::Time::getCurrentTime(), {5.0f, 5.0f}, juce::Time::getCurrentTime(), 1, false);
    tool.onSmartComponentClicked(knob, altClick);
    EXPECT_EQ(tool.GetSelection(), knob);
    auto* panel = tool.GetWidgetEditorWindow()->GetEditor()->GetAdvancedPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->GetComponentText().find("Header MasterVol Knob"), std::string::npos);
    // The preview is built by the plug-in's own builder, bound to its parameters.
    EXPECT_NE(panel->GetPreviewer().GetBuilder(), nullptr) << panel->GetPreviewer().GetMessage();
    EXPECT_NE(dynamic_cast<JucedUIBuilder*>(panel->GetPreviewer().GetBuilder()), nullptr);

    // With the window open Ctrl+Shift+D closes it.
    EXPECT_TRUE(view->HandleKey(juce::KeyPress('d', ctrlShift, 0), -1, ctrlShift));
    EXPECT_EQ(builder->GetDebugToolWindow(), nullptr);

    // Shift+D twice: open, then closed and detached from every component.
    const juce::KeyPress debugTool('D', shift, 'D');
    EXPECT_TRUE(view->HandleKey(debugTool, -1, shift));
    ASSERT_NE(builder->GetDebugToolWindow(), nullptr);
    EXPECT_TRUE(view->HandleKey(debugTool, -1, shift));
    EXPECT_EQ(builder->GetDebugToolWindow(), nullptr);
    for (const auto* listener : knob->GetListeners())
        EXPECT_NE(listener->GetListenerName(), "Debug Tool Listener");
    std::filesystem::remove(marker);
    EXPECT_FALSE(view->HandleKey(debugTool, -1, shift)) << "without the marker the key passes on";
    Vorlake::JuceVorlakeLib::Debug::SetWidgetEditorModuleName({});
}

TEST_F(EditorTest, BrowserShortcutsWithoutABrowserAreLoggedAndNeverReachTheHost)
{
    Lines lines;
    IPtr<IPlugView> opened = Open();
    JucedViewComp root;
    root.setSize(100, 100);
    IPtr<JucedBaseView> view =
        owned(new JucedBaseView(nullptr, ViewRect(0, 0, 100, 100), mController->GetUIBuilder(), &root, true));
    const juce::ModifierKeys ctrlAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    for (const juce::KeyPress& key :
         {juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'), juce::KeyPress('l', ctrlAlt, 0),
          juce::KeyPress('3', ctrlAlt, 0), juce::KeyPress(juce::KeyPress::numberPad9, ctrlAlt, 0),
          juce::KeyPress('s', ctrlAlt, 0)})
        EXPECT_TRUE(view->HandleKey(key, -1, juce::ModifierKeys())) << key.getTextDescription();
    EXPECT_EQ(lines.Count("The preset Browser Controller hasn't been created yet"), 5);
}

class StandaloneEditorTest : public EditorTest
{
protected:
    StandaloneEditorTest() { mHostName = "Standalone Vorlake"; }
};

// The preset toolbar's menu offers what the host it runs in can do: the
// stand-alone host opens with its own preset, a plug-in host's project with
// the opening preset the user chose.
int OpeningPresetItems(BaseController& ioController)
{
    using Vorlake::JuceVorlakeLib::BrowserToolbarPreset;
    BrowserToolbarPreset* toolbar = nullptr;
    for (const auto& [name, component] : ioController.GetUIBuilder()->GetShared().mComponents)
        if (auto* found = dynamic_cast<BrowserToolbarPreset*>(component); found != nullptr)
            toolbar = found;
    if (toolbar == nullptr)
        return -1;
    BrowserToolbarPreset::ToolbarMenu menu;
    toolbar->AddOpeningPresetItem(menu);
    return menu.GetMenu().getNumItems();
}

TEST_F(EditorTest, ThePresetMenuOfAPluginHostOffersTheOpeningPreset)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    EXPECT_FALSE(mController->GetUIBuilder()->GetShared().mStandalone);
    EXPECT_EQ(OpeningPresetItems(*mController), 1);
}

// Note keys the host kept for itself play through onKeyDown. Their key-ups
// come through onKeyUp, never through the editor's window: each ends its own
// note, even while the toolkit, which never saw the key, reports it down. The
// guard reads the modifiers held on the keyboard, not those of the host's
// event.
TEST_F(StandaloneEditorTest, NotesTheHostPassesOnEndOnTheHostsKeyUp)
{
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetComputerKeyboard().IsEnabled());
    view->GetComputerKeyboard().SetKeyDownTest([](int) { return true; });
    const std::optional<std::uint32_t> first = mController->GetReservedGlobalParamId(0, 0);
    ASSERT_TRUE(first.has_value());
    const auto level = [&](int inNote) {
        BaseParameter* param = mController->FindParamInSlot(*first + static_cast<std::uint32_t>(inNote));
        return param != nullptr ? param->GetValue()->GetFloat() : -1.0f;
    };
    EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultTrue);
    EXPECT_EQ(view->onKeyDown('s', 0, 0), kResultTrue);
    EXPECT_EQ(view->onKeyDown('g', 0, kHostShift), kResultTrue);
    EXPECT_FLOAT_EQ(level(48), ComputerKeyboard::kNoteOnValue);
    EXPECT_FLOAT_EQ(level(50), ComputerKeyboard::kNoteOnValue);
    EXPECT_FLOAT_EQ(level(55), ComputerKeyboard::kNoteOnValue);
    view->onKeyUp('a', 0, 0);
    EXPECT_FLOAT_EQ(level(48), 0.0f);
    EXPECT_FLOAT_EQ(level(50), ComputerKeyboard::kNoteOnValue);
    view->onKeyUp('s', 0, 0);
    view->onKeyUp('g', 0, kHostShift);
    EXPECT_FLOAT_EQ(level(50), 0.0f);
    EXPECT_FLOAT_EQ(level(55), 0.0f);
}

// The plug-in view's keys in the stand-alone host, where Ctrl+Z undoes and
// the plain keys play the computer keyboard.
class JucedBaseViewKeysTest : public StandaloneEditorTest
{
};

// A key the editor's window took that the host passes on as well acts once.
// The mark that says so is for that keystroke alone, its key and its
// modifiers, and only until the key comes up or the window loses the focus:
// a later keystroke the host passes on reaches the rules.
TEST_F(JucedBaseViewKeysTest, AKeyTheWindowTookActsOnceAndALaterKeystrokeReachesTheRules)
{
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetComputerKeyboard().IsEnabled());
    // Ctrl+Z has an edit to undo.
    ASSERT_TRUE(TypeInto(mController->GetUIBuilder(), "Feedback Value", "3.5"));
    ASSERT_TRUE(mController->GetUndoSystem().CanUndo());
    int escapes = 0;
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
    ASSERT_TRUE(mController->GetViewComp()->GetSignal("KeyPressedEchap", entry));
    boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void()>*>(entry.mValue)->connect([&escapes] {
        ++escapes;
    });
    const std::function<int()> escapesSeen = [&escapes] { return escapes; };
    const std::function<int()> octavesDown = [view] { return -view->GetComputerKeyboard().GetOctave(); };
    const std::function<void(JucedBaseView&)> nothing = [](JucedBaseView&) {};
    constexpr int16 kEscape = 6;
    const juce::KeyPress escape(juce::KeyPress::escapeKey, {}, 0);
    struct Case
    {
        const char* mName;
        juce::KeyPress mTaken;
        std::function<void(JucedBaseView&)> mBetween;
        char16 mChar;
        int16 mVirtual;
        int16 mModifiers;
        std::function<int()> mActed;
        int mExpected;
    };
    const Case cases[] = {
        {"Ctrl+Z taken, then a plain z passed on", juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0), nothing,
         'z', 0, 0, octavesDown, 1},
        {"Escape taken, then passed on before it comes up", escape, nothing, 0, kEscape, 0, escapesSeen, 0},
        {"Escape taken and up, then passed on", escape, [](JucedBaseView& ioView) { ioView.keyStateChanged(false); }, 0,
         kEscape, 0, escapesSeen, 1},
        {"Escape taken, the focus lost, then passed on", escape,
         [](JucedBaseView& ioView) { ioView.focusLost(juce::Component::focusChangedDirectly); }, 0, kEscape, 0,
         escapesSeen, 1},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(view->keyPressed(c.mTaken)) << c.mName;
        c.mBetween(*view);
        const int before = c.mActed();
        EXPECT_EQ(view->onKeyDown(c.mChar, c.mVirtual, c.mModifiers), kResultTrue) << c.mName;
        EXPECT_EQ(c.mActed() - before, c.mExpected) << c.mName;
        // The next case starts with no key taken.
        view->keyStateChanged(false);
    }
}

TEST_F(StandaloneEditorTest, ThePresetMenuOfTheStandaloneHostHasNoOpeningPreset)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(mController->GetUIBuilder()->GetShared().mStandalone);
    EXPECT_EQ(OpeningPresetItems(*mController), 0);
}

TEST_F(StandaloneEditorTest, CtrlZUndoesAWidgetEditAndShowsWhatWasUndone)
{
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    auto* button = dynamic_cast<IViewControlled*>(mController->GetUIBuilder()->FindComponent("Seq Sync Button"));
    ASSERT_NE(button, nullptr);
    const Vst::ParamID sync = Id("Seq Sync");
    ASSERT_EQ(mController->getParamNormalized(sync), 0.0);
    // The default preset loaded at start clears the history, which takes
    // changes again after a quiet time.
    std::this_thread::sleep_for(std::chrono::nanoseconds(UndoSystem::kQuietTimeAfterClearNs) +
                                std::chrono::milliseconds(50));
    button->SetActiveParamsValue(1.0f, true);
    testsupport::PumpUntil([this] { return mController->GetUndoSystem().CanUndo(); });
    ASSERT_TRUE(mController->GetUndoSystem().CanUndo());
    const std::string description =
        mController->GetUndoSystem().GetEntryName(mController->GetUndoSystem().GetCurrentIndex());

    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE(view->HandleKey(juce::KeyPress('z', ctrl, 0), -1, ctrl));
    testsupport::PumpUntil(
        [&] { return view->GetLastNotification() == JucedBaseView::MakeUndoMessage(description, false); });
    EXPECT_EQ(view->GetLastNotification(), JucedBaseView::MakeUndoMessage(description, false));
    // The text shows over the editor and goes away by itself.
    EXPECT_TRUE(view->GetNotificationDisplay().isVisible());
    EXPECT_EQ(view->GetNotificationDisplay().GetText(), JucedBaseView::MakeUndoMessage(description, false));
    EXPECT_EQ(view->GetNotificationDisplay().getParentComponent(), view);
    EXPECT_EQ(mController->getParamNormalized(sync), 0.0);
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(view->HandleKey(juce::KeyPress('Z', ctrlShift, 0), -1, ctrlShift));
    testsupport::PumpUntil(
        [&] { return view->GetLastNotification() == JucedBaseView::MakeUndoMessage(description, true); });
    EXPECT_EQ(view->GetLastNotification(), JucedBaseView::MakeUndoMessage(description, true));
    EXPECT_EQ(mController->getParamNormalized(sync), 1.0);
    // Nothing left to redo: the key is the host's again.
    EXPECT_FALSE(view->HandleKey(juce::KeyPress('y', ctrl, 0), -1, ctrl));
    testsupport::PumpUntil([view] { return !view->GetNotificationDisplay().isVisible(); });
    EXPECT_FALSE(view->GetNotificationDisplay().isVisible());
}

TEST_F(EditorTest, WidgetsAskTheDescriptionBeforeAResetAndWaitWhileTheControllerIsBusy)
{
    IPtr<IPlugView> view = Open();
    auto* meter = dynamic_cast<IViewControlled*>(mController->GetUIBuilder()->FindComponent("CPU Meter"));
    ASSERT_NE(meter, nullptr);
    auto* binding = dynamic_cast<JucedGuiParamController*>(meter->GetEntries().front().mController.get());
    ASSERT_NE(binding, nullptr);
    // The description's "resetable" flag is the answer, whichever way it is set.
    auto& descriptor = const_cast<ParamDescriptor&>(mController->GetDescriptorOfId(binding->GetParamId()));
    const bool resetable = descriptor.mResetable;
    for (const bool flag : {false, true})
    {
        descriptor.mResetable = flag;
        EXPECT_EQ(binding->AcceptsReset(), flag);
    }
    descriptor.mResetable = resetable;

    EXPECT_FALSE(binding->IsBusy());
    mController->SetSlotsBusy(true);
    EXPECT_TRUE(binding->IsBusy());
    mController->SetSlotsBusy(false);
    EXPECT_FALSE(binding->IsBusy());
}

TEST_F(EditorTest, ActionsReadLoadingAndDescriptionFlagsThroughThePluginsBuilder)
{
    IPtr<IPlugView> view = Open();
    JucedUIBuilder& builder = *mController->GetUIBuilder();
    // The voice constraints and the mini preset manager query these by cast
    // from the library's builder and binding.
    Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& base = builder;
    const auto* loading = dynamic_cast<const Vorlake::JuceVorlakeLib::IPresetLoadingQuery*>(&base);
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->IsPresetLoading());
    mController->SetPresetLoading(true);
    EXPECT_TRUE(loading->IsPresetLoading());
    mController->SetPresetLoading(false);
    EXPECT_FALSE(loading->IsPresetLoading());
    // The plug-in has no samples manager: the build context offers no
    // samples folder.
    EXPECT_EQ(builder.GetShared().mSamplesManager, nullptr);

    auto* meter = dynamic_cast<IViewControlled*>(builder.FindComponent("CPU Meter"));
    ASSERT_NE(meter, nullptr);
    auto* binding = dynamic_cast<JucedGuiParamController*>(meter->GetEntries().front().mController.get());
    ASSERT_NE(binding, nullptr);
    auto* flags = dynamic_cast<Vorlake::JuceVorlakeLib::IParameterDescriptionFlags*>(
        static_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::IBoundParameterController*>(binding));
    ASSERT_NE(flags, nullptr);
    auto& descriptor = const_cast<ParamDescriptor&>(mController->GetDescriptorOfId(binding->GetParamId()));
    const std::uint32_t kept = descriptor.mFlags;
    const struct
    {
        std::uint32_t mFlags;
        bool mPath;
        bool mReset;
    } cases[] = {
        {kParamDefaultFlags, false, false},
        {kParamDefaultFlags | kParamAudioSamplePath, true, false},
        {kParamDefaultFlags | kParamResetOnLoad, false, true},
        {kParamAudioSamplePath | kParamResetOnLoad, true, true},
        // The neighbouring sample-object bit is no path.
        {kParamAudioSampleObject, false, false},
    };
    for (const auto& c : cases)
    {
        descriptor.mFlags = c.mFlags;
        EXPECT_EQ(flags->IsPathData(), c.mPath) << c.mFlags;
        EXPECT_EQ(flags->IsResetBeforeLoad(), c.mReset) << c.mFlags;
    }
    descriptor.mFlags = kept;
}

// -- Assignment records ------------------------------------------------------------------------------

ParamValue MakeRecord(std::vector<std::int32_t> inInts, std::size_t inSize)
{
    std::vector<std::uint8_t> bytes(inSize, 0);
    std::memcpy(bytes.data(), inInts.data(), std::min(inSize, inInts.size() * sizeof(std::int32_t)));
    ParamValue value;
    value.SetData(bytes.data(), bytes.size());
    return value;
}

TEST_F(EditorTest, AssignmentRecordsOfTheWrongSizeAreLoggedAndNeverReadPastTheirEnd)
{
    Lines lines;
    IPtr<IPlugView> view = Open();
    auto* meter = dynamic_cast<IViewControlled*>(mController->GetUIBuilder()->FindComponent("Header MasterVol Knob"));
    ASSERT_NE(meter, nullptr);
    auto* binding = dynamic_cast<JucedGuiParamController*>(meter->GetEntries().front().mController.get());
    ASSERT_NE(binding, nullptr);
    const std::int32_t self = static_cast<std::int32_t>(binding->GetParamId());
    const auto midi = mController->GetReservedInternalParamId(4, 0);
    const auto macro = mController->GetReservedGlobalParamId(16, 0);
    ASSERT_TRUE(midi);
    const Vorlake::JuceVorlakeLib::DeclarativeUI::MidiAssignable& overlay = *meter->GetMidiAssignableAt(0);
    ASSERT_EQ(overlay.mController, -1) << "the knob starts without an assignment";
    const bool showsMacros = overlay.mMacroAssignable || overlay.mMacroFlagA;

    struct Case
    {
        bool mMidi;
        std::vector<std::int32_t> mInts;
        std::size_t mSize;
        int mController;
        int mChannel;
        bool mMacroAssigned;
        bool mLogged;
    };
    for (const Case& c :
         {Case{true, {-1, 7, 2}, 10, -1, -1, false, true}, Case{true, {-1, 7, 2}, 24, 7, 2, false, false},
          Case{true, {self, 9, 3, 0, 0, 0, 0}, 30, 9, 3, false, true},
          Case{true, {self + 1, 1, 1}, 24, 9, 3, false, false}, Case{false, {self, 1}, 8, 9, 3, true, false},
          Case{false, {-1}, 4, 9, 3, true, true}, Case{false, {-1, 1}, 8, 9, 3, false, false}})
    {
        // The product's description has no macros: their record has no parameter then.
        if (!c.mMidi && !macro)
            continue;
        const std::string name = c.mMidi ? "ParamIdMidiAssignmentChanged" : "MacroAssignedParamIdChanged";
        const int before = lines.Count(name + " data value size is wrong for param :" + std::to_string(self) + ", is " +
                                       std::to_string(c.mSize) + " should be :");
        const ParamValue record = MakeRecord(c.mInts, c.mSize);
        binding->ParamChangedNotification(c.mMidi ? *midi : *macro, &record, 2);
        // What the knob's overlay shows.
        EXPECT_EQ(overlay.mController, c.mController) << name << " " << c.mSize;
        EXPECT_EQ(overlay.mChannel, c.mChannel) << name << " " << c.mSize;
        EXPECT_EQ(overlay.mIsMacroMapped, c.mMacroAssigned && showsMacros) << name << " " << c.mSize;
        EXPECT_EQ(lines.Count(name + " data value size is wrong for param :" + std::to_string(self) + ", is " +
                              std::to_string(c.mSize) + " should be :") -
                      before,
                  c.mLogged ? 1 : 0)
            << name << " " << c.mSize;
    }

    // An action's binding of the same parameter has no overlay: it reads no
    // record, and a wrong size writes no line.
    JucedGuiParamController action(*mController, binding->GetParamId(), nullptr, nullptr);
    for (const auto& [isMidi, ints, size] : {std::tuple{true, std::vector<std::int32_t>{self, 5, 1}, std::size_t{10}},
                                             std::tuple{true, std::vector<std::int32_t>{self, 5, 1}, std::size_t{24}},
                                             std::tuple{false, std::vector<std::int32_t>{self, 1}, std::size_t{4}},
                                             std::tuple{false, std::vector<std::int32_t>{self, 1}, std::size_t{8}}})
    {
        if (!isMidi && !macro)
            continue;
        const std::string name = isMidi ? "ParamIdMidiAssignmentChanged" : "MacroAssignedParamIdChanged";
        const int before = lines.Count(name + " data value size is wrong");
        const ParamValue record = MakeRecord(ints, size);
        action.ParamChangedNotification(isMidi ? *midi : *macro, &record, 2);
        EXPECT_EQ(lines.Count(name + " data value size is wrong"), before) << name << " " << size;
        // Nor does it reach the knob's overlay, which its widget binding owns.
        EXPECT_EQ(overlay.mController, 9) << name << " " << size;
    }
}

// The shipped feedback field works in the parameter's units (0..7): a typed
// 3.5 is half the range, and the field shows it as the parameter does.
TEST_F(EditorTest, TheFeedbackFieldTakesTypedPlainValues)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* field = dynamic_cast<Vorlake::JuceVorlakeLib::TextSlider*>(
        mController->GetUIBuilder()->FindComponent("Feedback Value"));
    ASSERT_NE(field, nullptr);
    const Vst::ParamID feedback = Id("Global Feedback");
    // The field shows the parameter's own text from the start.
    EXPECT_EQ(field->GetText(), field->GetEntries().front().mController->GetValueText());
    const juce::MouseEvent press = MouseEventOn(*field, {5.0f, 5.0f});
    field->mouseDown(press);
    field->mouseUp(press);
    // The typed number is one edit of its own, after the click's gesture.
    Record();
    testsupport::TypeIntoTextSlider(*field, "3.5");
    EXPECT_NEAR(mController->getParamNormalized(feedback), 0.5, 1e-6);
    EXPECT_NEAR(field->GetPlainValue(static_cast<int>(feedback)), 3.5f, 1e-5f);
    EXPECT_EQ(field->GetText(), "3.50");
    const std::string id = std::to_string(feedback);
    ASSERT_EQ(mCalls.size(), 3u);
    EXPECT_EQ(mCalls[0], "beginEdit " + id);
    EXPECT_EQ(mCalls[1].rfind("performEdit " + id + " 0.5", 0), 0u) << mCalls[1];
    EXPECT_EQ(mCalls[2], "endEdit " + id);
}

// A value typed right after the editor opens is an edit like any other: the
// quiet time that keeps a state restore's echoes out of the history must not
// swallow it.
TEST_F(StandaloneEditorTest, AValueTypedRightAfterOpeningIsUndoneByCtrlZ)
{
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    const Vst::ParamID feedback = Id("Global Feedback");
    const double before = mController->getParamNormalized(feedback);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    ASSERT_TRUE(TypeInto(mController->GetUIBuilder(), "Feedback Value", "3.5"));
    ASSERT_NEAR(mController->getParamNormalized(feedback), 0.5, 1e-6);
    ASSERT_TRUE(mController->GetUndoSystem().CanUndo()) << "the typed value left Undo grey";
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE(view->HandleKey(juce::KeyPress('z', ctrl, 0), -1, ctrl));
    testsupport::PumpUntil([&] { return std::abs(mController->getParamNormalized(feedback) - before) < 1e-6; });
    EXPECT_NEAR(mController->getParamNormalized(feedback), before, 1e-6);
}

// A knob's double click resets it to its default, as its tooltip says, in the
// order the toolkit delivers a double click (the second release first); a
// click that moves nothing leaves the host no empty edit.
TEST_F(EditorTest, ADoubleClickResetsAKnobAndAPlainClickSendsNoEdit)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    for (const auto& [knobName, title] : std::vector<std::pair<std::string, std::string>>{
             {"Feedback Control", "Global Feedback"}, {"Header MasterVol Knob", "Master Volume"}})
    {
        SCOPED_TRACE(knobName);
        auto* knob = dynamic_cast<ISlider*>(mController->GetUIBuilder()->FindComponent(knobName));
        ASSERT_NE(knob, nullptr);
        const Vst::ParamID id = Id(title);
        Vst::ParameterInfo info{};
        for (int32 i = 0; i < mController->getParameterCount(); ++i)
            if (mController->getParameterInfo(i, info) == kResultOk && info.id == id)
                break;
        const double def = info.defaultNormalizedValue;
        const double moved = def < 0.5 ? 0.9 : 0.1;
        mController->setParamNormalized(id, moved);
        mController->SetParamValue(BaseController::kSourceHost, id, ParamValue(static_cast<float>(moved)));
        for (int i = 0; i < 5; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        ASSERT_NEAR(mController->getParamNormalized(id), moved, 1e-6);
        const juce::Point<float> centre(static_cast<float>(knob->getWidth()) / 2.0f,
                                        static_cast<float>(knob->getHeight()) / 2.0f);
        const auto event = [&](int inClicks) { return MouseEventOn(*knob, centre, inClicks); };
        Record();
        knob->mouseDown(event(1));
        knob->mouseUp(event(1));
        for (int i = 0; i < 5; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        EXPECT_TRUE(mCalls.empty()) << "a click that changes nothing is no edit: " << mCalls.front();
        knob->mouseDown(event(2));
        knob->mouseUp(event(2));
        knob->mouseDoubleClick(event(2));
        testsupport::PumpUntil([&] {
            return std::abs(mController->getParamNormalized(id) - def) < 1e-6 &&
                   Calls("endEdit " + std::to_string(id)) >= 1;
        });
        EXPECT_NEAR(mController->getParamNormalized(id), def, 1e-6);
        const std::string hostId = std::to_string(id);
        EXPECT_EQ(Calls("beginEdit " + hostId), 1);
        EXPECT_EQ(Calls("endEdit " + hostId), 1);
    }
}

// A binding's plain answers: whether the parameter has a display name of its
// own, the value as a number to show (the item of a list, the plain value of
// a continuous parameter) and a data block as text.
TEST_F(EditorTest, ABindingAnswersItsDisplayNameDisplayValueAndDataText)
{
    using controllertest::SlotParamId;
    const auto bindId = [this](std::uint32_t inId) {
        return std::make_unique<JucedGuiParamController>(*mController, inId, nullptr, nullptr);
    };
    const auto bind = [&bindId](const char* inName) { return bindId(SlotParamId(inName)); };
    const auto set = [this](const char* inName, float inValue) {
        mController->SetParamValue(BaseController::kSourceEditor, SlotParamId(inName), ParamValue(inValue));
    };
    // Global feedback runs from 0 to 7; LFO 1's wave is a list.
    const auto feedback = bind("Feedback");
    EXPECT_TRUE(feedback->HasDisplayName());
    set("Feedback", 0.5f);
    EXPECT_FLOAT_EQ(feedback->GetDisplayValue(), 3.5f);
    EXPECT_EQ(feedback->GetDataAsString(), "") << "a number has no data text";
    const auto wave = bind("LFO 1 Wave");
    const int items = wave->GetDiscreteValueCount();
    ASSERT_GE(items, 3);
    set("LFO 1 Wave", 2.5f / static_cast<float>(items));
    EXPECT_EQ(wave->GetDisplayValue(), 2.0f);
    // Beyond the slots only the default description answers, which names
    // nothing; a data block reads as its bytes.
    EXPECT_FALSE(bindId(ParamId::Compose(kMaxSlotCount, 1, false).Raw())->HasDisplayName());
    const auto matrix = bind("Algorithm Matrix");
    ASSERT_EQ(matrix->GetDataSize(), 6u);
    matrix->SetData("abc", 3, false);
    EXPECT_EQ(matrix->GetDataAsString(), std::string("abc\0\0\0", 6));
}

// In the macro assign mode a list control of three or more items is a target
// like any other: it shows the assign overlay, and a press maps it into the
// edited macro's free storage slot without opening its menu or changing it.
TEST_F(EditorTest, AListControlOfSeveralItemsIsAMacroTargetInTheAssignMode)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* box = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent*>(
        mController->GetUIBuilder()->FindComponent("LFO 1 Wave Control"));
    ASSERT_NE(box, nullptr);
    auto* bound = dynamic_cast<IViewControlled*>(box);
    ASSERT_NE(bound, nullptr);
    ASSERT_GE(bound->GetEntries().front().mController->GetDiscreteValueCount(), 3);
    using controllertest::SlotParamId;
    const auto stored = [this](const char* inName) { return controllertest::StoredMapping(*mController, inName); };
    const auto settle = [] {
        for (int i = 0; i < 10; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    };
    const juce::Rectangle<int> area = box->getLocalBounds();
    const juce::Image off = actiontest::SnapshotToPng(*box, area, "editor_assign_mode_list_off.png");
    // Edit macro 3 in the assign mode; its second storage slot is free.
    mController->SetParamValue(BaseController::kSourceEditor, SlotParamId("Macro Edited"), ParamValue(2.0f / 3.0f));
    mController->SetParamValue(BaseController::kSourceEditor, SlotParamId("MapAssignModeOn"), ParamValue(1.0f));
    settle();
    ASSERT_TRUE(mController->GetParamMappingMgr().IsMappingModeOn());
    ASSERT_EQ(stored("Macro3_Mapped1"), -1);
    const Vorlake::JuceVorlakeLib::DeclarativeUI::MidiAssignable* overlay = bound->GetMidiAssignable();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->mMacroAssignable);
    const juce::Image on = actiontest::SnapshotToPng(*box, area, "editor_assign_mode_list_on.png");
    const juce::Point<int> centre = area.getCentre();
    EXPECT_NE(on.getPixelAt(centre.x, 2).getARGB(), off.getPixelAt(centre.x, 2).getARGB())
        << "no assign overlay is drawn over the box";

    int menus = 0;
    Vorlake::JuceVorlakeLib::SetPopupMenuProvider([&menus](const juce::PopupMenu&, const juce::PopupMenu::Options&) {
        ++menus;
        return 0;
    });
    const float before = bound->GetEntries().front().mController->GetNormalizedValue();
    const juce::MouseEvent press = MouseEventOn(*box, centre.toFloat());
    box->mouseDown(press);
    box->mouseUp(press);
    settle();
    Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr);
    EXPECT_EQ(stored("Macro3_Mapped1"), static_cast<std::int32_t>(Id("LFO 1 Wave")))
        << "the list was not assigned to the macro";
    EXPECT_EQ(menus, 0) << "the press opened the list's menu";
    EXPECT_EQ(bound->GetEntries().front().mController->GetNormalizedValue(), before);
    mController->GetParamMappingMgr().SetMappingModeParam(false);
}

// A value the controller announces without storing it (a hardware controller
// taking the parameter over) reaches the bound sliders as their ghost value;
// a new MIDI assignment of the parameter takes it away.
TEST_F(EditorTest, AnnouncedValuesReachTheSlidersAsGhosts)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* knob = dynamic_cast<ISlider*>(mController->GetUIBuilder()->FindComponent("Feedback Control"));
    ASSERT_NE(knob, nullptr);
    const Vst::ParamID feedback = Id("Global Feedback");
    EXPECT_LT(knob->mGhostValue, 0.0f);
    mController->SetParamValue(BaseController::kSourceTakeoverPreview, feedback, ParamValue(0.25f));
    EXPECT_FLOAT_EQ(knob->mGhostValue, 0.25f);
    EXPECT_NEAR(mController->getParamNormalized(feedback), 0.0, 1e-6) << "announced, not stored";
    // A value above the range reaches the slider as it was announced.
    mController->SetParamValue(BaseController::kSourceTakeoverPreview, feedback, ParamValue(1.5f));
    EXPECT_FLOAT_EQ(knob->mGhostValue, 1.5f);
    EXPECT_NEAR(mController->getParamNormalized(feedback), 0.0, 1e-6);

    auto* binding = dynamic_cast<JucedGuiParamController*>(knob->GetEntries().front().mController.get());
    ASSERT_NE(binding, nullptr);
    const auto midi = mController->GetReservedInternalParamId(4, 0);
    ASSERT_TRUE(midi);
    const ParamValue record = MakeRecord({static_cast<std::int32_t>(feedback), 7, 2}, 24);
    binding->ParamChangedNotification(*midi, &record, 2);
    EXPECT_LT(knob->mGhostValue, 0.0f);
}

TEST_F(EditorTest, TasksWaitingForTheEditorRunOnceInOrderAtTheNextView)
{
    std::vector<int> runs;
    mController->QueueDeferredTask([&](BaseController& ioController) {
        runs.push_back(1);
        // Queued while the queue runs: it runs in the same pass.
        ioController.QueueDeferredTask([&](BaseController&) { runs.push_back(3); });
    });
    mController->QueueDeferredTask([&](BaseController&) { runs.push_back(2); });
    IPtr<IPlugView> first = Open();
    ASSERT_TRUE(first);
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3}));

    // A task that fails is logged and leaves the host its editor.
    Lines lines;
    mController->QueueDeferredTask([&](BaseController&) {
        runs.push_back(4);
        throw std::runtime_error("task failed");
    });
    IPtr<IPlugView> second = Open();
    ASSERT_TRUE(second);
    EXPECT_EQ(static_cast<IPlugView*>(mController->GetPlugView()), second.get());
    EXPECT_EQ(lines.Count("exception caught when creating view :task failed"), 1);
    EXPECT_FALSE(mController->IsBusy()) << "a failed open leaves the slots busy";
    IPtr<IPlugView> third = Open();
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3, 4}));
}

// Widgets find the history through their builder: an envelope editor's point
// addition must open its transaction in the controller's own undo system.
TEST_F(EditorTest, WidgetTransactionsLandInTheControllersHistory)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    using Vorlake::JuceVorlakeLib::IUndoSystem;
    IUndoSystem* history = mController->GetUndoSystemGetter().GetUndoSystem();
    IUndoSystem* found = Vorlake::JuceVorlakeLib::Envelopes::FindUndoSystem(mController->GetUIBuilder());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, history);

    // The history refuses changes for a while after the controller clears
    // it, so the transaction itself is what is checked: opened and closed in
    // the controller's history by the widget's guard.
    ASSERT_FALSE(history->IsInTransaction());
    {
        const Vorlake::JuceVorlakeLib::ScopedUndoTransaction transaction(found, "Env : Adding Point");
        EXPECT_TRUE(history->IsInTransaction());
    }
    EXPECT_FALSE(history->IsInTransaction());
}

// "PluginHostType" tells a GUI the host by the detector's number (0 to 47),
// not by the coarser host code the controller keeps: a Reaper (code 10) or
// a Cubase (code 4) gives the detector's 21 or 22 to 27.
TEST_F(EditorTest, ThePluginHostTypeHoldsTheDetectorsHostNumber)
{
    const auto id = mController->GetReservedInternalParamId(15, 0);
    ASSERT_TRUE(id);
    const std::int32_t detected = HostDetector::DetectHost();
    for (const int code : {int(BaseController::kHostReaper), int(BaseController::kHostCubase)})
    {
        ASSERT_NE(code, detected);
        mController->mHostCode = code;
        ASSERT_TRUE(mController->SetParamValue(kSourceInternal, *id, ParamValue(1.0f)));
        IPtr<IPlugView> view = Open();
        ASSERT_TRUE(view);
        EXPECT_FLOAT_EQ(mController->GetFloatValue(*id).value_or(-1.0f), float(detected) / 47.0f) << code;
    }
}

// A second instance of the module opens its first editor: the module's
// start-up time was reported by the first instance's and is not again.
TEST_F(EditorTest, OnlyTheModulesFirstEditorReportsItsStartUpTime)
{
    Lines lines;
    const bool firstOfModule = BaseController::IsFirstCreateViewPending();
    IPtr<IPlugView> first = Open();
    ASSERT_TRUE(first);
    IPtr<EditorController> other = owned(new EditorController());
    ASSERT_EQ(other->initialize(mHost->unknownCast()), kResultOk);
    {
        IPtr<IPlugView> second = owned(other->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(second);
    }
    EXPECT_EQ(lines.Count("First CreateView finished"), firstOfModule ? 1 : 0);
    EXPECT_EQ(other->terminate(), kResultOk);
}

// A rebuild builds the GUI again and the live view takes the new root and
// builder; an older view the host still holds must not rebuild.
TEST_F(EditorTest, RebuildSwapsInTheNewRootOnlyForTheLiveView)
{
    IPtr<IPlugView> older = Open();
    IPtr<IPlugView> live = Open();
    ASSERT_TRUE(older && live);
    auto* olderView = dynamic_cast<JucedBaseView*>(older.get());
    auto* liveView = dynamic_cast<JucedBaseView*>(live.get());
    ASSERT_TRUE(olderView && liveView);
    EXPECT_FALSE(liveView->CanRenderOpenGL()) << "no OpenGL frames before the host window is attached";

    EXPECT_FALSE(olderView->Rebuild());
    EXPECT_EQ(mController->GetGuiLoadCount(), 1);

    ASSERT_TRUE(liveView->Rebuild());
    EXPECT_EQ(mController->GetGuiLoadCount(), 2);
    EXPECT_EQ(liveView->GetViewComp(), mController->GetViewComp());
    EXPECT_EQ(liveView->GetBuilder(), mController->GetUIBuilder());
    EXPECT_EQ(mController->GetViewComp()->getParentComponent(), liveView);
    EXPECT_TRUE(liveView->IsGuiLoaded());
    ViewRect size;
    ASSERT_EQ(live->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 800);
    EXPECT_NE(mController->GetUIBuilder()->FindComponent("CPU Meter"), nullptr);
    older = nullptr;
    EXPECT_EQ(mController->GetViewComp()->getParentComponent(), liveView);
}

// A knob's tooltip line shows the knob's own number with the parameter's
// unit, not the host's text of the value: with a display mapping of its own
// (0 to 100, one decimal) over the main volume, and without one over a fixed
// frequency, which the knob writes at its mapping's two decimals where the
// host writes one.
TEST_F(EditorTest, ATooltipLineOfAWidgetWithItsOwnValueTextShowsThatText)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(controllertest::IsolatedHome()) / "own-value-text";
    fs::remove_all(folder);
    fs::create_directories(folder);
    UseShippedGuiWith(folder, R"(<knob title="Own Text Knob" x="0" y="0" w="20" h="20" param="MasterVol" )"
                              R"(mapping-min="0" mapping-max="100" mapping-precision="1"/>)"
                              R"(<knob title="Plain Knob" x="20" y="0" w="20" h="20" param="Op 1 Freq Fixed"/>)");
    if (HasFatalFailure())
        return;
    const auto [volume, volumeFound] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MasterVol");
    const auto [fixed, fixedFound] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Op 1 Freq Fixed");
    ASSERT_TRUE(volumeFound && fixedFound);
    const float hz440 = mController->GetDescriptorOfId(fixed).mMapping.ToNormalized(440.0f);
    ASSERT_EQ(mController->setParamNormalized(volume, 0.25), kResultOk);
    ASSERT_EQ(mController->setParamNormalized(fixed, hz440), kResultOk);

    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    const std::string unit = mController->GetDescriptorOfId(volume).mUnit;
    struct Case
    {
        const char* mKnob;
        Vst::ParamID mId;
        double mValue;
        std::string mExpected;
    };
    for (const Case& c : {Case{"Own Text Knob", volume, 0.25, unit.empty() ? "25.0" : "25.0 " + unit},
                          Case{"Plain Knob", fixed, hz440, "440.00 Hz"}})
    {
        auto* knob = dynamic_cast<IViewControlled*>(mController->GetUIBuilder()->FindComponent(c.mKnob));
        ASSERT_NE(knob, nullptr) << c.mKnob;
        std::vector<Vorlake::JuceVorlakeLib::DeclarativeUI::ParamTooltipInfo> lines;
        knob->GetParamsInfo(lines);
        ASSERT_EQ(lines.size(), 1u) << c.mKnob;
        EXPECT_EQ(lines.front().mValueText, c.mExpected) << c.mKnob;
        Vst::String128 host{};
        ASSERT_EQ(mController->getParamStringByValue(c.mId, c.mValue, host), kResultOk);
        const std::string hostText = VST3::StringConvert::convert(host, 128);
        const std::string hostUnit = mController->GetDescriptorOfId(c.mId).mUnit;
        EXPECT_NE(lines.front().mValueText, hostText) << c.mKnob;
        EXPECT_NE(lines.front().mValueText, hostText + " " + hostUnit) << c.mKnob;
    }
}

// A GUI file author rebuilds the editor after changing an image: the rebuilt
// editor draws the new image, and its widgets show the parameters' values
// from the first paint.
TEST_F(EditorTest, ARebuildDrawsAChangedImageAndShowsTheValuesAtOnce)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(controllertest::IsolatedHome()) / "rebuild-gui";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path swatch = folder / "swatch.png";
    const auto paint = [&](juce::uint32 inArgb) {
        juce::Image image(juce::Image::ARGB, 24, 24, true);
        image.clear(image.getBounds(), juce::Colour(inArgb));
        juce::File file(juce::String(swatch.string()));
        file.deleteFile();
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
    };
    // The shipped GUI with a swatch on top, read from the scratch folder; the
    // file counts in the pixels of its last size (200 %), so the swatch
    // covers 24 x 24 of the editor at 100 %.
    UseShippedGuiWith(folder, R"(<smartcomponent title="Swatch" x="0" y="0" w="48" h="48" bg-image=")" +
                                  swatch.string() + R"("/>)");
    if (HasFatalFailure())
        return;
    paint(0xFF0000FFu);

    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* base = dynamic_cast<JucedBaseView*>(view.get());
    ASSERT_NE(base, nullptr);
    const juce::Image before =
        actiontest::SnapshotToPng(*mController->GetViewComp(), {0, 0, 24, 24}, "editor_rebuild_swatch_before.png");
    EXPECT_EQ(before.getPixelAt(12, 12).getARGB(), 0xFF0000FFu);

    // A value the host set while the editor was open, then the new image.
    const auto [volume, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MasterVol");
    ASSERT_TRUE(found);
    ASSERT_EQ(mController->setParamNormalized(volume, 0.25), kResultOk);
    paint(0xFFFF0000u);
    ASSERT_TRUE(base->Rebuild());

    auto* field = dynamic_cast<Vorlake::JuceVorlakeLib::TextSlider*>(
        mController->GetUIBuilder()->FindComponent("MasterVol Value"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), field->GetEntries().front().mController->GetValueText());
    EXPECT_NEAR(field->GetEntries().front().mController->GetNormalizedValue(), 0.25f, 1e-6f);
    const juce::Image after =
        actiontest::SnapshotToPng(*mController->GetViewComp(), {0, 0, 24, 24}, "editor_rebuild_swatch_after.png");
    EXPECT_EQ(after.getPixelAt(12, 12).getARGB(), 0xFFFF0000u) << "the changed file is drawn";
    // The builders by slot: slot 0's is the editor's; a part without views has none.
    EXPECT_EQ(&mController->GetUIBuilder(0), mController->GetUIBuilder());
    for (const std::uint32_t slot : {1u, 2u, 7u})
        try
        {
            static_cast<void>(mController->GetUIBuilder(slot));
            ADD_FAILURE() << "slot " << slot << " has no builder";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), "No UI builder available for this slot idx: " + std::to_string(slot));
        }
    // A later first build takes the images from the caches again.
    EXPECT_FALSE(Vorlake::JuceVorlakeLib::VorlakeImageManager::GetInstance()->IsReloadMode());
    EXPECT_FALSE(Vorlake::JuceVorlakeLib::AFont::GetInstance()->IsReloadMode());
    view = nullptr;
    fs::remove_all(folder);
}

// A list of the old GUI that the browser's filters still fed would be used
// after the rebuild destroyed it: the rebuild has the browser controller let
// go of every list and of the old page first.
TEST_F(EditorTest, RebuildLetsTheBrowserFiltersForgetTheOldLists)
{
    struct StaleList : Vorlake::JuceVorlakeLib::IFilterEntryList
    {
        void Fill(const std::vector<std::string>&) override { ++mFills; }
        std::vector<std::string> GetSelectedNames() const override { return {}; }
        std::vector<std::string> GetAllNames() const override { return {}; }
        bool IsEntrySelected(const std::string&) const override { return false; }
        int mFills = 0;
    };
    namespace SearchFilters = Vorlake::JuceVorlakeLib::SearchFilters;
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* base = dynamic_cast<JucedBaseView*>(view.get());
    Vorlake::JuceVorlakeLib::PresetBrowserController* browser = mController->GetPresetBrowserController();
    ASSERT_TRUE(base && browser);
    StaleList list;
    StaleList home;
    Vorlake::JuceVorlakeLib::SmartFilledController* types = browser->GetFilterController(SearchFilters::FilterTypes);
    Vorlake::JuceVorlakeLib::SmartFilledController* packs = browser->GetFilterController(SearchFilters::FilterBanks);
    types->AddWidget(&list);
    packs->SetMainWidget(&home);
    const int fills = list.mFills + home.mFills;
    // The old page is the one the browser controller points at.
    ASSERT_NE(browser->GetBrowser(), nullptr);
    const juce::Component::SafePointer<juce::Component> oldPage(browser->GetBrowser());

    ASSERT_TRUE(base->Rebuild());
    const auto& widgets = types->GetWidgets();
    EXPECT_EQ(std::find(widgets.begin(), widgets.end(), &list), widgets.end());
    EXPECT_NE(packs->GetMainWidget(), &home);
    browser->UpdateSmartFilledControllers(true, true);
    EXPECT_EQ(list.mFills + home.mFills, fills) << "a forgotten list is filled no more";
    EXPECT_EQ(oldPage.getComponent(), nullptr) << "the old GUI's page went with it";
    Vorlake::JuceVorlakeLib::PresetBrowser* page = browser->GetBrowser();
    ASSERT_NE(page, nullptr) << "the new GUI's page binds itself";
    EXPECT_EQ(page->getTopLevelComponent(), mController->GetViewComp()->getTopLevelComponent());

    // Closing the browser forgets the page at once, while it still exists.
    browser->SetBrowserOpen(false);
    EXPECT_EQ(browser->GetBrowser(), nullptr);
}

TEST(ProductLinksTest, OnlyANamedNonEmptyTextIsAnAddress)
{
    struct Case
    {
        const char* mJson;
        std::optional<std::string> mUrl;
    };
    const Case cases[] = {
        {R"({"ResourcesUrl": "https://kyv.example/r", "FAQUrl": "https://kyv.example/f"})", "https://kyv.example/r"},
        {R"({"FAQUrl": "https://kyv.example/f"})", std::nullopt},
        {R"({"ResourcesUrl": ""})", std::nullopt},
        {R"(["ResourcesUrl"])", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetUrlFromProductInfo(juce::JSON::parse(juce::String(c.mJson)), "ResourcesUrl"), c.mUrl) << c.mJson;
}

// A product page is a web address as written, or a page of the resource
// folder as its file:// URL; a path out of that folder or to a file that is
// no page never reaches the opener (it would open any file, a program too).
TEST(ProductLinksTest, APageOfTheResourceFolderBecomesItsFileUrl)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(controllertest::IsolatedHome()) / "product pages";
    const fs::path resources = folder / "Resources";
    fs::create_directories(resources / "manual");
    for (const fs::path& file :
         {resources / "manual" / "index.html", resources / "manual" / "run.sh", folder / "decoy.html"})
        std::ofstream(file) << "<p>page</p>";
    const std::string index =
        juce::URL(juce::File((resources / "manual" / "index.html").string())).toString(true).toStdString();
    ASSERT_NE(index.find("product%20pages/Resources/manual/index.html"), std::string::npos) << index;
    struct Case
    {
        const char* mText;
        std::string mUrl;
    };
    const Case cases[] = {
        {"https://kyv.example/faq?x=1#a", "https://kyv.example/faq?x=1#a"},
        {"HTTP://kyv.example/", "HTTP://kyv.example/"},
        {"manual/index.html", index},
        {"manual/index.html#what-it-does-not-do", index + "#what-it-does-not-do"},
        {"manual/./index.html", index},
        {"manual/../../decoy.html", ""},
        {"../decoy.html", ""},
        {"/etc/hostname", ""},
        {"file:///etc/hostname", ""},
        {"manual/run.sh", ""},
        {"manual/missing.html", ""},
        {"manual", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveProductPage(c.mText, resources.string()), c.mUrl) << c.mText;
    EXPECT_EQ(ResolveProductPage("manual/index.html", ""), "") << "no resource folder";
    fs::remove_all(folder);
}

// The toolkit opens an address with a shell command, the address in double
// quotes: one that could end the quotes or run a command is not opened.
TEST(ProductLinksTest, TheLauncherRefusesAddressesTheShellWouldRead)
{
    std::vector<std::string> opened;
    UrlLauncher::SetHandler([&opened](const std::string& inUrl) { opened.push_back(inUrl); });
    for (const char* url : {"https://kyv.example/\"; touch /tmp/x; \"", "https://kyv.example/$(id)",
                            "https://kyv.example/`id`", "https://kyv.example/a\\b", "https://kyv.example/a\nb"})
        UrlLauncher::Open(url);
    UrlLauncher::Open("file:///opt/KYV%20V.vst3/Contents/Resources/manual/index.html#the-editor");
    UrlLauncher::SetHandler(nullptr);
    EXPECT_EQ(opened,
              std::vector<std::string>{"file:///opt/KYV%20V.vst3/Contents/Resources/manual/index.html#the-editor"});
}

TEST_F(EditorTest, ThePresetManagerAnswersWithTheProductsInformation)
{
    auto* manager = mController->GetPresetManager();
    ASSERT_NE(manager, nullptr);
    const auto url = Vorlake::JuceVorlakeLib::GetUrlFromProductInfo(*manager, 25, "ResourcesUrl");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->toString(true), "https://kyv.example/kyv-v/resources");
    EXPECT_FALSE(Vorlake::JuceVorlakeLib::GetUrlFromProductInfo(*manager, 14, "ResourcesUrl")) << "another instrument";
    EXPECT_FALSE(Vorlake::JuceVorlakeLib::GetUrlFromProductInfo(*manager, 25, "NoSuchUrl"));
}

TEST_F(EditorTest, ReinstallOpensTheShippedResourcesPageThroughTheLauncher)
{
    std::vector<std::string> opened;
    UrlLauncher::SetHandler([&opened](const std::string& inUrl) { opened.push_back(inUrl); });
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    mController->GetViewComp()->OpenReinstallPage();
    UrlLauncher::SetHandler(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://kyv.example/kyv-v/resources"});
}

void CallSlot(Vorlake::JuceVorlakeLib::DeclarativeUI::Slots& ioRoot, const std::string& inName)
{
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
    ASSERT_TRUE(ioRoot.GetSlot(inName, entry)) << inName;
    boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SlotFunction<void()>&>(entry.mValue)();
}

TEST_F(EditorTest, RootSlotsActInTheViewThatHostsTheRoot)
{
    // Not hosted yet: the height fit measures the root's own display (at
    // least 1150 pixels), the other editor-wide slots are ignored.
    mController->LoadGui();
    JucedViewComp& root = *mController->GetViewComp();
    root.SetSize(800, 600);
    root.setSize(800, 300);
    CallSlot(root, "OptimizeSize");
    EXPECT_EQ(root.getHeight(), 600);
    EXPECT_FALSE(root.IsHeightFitPending());
    root.setSize(800, 300);
    CallSlot(root, "Automap");
    EXPECT_EQ(root.getHeight(), 300);
    const std::string resolution = mController->GetUIBuilder()->GetShared().mCurrentResolution;
    for (const char* zoom : {"ZoomIn", "ZoomOut"})
    {
        CallSlot(root, zoom);
        EXPECT_EQ(mController->GetUIBuilder()->GetShared().mCurrentResolution, resolution) << zoom;
    }
    // "Automap" puts the default macro mappings back: watch the first slot of macro 1.
    const auto [storage, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Macro1_Mapped0");
    ASSERT_TRUE(found);
    // Macro 1's default first destination: the modulator's level.
    const auto [level, levelFound] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Op 2 Output Level");
    ASSERT_TRUE(levelFound);
    const auto stored = [&, storage = storage] {
        std::size_t size = 0;
        const std::uint8_t* data = mController->GetParamDataView(storage, size);
        std::int32_t value = -2;
        if (data != nullptr && size == 4)
            std::memcpy(&value, data, 4);
        return value;
    };
    const std::int32_t none = -1;
    ParamValue empty;
    empty.SetData(&none, 4);
    mController->SetParamValue(BaseController::kSourceInternal, storage, empty);
    ASSERT_EQ(stored(), -1);
    const auto automaps = [&] { return stored() == static_cast<std::int32_t>(level) ? 1 : 0; };
    EXPECT_EQ(automaps(), 0);

    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    ASSERT_EQ(&root, mController->GetViewComp());
    root.SetSize(800, 600);
    root.setSize(800, 300);
    // The GUI's own height fits any screen's 1150-pixel floor: the editor takes it back.
    CallSlot(root, "OptimizeSize");
    EXPECT_EQ(root.getHeight(), 600);
    EXPECT_GE(root.GetMaxHeight(), 1150);
    // Hosted, the slot maps again while the view holds its mapping panel
    // (the shipped Macros page builds one with the file); once the panel is
    // gone the macros the user made stay rather than being replaced unseen.
    ASSERT_NE(mController->GetParamMappingMgr().GetMacroPanel(), nullptr);
    CallSlot(root, "Automap");
    EXPECT_EQ(automaps(), 1);
    mController->SetParamValue(BaseController::kSourceInternal, storage, empty);
    ASSERT_EQ(stored(), -1);
    mController->GetMacroWidgetBridge().SetMacroPanel(nullptr);
    CallSlot(root, "Automap");
    EXPECT_EQ(stored(), -1);
    // Hosted, the zoom slots step through the resolutions.
    CallSlot(root, "ZoomIn");
    EXPECT_NE(mController->GetUIBuilder()->GetShared().mCurrentResolution, resolution);
    CallSlot(root, "ZoomOut");
    EXPECT_EQ(mController->GetUIBuilder()->GetShared().mCurrentResolution, resolution);
    // A size asked for beyond the screen (a resolution chosen) keeps the same
    // 1150-pixel floor as the height fit.
    root.SetSize(800, 1400);
    EXPECT_EQ(root.getHeight(), std::min(1400, root.GetMaxHeight()));
    EXPECT_GE(root.getHeight(), 1150);
}

// The search slot runs the Ctrl+F rule without a key: nothing the host
// forwards afterwards is taken for a key the editor's window already used.
TEST_F(EditorTest, FocusSearchBarLeavesTheNextHostKeyToTheHost)
{
    IPtr<IPlugView> opened = Open();
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    CallSlot(*mController->GetViewComp(), "FocusSearchBar");
    EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);
    // A key the window did use is still the editor's once.
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('=', ctrlShift, '=')));
    EXPECT_EQ(view->onKeyDown('=', 0, kHostCtrl | kHostShift), kResultTrue);
    EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);
}

// The presets menu's "About" opens the product's about box over the editor:
// the product's name and the version the plug-in module reports to hosts. A
// click on it, or Escape, closes it, as the editor's other panels close.
TEST_F(EditorTest, AboutOpensThePanelWithTheVersionHostsSee)
{
    controllertest::KeepModuleLoaded();
    kyvhost::PluginModule module(KYV_BUNDLE);
    const std::vector<kyvhost::ClassDescription> classes = kyvhost::listClasses(module);
    ASSERT_FALSE(classes.empty());
    const std::string hostsSee = classes[0].version;
    ASSERT_FALSE(hostsSee.empty());

    Lines lines;
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder* builder = mController->GetUIBuilder();
    auto* panel = dynamic_cast<Vorlake::JuceVorlakeLib::AboutPanel*>(builder->FindComponent("AboutPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "closed until it is asked for";
    const auto text = [&](const char* inTitle) {
        auto* part = builder->FindComponent(inTitle);
        return part != nullptr ? part->GetText() : std::string("(none)");
    };
    EXPECT_EQ(text("AboutPanel_Name"), "KYV V");
    EXPECT_EQ(text("AboutPanel_Version"), hostsSee);
    EXPECT_EQ(text("AboutPanel_BuildArch"), "(x64)");
    const std::string build = text("AboutPanel_BuildTime");
    EXPECT_EQ(build.substr(build.rfind('_') + 1), hostsSee.substr(hostsSee.rfind('.') + 1)) << build;

    for (const bool byEscape : {false, true})
    {
        CallSlot(*mController->GetViewComp(), "OpenAbout");
        EXPECT_TRUE(panel->isVisible());
        ASSERT_NE(panel->GetContent(), nullptr);
        if (byEscape)
            panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
        {
            // A click on any part of it reaches the content, which closes it.
            juce::Component* at = panel->GetContent()->getComponentAt(juce::Point<int>(190, 130));
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(at, panel->GetContent()) << "the parts leave their clicks to the content";
            const juce::MouseEvent click = MouseEventOn(*panel->GetContent(), {190.0f, 130.0f});
            panel->GetContent()->mouseDown(click);
            panel->GetContent()->mouseUp(click);
        }
        EXPECT_FALSE(panel->isVisible()) << (byEscape ? "Escape" : "a click");
    }
    EXPECT_EQ(lines.Count("No component called AboutPanel"), 0);
}

// The id of the menu item at inPath ("Help/User Manual"), 0 when the menu has none.
int MenuItemId(const juce::PopupMenu& inMenu, const std::string& inPath)
{
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        const std::string name = item.text.toStdString();
        if (item.subMenu != nullptr && inPath.rfind(name + "/", 0) == 0)
            return MenuItemId(*item.subMenu, inPath.substr(name.size() + 1));
        if (item.subMenu == nullptr && name == inPath)
            return item.itemID;
    }
    return 0;
}

// Help > "User Manual" opens the manual the build made from the README into
// the bundle, and "FAQ" a section of it, both as file:// URLs through the
// launcher (a recorder here; the system's browser otherwise).
TEST_F(EditorTest, HelpOpensTheManualShippedInTheBundle)
{
    mController->UseBundleGui();
    namespace fs = std::filesystem;
    const fs::path manual = fs::path(KYV_BUNDLE_RESOURCES) / "manual" / "index.html";
    ASSERT_TRUE(fs::is_regular_file(manual)) << manual;
    std::vector<std::string> opened;
    UrlLauncher::SetHandler([&opened](const std::string& inUrl) { opened.push_back(inUrl); });
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* toolbar = mController->GetUIBuilder()->FindComponent("ToolbarPreset");
    ASSERT_NE(toolbar, nullptr);
    for (const char* item : {"Help/User Manual", "Help/FAQ"})
    {
        int id = 0;
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider([&](const juce::PopupMenu& inMenu, const auto&) {
            id = MenuItemId(inMenu, item);
            return id;
        });
        CallSlot(*toolbar, "OpenSettingsMenu");
        EXPECT_NE(id, 0) << item;
    }
    Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr);
    UrlLauncher::SetHandler(nullptr);

    const std::string page = juce::URL(juce::File(manual.string())).toString(true).toStdString();
    ASSERT_EQ(page.rfind("file:///", 0), 0u) << page;
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], page);
    ASSERT_EQ(opened[1].rfind(page + "#", 0), 0u) << opened[1];
    // The section the FAQ opens is one of the page's headings, and the page
    // is the README's: its title and its picture of the editor came along.
    std::ifstream in(manual);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string section = opened[1].substr(page.size() + 1);
    EXPECT_NE(html.find("<h2 id=\"" + section + "\">"), std::string::npos) << section;
    EXPECT_NE(html.find("<title>KYV V</title>"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"docs/editor.png\""), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(manual.parent_path() / "docs" / "editor.png"));
}

// A host frame that only records what the editor asks of it.
class RecordingFrame : public FObject, public IPlugFrame
{
public:
    tresult PLUGIN_API resizeView(IPlugView* inView, ViewRect* inSize) override
    {
        if (inView == nullptr || inSize == nullptr)
            return kInvalidArgument;
        mResizes.push_back(*inSize);
        return inView->onSize(inSize);
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
    std::vector<ViewRect> mResizes;
};

template <typename Signature>
Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<Signature>& RootSignal(JucedViewComp& ioRoot,
                                                                        const std::string& inName)
{
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
    EXPECT_TRUE(ioRoot.GetSignal(inName, entry)) << inName;
    return *boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<Signature>*>(entry.mValue);
}

TEST_F(EditorTest, TheSizePollRunsOnlyWhileAPlugInViewShowsTheRoot)
{
    mController->LoadGui();
    JucedViewComp& root = *mController->GetViewComp();
    int loaded = 0;
    RootSignal<void()>(root, "BaseViewLoaded").connect([&loaded] { ++loaded; });
    auto* builder = dynamic_cast<JucedUIBuilder*>(mController->GetUIBuilder());
    ASSERT_NE(builder, nullptr);
    using Timer = SizeUpdaterTimer;

    // A plain base view shows the root but nothing polls.
    Vorlake::JuceVorlakeLib::DeclarativeUI::BaseView plain(builder, &root, true, {}, false);
    root.StartSizeUpdater(&plain);
    EXPECT_EQ(root.GetSizeUpdater(), nullptr);
    EXPECT_EQ(loaded, 1);
    root.StartSizeUpdater(nullptr);
    EXPECT_EQ(loaded, 1);

    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(loaded, 2);
    ASSERT_NE(root.GetSizeUpdater(), nullptr);
    EXPECT_TRUE(root.GetSizeUpdater()->isTimerRunning(Timer::kPollTimer));
    EXPECT_FALSE(root.GetSizeUpdater()->isTimerRunning(Timer::kStartDelayTimer));
    EXPECT_EQ(root.GetSizeUpdater()->getTimerInterval(Timer::kPollTimer), 100);

    // In an NKS host the poll starts after a quiet second, and each layout
    // postpones it by another.
    builder->SetNksHost(true);
    root.StartSizeUpdater(dynamic_cast<JucedBaseView*>(mController->GetPlugView()));
    Timer* timer = root.GetSizeUpdater();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isTimerRunning(Timer::kPollTimer));
    EXPECT_EQ(timer->getTimerInterval(Timer::kStartDelayTimer), 1000);
    timer->timerCallback(Timer::kStartDelayTimer);
    EXPECT_TRUE(timer->isTimerRunning(Timer::kPollTimer));
    EXPECT_FALSE(timer->isTimerRunning(Timer::kStartDelayTimer));
    root.LayoutChildren();
    EXPECT_FALSE(timer->isTimerRunning(Timer::kPollTimer));
    EXPECT_TRUE(timer->isTimerRunning(Timer::kStartDelayTimer));
    builder->SetNksHost(false);

    // The editor closing stops the poll.
    view = nullptr;
    EXPECT_EQ(root.GetSizeUpdater(), nullptr);
}

// The host's answer to a size request: the Wavelab family gets the view
// moved back to the corner; the others leave it where it stands.
TEST_F(EditorTest, TheWavelabFamilyHasTheViewBackInTheCornerAfterAResize)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* base = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(base, nullptr);
    IPtr<RecordingFrame> frame = owned(new RecordingFrame());
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    for (const auto& [kind, corner] :
         {std::pair{32, true}, std::pair{36, true}, std::pair{31, false}, std::pair{37, false}, std::pair{23, false}})
    {
        base->SetHostKind(kind);
        base->setTopLeftPosition(10, 12);
        frame->mResizes.clear();
        base->ResizeHostToContent(true);
        ASSERT_EQ(frame->mResizes.size(), 1u) << kind;
        EXPECT_EQ(base->getPosition(), corner ? juce::Point<int>(0, 0) : juce::Point<int>(10, 12)) << kind;
        EXPECT_EQ(base->getWidth(), frame->mResizes.front().getWidth()) << kind;
    }
    view->setFrame(nullptr);
}

// A push of the size the host already has still asks the host: a host
// window sized by the host itself since is told the content's size again.
TEST_F(EditorTest, EveryPushOfTheContentSizeAsksTheHost)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* base = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(base, nullptr);
    JucedViewComp& root = *mController->GetViewComp();
    IPtr<RecordingFrame> frame = owned(new RecordingFrame());
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    frame->mResizes.clear();
    base->BeginSizeSync();
    base->ResizeHostToContent(false);
    base->EndSizeSync();
    base->BeginSizeSync();
    base->ResizeHostToContent(false);
    base->EndSizeSync();
    ASSERT_EQ(frame->mResizes.size(), 2u);
    for (const ViewRect& r : frame->mResizes)
    {
        EXPECT_EQ(r.getWidth(), root.getWidth());
        EXPECT_EQ(r.getHeight(), root.getHeight());
    }
    view->setFrame(nullptr);
}

TEST_F(EditorTest, APollFitsThePendingHeightAndTheHostFollows)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    JucedViewComp& root = *mController->GetViewComp();
    IPtr<RecordingFrame> frame = owned(new RecordingFrame());
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    std::vector<int> canGrow;
    RootSignal<void(int)>(root, "CanOptimizeSize").connect([&canGrow](int inOn) { canGrow.push_back(inOn); });

    SizeUpdaterTimer* timer = root.GetSizeUpdater();
    ASSERT_NE(timer, nullptr);
    // A GUI that never asked for a height keeps its own through a fit.
    const int built = root.getHeight();
    ASSERT_GT(built, 0);
    root.SetPendingHeightFit();
    timer->timerCallback(SizeUpdaterTimer::kPollTimer);
    EXPECT_EQ(root.getHeight(), built);
    canGrow.clear();

    // The GUI asks for 600; the host's window came out 300 high.
    root.SetSize(800, 600);
    root.setSize(800, 300);
    frame->mResizes.clear();
    // Without a pending fit the poll only reports that the editor could grow, once.
    timer->timerCallback(SizeUpdaterTimer::kPollTimer);
    timer->timerCallback(SizeUpdaterTimer::kPollTimer);
    EXPECT_EQ(root.getHeight(), 300);
    EXPECT_EQ(canGrow, std::vector<int>{1});

    root.SetPendingHeightFit();
    timer->timerCallback(SizeUpdaterTimer::kPollTimer);
    EXPECT_FALSE(root.IsHeightFitPending());
    const int expected = std::min(600, root.GetMaxHeight());
    EXPECT_EQ(root.getHeight(), expected);
    ASSERT_FALSE(frame->mResizes.empty()) << "the host was never asked to follow";
    EXPECT_EQ(frame->mResizes.back().getWidth(), 800);
    EXPECT_EQ(frame->mResizes.back().getHeight(), expected);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getHeight(), expected);
    timer->timerCallback(SizeUpdaterTimer::kPollTimer);
    EXPECT_EQ(canGrow, (std::vector<int>{1, 0}));

    // The real timer applies a fit by itself.
    root.setSize(800, 250);
    root.SetPendingHeightFit();
    for (int i = 0; i < 300 && root.IsHeightFitPending(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_FALSE(root.IsHeightFitPending());
    EXPECT_EQ(root.getHeight(), expected);
    view->setFrame(nullptr);
}

TEST_F(EditorTest, InAnNksHostEachPollTakesTheGuiHeightItFits)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    JucedViewComp& root = *mController->GetViewComp();
    dynamic_cast<JucedUIBuilder*>(mController->GetUIBuilder())->SetNksHost(true);
    root.SetSize(800, 450);
    root.setSize(800, 200);
    root.UpdateSize();
    EXPECT_EQ(root.getHeight(), 450);
    dynamic_cast<JucedUIBuilder*>(mController->GetUIBuilder())->SetNksHost(false);
}

TEST(JucedViewCompTest, TheGuiVariationNamesItsSplashPicture)
{
    juce::ScopedJuceInitialiser_GUI juce;
    JucedViewComp root;
    std::vector<std::string> texts;
    RootSignal<void(const std::string&)>(root, "CurrentGuiVariation").connect([&texts](const std::string& inText) {
        texts.push_back(inText);
    });
    root.SetCurrentGuiVariation("Bells");
    root.SetCurrentGuiVariation("");
    EXPECT_EQ(texts, (std::vector<std::string>{"images/instrument_splash/Bells.jpg", ""}));
}

// The arrows are reported whatever modifiers are held and count as used;
// other keys (Tab) keep the library's handling and report no arrow.
TEST(JucedViewCompTest, ArrowKeysAreReportedAsSignals)
{
    juce::ScopedJuceInitialiser_GUI juce;
    JucedViewComp root;
    std::vector<std::string> seen;
    RootSignal<void(int)>(root, "UpOrDownArrowKeyPressed").connect([&seen](int inUp) {
        seen.push_back("vertical " + std::to_string(inUp));
    });
    RootSignal<void(int)>(root, "LeftOrRightArrowKeyPressed").connect([&seen](int inRight) {
        seen.push_back("horizontal " + std::to_string(inRight));
    });
    const juce::ModifierKeys none;
    const juce::ModifierKeys shiftCtrl(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    for (const auto& [key, modifiers] :
         std::vector<std::pair<int, juce::ModifierKeys>>{{juce::KeyPress::upKey, none},
                                                         {juce::KeyPress::downKey, shiftCtrl},
                                                         {juce::KeyPress::leftKey, shiftCtrl},
                                                         {juce::KeyPress::rightKey, none}})
        EXPECT_TRUE(root.keyPressed(juce::KeyPress(key, modifiers, 0))) << key;
    root.keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    EXPECT_EQ(seen, (std::vector<std::string>{"vertical 1", "vertical 0", "horizontal 0", "horizontal 1"}));
}

TEST(ComputerKeyboardTest, AModalWindowLetsThePollReleaseKeysThatCameUp)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::pair<int, bool>> notes;
    ComputerKeyboard keyboard(true, [&](int inNote, bool inOn) { notes.emplace_back(inNote, inOn); });
    std::set<int> down = {'a'};
    int keyTests = 0;
    keyboard.SetKeyDownTest([&](int inKeyCode) {
        ++keyTests;
        return down.count(inKeyCode) != 0;
    });
    ASSERT_TRUE(keyboard.HandleKey(UsQwertyScanCode('a'), 'a', juce::ModifierKeys()));
    down.clear();
    // Started after the keyboard's poll at its interval, this timer fires
    // only once the poll has had its turn.
    struct Ticks : juce::Timer
    {
        int mCount = 0;
        void timerCallback() override { ++mCount; }
    } ticks;
    ticks.startTimer(50);
    const auto pumpUntil = [](const std::function<bool()>& inDone) {
        // The ceiling only turns a fault into a failure instead of a hang.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!inDone() && std::chrono::steady_clock::now() < limit)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return inDone();
    };
    // Without a modal window the key-up event does the release: the polls
    // leave the note and ask nothing of the keys.
    ASSERT_TRUE(pumpUntil([&] { return ticks.mCount >= 2; }));
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(keyTests, 0);
    juce::Component modal;
    modal.enterModalState(false);
    EXPECT_TRUE(pumpUntil([&] { return notes.size() >= 2; }));
    modal.exitModalState(0);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], std::make_pair(48, false));
}

// A folder of the test's home holding a slot-0 GUI file, "Host_gui.xml": one
// resolution of 800 x 600, then the sections given.
std::filesystem::path WriteHostGui(const std::string& inFolder, const std::string& inSections)
{
    const std::filesystem::path folder = std::filesystem::path(controllertest::IsolatedHome()) / inFolder;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Host_gui.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><resolutions><resolution name="100%" path="100%" w="800" h="600"/></resolutions>
)" << inSections << "</rootnode>\n";
    return folder;
}

// The components section of a slot-0 GUI: a main panel of 800 x 600 with those children.
std::string MainPanel(const std::string& inChildren)
{
    return R"(<components x="0" y="0"><smartcomponent title="Main Panel" x="0" y="0" w="800" h="600">
)" + inChildren +
           "</smartcomponent></components>\n";
}

// A slot-0 GUI with the containers of slot 1, and an instrument GUI whose
// toolbars and settings panel move into them: the top toolbar fits, the
// bottom one is wider than its container.
class SlotViewsController : public EditorController
{
public:
    explicit SlotViewsController(const std::string& inGui) { mGUIXML = inGui; }
    // Whether the controller said it was busy while a slot's builder was made.
    std::vector<bool> mBusyAtSlotBuild;
    std::unique_ptr<JucedUIBuilder>
    CreateUIBuilder(std::uint32_t inSlot, Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent& ioRoot) override
    {
        if (inSlot != 0)
            mBusyAtSlotBuild.push_back(IsBusy());
        return EditorController::CreateUIBuilder(inSlot, ioRoot);
    }
    // The part the current preset names (the slot's own record keeps no
    // instrument: a part whose description was not read).
    void SetPartInstrument(std::uint32_t inSlot, std::uint32_t inInstrument)
    {
        auto& parts = GetPresetManager()->GetCurrentPresetForEdit().mSlotIds;
        if (parts.size() < inSlot)
            parts.resize(inSlot);
        parts[inSlot - 1].mInstrumentId = static_cast<std::int32_t>(inInstrument);
    }
};

// A slot views' controller over the host GUI of that folder, initialised,
// the folder one of the resource folders (the instruments' GUI files are
// there); null when it does not initialise.
template <class Controller>
IPtr<Controller> StartSlotViewsController(const std::filesystem::path& inFolder, IPtr<Vst::HostApplication>& outHost)
{
    controllertest::IsolatedHome();
    IPtr<Controller> controller = owned(new Controller((inFolder / "Host_gui.xml").string()));
    outHost = owned(new Vst::HostApplication("Test Host"));
    if (controller->initialize(outHost->unknownCast()) != kResultOk)
        return nullptr;
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(inFolder.string() + "/");
    return controller;
}

TEST(SlotViewsTest, AnInstrumentsViewsMoveIntoSlotZeroAndGoBack)
{
    namespace fs = std::filesystem;
    const fs::path folder = WriteHostGui(
        "slotviews", "<sharedcomponents><messagemanager/></sharedcomponents>\n" +
                         MainPanel(R"(
  <smartcomponent title="Slot 1 View" x="0" y="100" w="10" h="10"/>
  <smartcomponent title="Slot 1 Toolbar_Specific" x="0" y="0" w="300" h="40"/>
  <smartcomponent title="Slot 1 Toolbar_bottom_Specific" x="0" y="560" w="100" h="40"/>
  <smartcomponent title="Settings Slot 1 Content" x="600" y="100" w="200" h="10"/>
  <message-popup title="MessagePopup" x="200" y="200" w="400" h="200" hide="1">)" +
                                   kyvtest::MessagePopupParts("MessagePopup", 400, 200) + "</message-popup>\n"));
    std::ofstream(folder / "Fixture Organ_gui.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><sharedcomponents><messagemanager/></sharedcomponents>
<components x="0" y="0" w="500" h="300">
  <smartcomponent title="toolbarfile" x="0" y="0" w="500" h="40">
    <smartcomponent title="Toolbar_Specific" x="0" y="0" w="400" h="40">
      <smartcomponent title="Tool A" x="0" y="0" w="120" h="40"/>
      <smartcomponent title="Tool B" x="130" y="0" w="100" h="40"/>
    </smartcomponent>
  </smartcomponent>
  <smartcomponent title="Toolbar_bottom_BG" x="0" y="260" w="500" h="40">
    <smartcomponent title="Toolbar_bottom_Specific" x="0" y="0" w="400" h="40">
      <smartcomponent title="Wide Tool" x="0" y="0" w="150" h="40"/>
    </smartcomponent>
  </smartcomponent>
  <smartcomponent title="bottomtoolbarfile" x="0" y="220" w="500" h="40"/>
  <smartcomponent title="Settings_Content_Fixed" x="0" y="60" w="500" h="100">
    <smartcomponent title="settingsPanel" x="0" y="0" w="500" h="80"/>
  </smartcomponent>
</components></rootnode>
)";
    Lines lines;
    IPtr<Vst::HostApplication> host;
    IPtr<SlotViewsController> controller = StartSlotViewsController<SlotViewsController>(folder, host);
    ASSERT_TRUE(controller);
    {
        IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        auto* root = controller->GetUIBuilder();
        ASSERT_NE(root->FindComponent("Slot 1 View"), nullptr) << "the host GUI was built";

        // The wide bottom toolbar makes the build report failure; it is placed anyway.
        EXPECT_FALSE(controller->BuildInstrumentViews(1, "Fixture Organ", false, false));
        EXPECT_EQ(lines.Count("Error when loading specific bottom toolbar - w:150 must be < 100"), 1);
        EXPECT_TRUE(controller->IsSlotGuiOpen(1));
        // The slot's record is busy while its views build, and only then.
        EXPECT_EQ(controller->mBusyAtSlotBuild, std::vector<bool>{true});
        EXPECT_FALSE(controller->IsBusy());
        auto* slot = controller->GetSlotUIBuilder(1);
        ASSERT_NE(slot, nullptr);
        // The product's builder, for the slot: its GUI file may use the product's widgets.
        EXPECT_NE(dynamic_cast<Vorlake::KYV::KYVUIBuilder*>(slot), nullptr);
        EXPECT_EQ(slot->GetSlot(), 1u);
        // Its local files are looked for beside its GUI file; the host is no stand-alone one.
        EXPECT_TRUE(fs::equivalent(fs::path(slot->GetShared().mResourcesFolder), folder))
            << slot->GetShared().mResourcesFolder;
        EXPECT_FALSE(slot->GetShared().mStandalone);
        // A slot's tree joins a view whose OpenGL context exists: its message
        // manager hands the popup the context at its first frame.
        EXPECT_TRUE(slot->mEarlyPopupContext);
        EXPECT_FALSE(root->mEarlyPopupContext);
        // The slot's own message manager hands its help to the editor's.
        using Vorlake::JuceVorlakeLib::DeclarativeUI::MessageManager;
        auto* slotManager = dynamic_cast<MessageManager*>(slot->GetShared().mMessageManagerComponent);
        auto* editorManager = dynamic_cast<MessageManager*>(root->GetShared().mMessageManagerComponent);
        ASSERT_NE(slotManager, nullptr);
        ASSERT_NE(editorManager, nullptr);
        EXPECT_EQ(slotManager->GetLinkedManager(), editorManager);
        EXPECT_EQ(&slotManager->GetEffectiveManager(), editorManager);
        EXPECT_EQ(editorManager->GetLinkedManager(), nullptr);
        auto* container = root->FindComponent("Slot 1 View");
        EXPECT_EQ(container->getWidth(), 500);
        EXPECT_EQ(container->getHeight(), 300);
        ASSERT_NE(container->FindChild("Slot 1 View Comp", false), nullptr);
        // The slot's widgets draw through the container's render context.
        ASSERT_NE(container->GetRenderContext(), nullptr);
        EXPECT_EQ(container->FindChild("Slot 1 View Comp", false)->GetRenderContext(), container->GetRenderContext());

        auto* top = root->FindComponent("Slot 1 Toolbar_Specific")->FindChild("Toolbar_Specific", false);
        ASSERT_NE(top, nullptr);
        // Right-aligned a quarter of its height from the edge, as wide as its children reach.
        EXPECT_EQ(top->getBounds(), juce::Rectangle<int>(300 - 10 - 230, 0, 230, 40));
        auto* bottom =
            root->FindComponent("Slot 1 Toolbar_bottom_Specific")->FindChild("Toolbar_bottom_Specific", false);
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(bottom->getBounds(), juce::Rectangle<int>(100 - 10 - 150, 0, 150, 40));
        EXPECT_FALSE(slot->FindComponent("toolbarfile")->isVisible());
        EXPECT_FALSE(slot->FindComponent("bottomtoolbarfile")->isVisible());
        auto* settings = root->FindComponent("Settings Slot 1 Content");
        ASSERT_NE(settings->FindChild("settingsPanel", false), nullptr);
        EXPECT_EQ(settings->getHeight(), 80);
        EXPECT_EQ(settings->FindChild("settingsPanel", false)->getWidth(), 200);

        // The root's signals reach into the slot's UI and into its own.
        using Vorlake::JuceVorlakeLib::DeclarativeUI::SignalConnector;
        JucedViewComp& rootComp = *controller->GetViewComp();
        auto* tool = slot->FindComponent("Tool A");
        auto* popup = root->FindComponent("MessagePopup");
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(SignalConnector(&rootComp, tool).Connect("SlotLoaded", "CloseComponentVoid"));
        ASSERT_TRUE(SignalConnector(&rootComp, popup).Connect("SlotLoaded", "CloseComponentVoid"));
        rootComp.EmitSlotLoaded();
        EXPECT_FALSE(tool->isVisible()) << "the connection into the slot's UI works";
        const auto connectionsTo = [&rootComp](const void* inTarget) {
            int count = 0;
            for (const auto& [key, connection] : rootComp.GetConnectionTable())
                count += static_cast<const void*>(key.mDestination) == inTarget ? 1 : 0;
            return count;
        };
        const auto* toolSlots = static_cast<const Vorlake::JuceVorlakeLib::DeclarativeUI::Slots*>(tool);
        const auto* popupSlots = static_cast<const Vorlake::JuceVorlakeLib::DeclarativeUI::Slots*>(popup);
        EXPECT_EQ(connectionsTo(toolSlots), 1);

        // Taking the views down gives every moved part back before the slot's UI goes.
        EXPECT_TRUE(controller->CloseSlotViews(1, true));
        // No connection leads into the deleted UI; the root's own stays, and
        // the signal emitted again reaches only what is left.
        EXPECT_EQ(connectionsTo(toolSlots), 0);
        EXPECT_EQ(connectionsTo(popupSlots), 1);
        popup->setVisible(true);
        rootComp.EmitSlotLoaded();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(controller->IsSlotGuiOpen(1));
        EXPECT_EQ(controller->GetSlotUIBuilder(1), nullptr);
        EXPECT_EQ(container->GetNumNamedChildren(), 0);
        EXPECT_EQ(root->FindComponent("Slot 1 Toolbar_Specific")->GetNumNamedChildren(), 0);
        EXPECT_EQ(root->FindComponent("Slot 1 Toolbar_bottom_Specific")->GetNumNamedChildren(), 0);
        EXPECT_EQ(settings->GetNumNamedChildren(), 0);
        // A slot without views only forgets its state.
        EXPECT_FALSE(controller->CloseSlotViews(1, true));
        // A missing GUI file builds nothing.
        EXPECT_FALSE(controller->BuildInstrumentViews(1, "No Such Instrument", false, false));
        EXPECT_EQ(controller->GetSlotUIBuilder(1), nullptr);
        // A superseded instrument has no side-panel views: its light build
        // succeeds without building (its full views are still asked for).
        const std::string superseded = Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(1, true);
        EXPECT_TRUE(controller->BuildInstrumentViews(1, superseded, true, false));
        EXPECT_FALSE(controller->BuildInstrumentViews(1, superseded, false, false));
        EXPECT_EQ(controller->GetSlotUIBuilder(1), nullptr);

        // After a preset load: the slot's instrument is built once and announced each time.
        std::vector<std::string> signals;
        JucedViewComp& rootView = *controller->GetViewComp();
        Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
        ASSERT_TRUE(rootView.GetSignal("CurrentSlotEdited", entry));
        boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)>*>(entry.mValue)
            ->connect([&](int inSlot) { signals.push_back("edited " + std::to_string(inSlot)); });
        for (const char* name : {"SlotLoaded", "CurrentGuiBuildInvalid"})
        {
            ASSERT_TRUE(rootView.GetSignal(name, entry));
            boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void()>*>(entry.mValue)
                ->connect([&signals, name] { signals.emplace_back(name); });
        }
        // The instrument's splash shows while its views are built.
        ASSERT_TRUE(rootView.GetSignal("CurrentGuiVariation", entry));
        boost::any_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SignalOf<void(const std::string&)>*>(entry.mValue)
            ->connect([&](const std::string& inImage) { signals.push_back("splash " + inImage); });
        const auto splashOf = [](std::uint32_t inId) {
            return "splash images/instrument_splash/" + Vorlake::JuceVorlakeLib::InstrumentCatalog::GetName(inId) +
                   ".jpg";
        };
        const std::string instrument = Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(2, false);
        ASSERT_FALSE(instrument.empty());
        {
            // The same instrument with a bottom toolbar that fits.
            std::ifstream organ(folder / "Fixture Organ_gui.xml");
            std::string text((std::istreambuf_iterator<char>(organ)), std::istreambuf_iterator<char>());
            text.replace(text.find("w=\"150\""), 7, "w=\"80\"");
            std::ofstream(folder / (instrument + "_gui.xml")) << text;
        }
        // Nothing is built for a part the current preset does not have.
        controller->BuildSlotGui(1);
        EXPECT_EQ(controller->GetSlotUIBuilder(1), nullptr);
        controller->SetPartInstrument(1, 2);
        ASSERT_EQ(controller->GetSlotInstrumentId(1), 0u);
        controller->BuildSlotGui(1);
        auto* built = controller->GetSlotUIBuilder(1);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(controller->GetSlotViewName(1), instrument);
        controller->BuildSlotGui(1);
        EXPECT_EQ(controller->GetSlotUIBuilder(1), built) << "the same instrument is not built again";
        // An instrument whose views fail to build leaves the slot closed and says so.
        controller->SetPartInstrument(1, 3);
        controller->BuildSlotGui(1);
        EXPECT_EQ(controller->GetSlotUIBuilder(1), nullptr);
        EXPECT_FALSE(controller->IsSlotGuiOpen(1));
        EXPECT_EQ(lines.Count("Building gui failed for "), 1);
        // Choosing the part to edit shows its instrument's views; the whole preset builds none.
        controller->SetPartInstrument(1, 2);
        ASSERT_NE(controller->GetPresetManager(), nullptr);
        controller->GetPresetManager()->SetEditedPart(0);
        EXPECT_EQ(controller->GetSlotUIBuilder(1), nullptr);
        controller->GetPresetManager()->SetEditedPart(1);
        EXPECT_NE(controller->GetSlotUIBuilder(1), nullptr);
        EXPECT_EQ(controller->GetSlotViewName(1), instrument);
        EXPECT_EQ(signals, (std::vector<std::string>{"edited 1", splashOf(2), "SlotLoaded", "splash ", "edited 1",
                                                     "SlotLoaded", "splash ", "edited 1", splashOf(3), "SlotLoaded",
                                                     "splash ", "CurrentGuiBuildInvalid", "edited 1", splashOf(2),
                                                     "SlotLoaded", "splash "}));

        // A part that is the second version of an instrument shows the views
        // of that version's GUI file, the name its description is read under.
        const std::string versioned = Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(40, true);
        ASSERT_NE(versioned, Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(40, false));
        fs::copy_file(folder / (instrument + "_gui.xml"), folder / (versioned + "_gui.xml"));
        controller->SetPartInstrument(1, 40);
        controller->BuildSlotGui(1);
        EXPECT_NE(controller->GetSlotUIBuilder(1), nullptr);
        EXPECT_EQ(controller->GetSlotViewName(1), versioned);
        // Without its side-panel file a light build fails with the old views
        // taken down.
        ASSERT_NE(controller->GetSlotUIBuilder(1)->FindComponent("Tool A"), nullptr);
        EXPECT_FALSE(controller->BuildInstrumentViews(1, versioned, true, false));
        ASSERT_NE(controller->GetSlotUIBuilder(1), nullptr);
        EXPECT_EQ(controller->GetSlotUIBuilder(1)->FindComponent("Tool A"), nullptr);
        // The side-panel build of a superseded part succeeds without building.
        controller->SetLightSlotViews(true);
        controller->SetPartInstrument(1, 1);
        EXPECT_TRUE(controller->BuildLightSlotGui(1));
        EXPECT_EQ(controller->GetSlotUIBuilder(1), nullptr);
        EXPECT_EQ(lines.Count("Building light gui failed for "), 0);
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// The slot's two browser colours: its toolbar's buttons take the second
// as their colour, slot 0's close button the first, with the second as its
// border. Each button still shows its caption, and a toggle keeps the colour.
TEST(SlotViewsTest, TheSlotsColoursPaintItsToolbarButtonsAndTheCloseButton)
{
    namespace fs = std::filesystem;
    constexpr juce::uint32 kFirst = 0xFF2060C0;
    constexpr juce::uint32 kSecond = 0xFFC04020;
    const fs::path folder = WriteHostGui("slotcolours", MainPanel(R"(
  <smartcomponent title="Slot 1 View" x="0" y="100" w="10" h="10"/>
  <smartcomponent title="Slot 1 Toolbar_Specific" x="0" y="0" w="300" h="40"/>
  <button title="Close Instrument View 1" x="700" y="0" w="80" h="30" text="Close" text-color="FFFFFFFF"
          bg-color="FF303030"/>
)"));
    std::ofstream(folder / "Fixture Organ_gui.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><constants><color name="BROWSER_SPEC_COLOR_1" value="FF2060C0"/>
  <color name="BROWSER_SPEC_COLOR_2" value="FFC04020"/></constants>
<components x="0" y="0" w="500" h="300">
  <smartcomponent title="toolbarfile" x="0" y="0" w="500" h="40">
    <smartcomponent title="Toolbar_Specific" x="0" y="0" w="400" h="40">
      <button title="Tool A" x="0" y="0" w="120" h="40" text="Tool" text-color="FFFFFFFF" bg-color="FF000000"
              bg-active-color="FF00FF00"/>
    </smartcomponent>
  </smartcomponent>
</components></rootnode>
)";
    using Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent;
    IPtr<Vst::HostApplication> host;
    IPtr<SlotViewsController> controller = StartSlotViewsController<SlotViewsController>(folder, host);
    ASSERT_TRUE(controller);
    {
        IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        ASSERT_TRUE(controller->BuildInstrumentViews(1, "Fixture Organ", false, false));
        auto* root = controller->GetUIBuilder();
        auto* tool =
            dynamic_cast<Vorlake::JuceVorlakeLib::Button*>(controller->GetSlotUIBuilder(1)->FindComponent("Tool A"));
        auto* close = dynamic_cast<Vorlake::JuceVorlakeLib::Button*>(root->FindComponent("Close Instrument View 1"));
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(root->FindComponent("Slot 1 Toolbar_Specific")->isParentOf(tool)) << "the toolbar moved";
        // The ground at a corner, and caption pixels far from it.
        const auto look = [](juce::Component& inButton, const std::string& inName) {
            const juce::Image picture = actiontest::SnapshotToPng(inButton, inButton.getLocalBounds(), inName);
            const juce::Colour ground = picture.getPixelAt(3, 3);
            int ink = 0;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                {
                    const juce::Colour c = picture.getPixelAt(x, y);
                    ink += std::abs(c.getRed() - ground.getRed()) + std::abs(c.getGreen() - ground.getGreen()) +
                               std::abs(c.getBlue() - ground.getBlue()) >
                           150;
                }
            return std::make_pair(ground.getARGB(), ink);
        };
        const auto [toolGround, toolInk] = look(*tool, "slot_toolbar_button.png");
        EXPECT_EQ(toolGround, kSecond);
        EXPECT_GT(toolInk, 10) << "the toolbar button's caption is drawn";
        const auto [closeGround, closeInk] = look(*close, "slot_close_button.png");
        EXPECT_EQ(closeGround, kFirst);
        EXPECT_GT(closeInk, 10) << "the close button's caption is drawn";
        EXPECT_EQ(close->GetLookColour(SmartComponent::kBorderColour, SmartComponent::kNormalLook).getARGB(), kSecond);
        // On and off again: the off state is the slot's colour, not the GUI file's.
        tool->SetToggleState(true);
        tool->SetToggleState(false);
        EXPECT_EQ(look(*tool, "slot_toolbar_button_toggled.png").first, kSecond);
        controller->CloseSlotViews(1, true);
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// A slot's instrument keeps its own resources in "<name>/resources" beside
// the folder its GUI file lies two levels under (and, outside a "data"
// folder, one level higher): its GUI file includes files from both.
TEST(SlotViewsTest, ASlotsGuiFindsItsInstrumentsOwnResources)
{
    namespace fs = std::filesystem;
    const fs::path folder =
        WriteHostGui("slotresources/top/base/inst/gui",
                     MainPanel(R"(<smartcomponent title="Slot 1 View" x="0" y="100" w="10" h="10"/>)"));
    const std::string name = "Fixture Strings";
    std::ofstream(folder / (name + "_gui.xml")) << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><components x="0" y="0" w="300" h="200">
  <smartcomponent title="Toolbar_Specific" x="0" y="0" w="10" h="10"/>
  <xmlfile_component title="Upper" filename="Fixture Upper.xml"/>
  <xmlfile_component title="Lower" filename="Fixture Lower.xml"/>
</components></rootnode>
)";
    const auto part = [](const std::string& inTitle) {
        return R"(<rootnode><components x="0" y="0" w="100" h="50"><smartcomponent title=")" + inTitle +
               R"(" x="0" y="0" w="10" h="10"/></components></rootnode>)";
    };
    const fs::path outer = folder.parent_path().parent_path().parent_path().parent_path();
    const fs::path first = outer / name / "resources";
    const fs::path second = folder.parent_path().parent_path() / name / "resources";
    fs::create_directories(first);
    fs::create_directories(second);
    std::ofstream(first / "Fixture Upper.xml") << part("Upper Tool");
    std::ofstream(second / "Fixture Lower.xml") << part("Lower Tool");

    Lines lines;
    // The folders are announced in the start-up category.
    struct InitLevel
    {
        int mSaved = CLog::GetInstance()->GetCategoryLevel("init");
        InitLevel() { CLog::GetInstance()->SetCategoryLevel("init", kLogNotice); }
        ~InitLevel() { CLog::GetInstance()->SetCategoryLevel("init", mSaved); }
    } initLevel;
    IPtr<Vst::HostApplication> host;
    IPtr<SlotViewsController> controller = StartSlotViewsController<SlotViewsController>(folder, host);
    ASSERT_TRUE(controller);
    {
        IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        const std::string resourcesBefore = Vorlake::Resources::GetInstance()->GetResourcesFolder();
        EXPECT_TRUE(controller->BuildInstrumentViews(1, name, false, false));
        auto* slot = controller->GetSlotUIBuilder(1);
        ASSERT_NE(slot, nullptr);
        EXPECT_NE(slot->FindComponent("Upper Tool"), nullptr);
        EXPECT_NE(slot->FindComponent("Lower Tool"), nullptr);
        EXPECT_EQ(lines.Count("[BuildUI Slot] Meridox : instrument_resources_path : " + first.string()), 1);
        // The editor's own files are looked for where they were before.
        EXPECT_EQ(Vorlake::Resources::GetInstance()->GetResourcesFolder(), resourcesBefore);
        controller->CloseSlotViews(1, true);
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// An OpenGL background a slot's GUI brings, drawn anew at every frame; it
// covers its parent whenever it is laid out again, and keeps the build flag
// of its render context as the build left it at its end.
class SlotBackground : public Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent,
                       public Vorlake::JuceVorlakeLib::DeclarativeUI::IOpenGLBackground
{
public:
    explicit SlotBackground(const std::string& inTitle) : SmartComponent(inTitle) {}
    void RenderOpenGLBackground() override {}
    // Painted too, for the editor's picture.
    void PaintContent(juce::Graphics& ioGraphics) override { ioGraphics.fillAll(juce::Colour(kColour)); }
    static constexpr juce::uint32 kColour = 0xFF3366CCu;
    void RefreshLayout() override
    {
        if (juce::Component* parent = getParentComponent())
            setBounds(parent->getLocalBounds());
        SmartComponent::RefreshLayout();
    }
    void InitAfterAllGUILoaded(Vorlake::JuceVorlakeLib::DeclarativeUI::SShared& ioShared) override
    {
        SmartComponent::InitAfterAllGUILoaded(ioShared);
        if (const auto* context = GetRenderContext())
            mBuildFlagAtInit = context->GetViewBuildFlag();
    }
    int mBuildFlagAtInit = -1;
};

// The product's builder for the slots, with that background among its widgets.
class SlotBackgroundController : public SlotViewsController
{
public:
    using SlotViewsController::SlotViewsController;
    std::unique_ptr<JucedUIBuilder>
    CreateUIBuilder(std::uint32_t inSlot, Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent& ioRoot) override
    {
        if (inSlot == 0)
            return SlotViewsController::CreateUIBuilder(inSlot, ioRoot);
        return std::make_unique<Builder>(*this, &ioRoot, inSlot);
    }

private:
    class Builder : public Vorlake::KYV::KYVUIBuilder
    {
    public:
        using KYVUIBuilder::KYVUIBuilder;

    protected:
        std::unique_ptr<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent>
        CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
        {
            if (std::string_view(inNode.name(), inNode.name_size()) == "slotbackground")
                return std::make_unique<SlotBackground>(inTitle);
            return KYVUIBuilder::CreateCustomComponent(inNode, inTitle);
        }
    };
};

// What the slot's views take of the editor they are shown in, and give back:
// the editor's frames are held off while they build, the slot's later
// connections reach the editor's components, its OpenGL background gets
// frames at the frame rate and goes with it, and its widgets lay themselves
// out in the container.
TEST(SlotViewsTest, ASlotsViewsJoinTheEditorsFramesLookupsAndLayoutWhileShown)
{
    namespace fs = std::filesystem;
    const fs::path folder = WriteHostGui("slotframes", MainPanel(R"(
  <smartcomponent title="Slot 1 View" x="0" y="100" w="10" h="10"/>
  <smartcomponent title="Editor Label" x="0" y="0" w="100" h="20"/>
)"));
    std::ofstream(folder / "Fixture Organ_gui.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><components x="0" y="0" w="500" h="300" opengl-bg="Slot Background">
  <slotbackground title="Slot Background" x="0" y="0" w="1" h="1"/>
  <smartcomponent title="toolbarfile" x="0" y="0" w="500" h="40">
    <smartcomponent title="Toolbar_Specific" x="0" y="0" w="400" h="40"/>
  </smartcomponent>
</components></rootnode>
)";
    IPtr<Vst::HostApplication> host;
    IPtr<SlotBackgroundController> controller = StartSlotViewsController<SlotBackgroundController>(folder, host);
    ASSERT_TRUE(controller);
    {
        IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        auto* root = controller->GetUIBuilder();
        JucedViewComp& rootComp = *controller->GetViewComp();
        Vorlake::JuceVorlakeLib::RenderContext& context = rootComp.GetViewRenderContext();
        ASSERT_EQ(root->FindComponent("Slot 1 View")->GetRenderContext(), &context);
        EXPECT_EQ(rootComp.GetOpenGLBackground(), nullptr);
        EXPECT_FALSE(context.MustRepaintContinuously());

        ASSERT_TRUE(controller->BuildInstrumentViews(1, "Fixture Organ", false, false));
        auto* slot = controller->GetSlotUIBuilder(1);
        ASSERT_NE(slot, nullptr);
        auto* background = dynamic_cast<SlotBackground*>(slot->FindComponent("Slot Background"));
        ASSERT_NE(background, nullptr);
        // The editor's frames were held off the tree while the views were
        // built, and drawn again after.
        EXPECT_EQ(background->mBuildFlagAtInit, 1);
        EXPECT_EQ(context.GetViewBuildFlag(), 0);
        // The slot's background is the editor's now, and the editor's
        // frames come at the frame rate to draw it.
        EXPECT_EQ(rootComp.GetOpenGLBackground(), background);
        EXPECT_TRUE(context.MustRepaintContinuously());
        // Laid out again in the container: it covers the slot's whole view.
        EXPECT_EQ(background->getBounds(), juce::Rectangle<int>(0, 0, 500, 300));
        const juce::Image editor = actiontest::SnapshotToPng(rootComp, {0, 0, 800, 600}, "editor_slot_background.png");
        EXPECT_EQ(editor.getPixelAt(490, 390), juce::Colour(SlotBackground::kColour));
        EXPECT_NE(editor.getPixelAt(510, 390), juce::Colour(SlotBackground::kColour));
        // A connection the slot's UI makes from now on may lead to the
        // editor's components; its own names stay its own.
        auto& shared = slot->GetShared();
        EXPECT_EQ(shared.mLinkedShared, &root->GetShared());
        auto* label = root->FindComponent("Editor Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(&shared.GetSlotsByName("Editor Label"),
                  static_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::Slots*>(label));
        EXPECT_EQ(&shared.GetSlotsByName("Slot Background"),
                  static_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::Slots*>(background));
        std::string actions = R"(<actions><connect signal="SwitchToNotVisible" src="Slot Background"
            slot="CloseComponentVoid" dest="Editor Label"/></actions>)";
        XmlRapidDocument document;
        document.parse<0>(actions.data());
        EXPECT_TRUE(slot->BuildActionsNode(document.first_node("actions"))) << slot->GetLastError();
        background->setVisible(false);
        EXPECT_FALSE(label->isVisible()) << "the slot's signal reaches the editor's label";
        background->setVisible(true);
        label->setVisible(true);
        // A flag the editor had raised itself is left raised by a build.
        context.SetViewBuildFlag(1);
        ASSERT_TRUE(controller->BuildInstrumentViews(1, "Fixture Organ", false, false));
        EXPECT_EQ(context.GetViewBuildFlag(), 1);
        context.SetViewBuildFlag(0);
        slot = controller->GetSlotUIBuilder(1);
        ASSERT_NE(slot, nullptr);

        // Taken down, the slot unlinks before its builder goes (here it stays:
        // the editor has lost the container) ...
        auto& components = root->GetShared().mComponents;
        auto* container = components["Slot 1 View"];
        components.erase("Slot 1 View");
        controller->CloseSlotViews(1, true);
        ASSERT_EQ(controller->GetSlotUIBuilder(1), slot);
        EXPECT_EQ(slot->GetShared().mLinkedShared, nullptr);
        EXPECT_THROW(slot->GetShared().GetSlotsByName("Editor Label"), Vorlake::CException);
        components["Slot 1 View"] = container;
        // ... and its background leaves the editor, whose frames stop.
        controller->CloseSlotViews(1, true);
        EXPECT_EQ(controller->GetSlotUIBuilder(1), nullptr);
        EXPECT_EQ(rootComp.GetOpenGLBackground(), nullptr);
        EXPECT_FALSE(context.MustRepaintContinuously());
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST(SlotViewsTest, ARebuildGivesTheNewRootTheAudioSettingsStateAndDumpsTheParameters)
{
    namespace fs = std::filesystem;
    const fs::path folder = WriteHostGui("rebuildaudio", MainPanel(R"(
  <smartcomponent title="Audio Settings" x="0" y="0" w="100" h="40"/>
)") + R"(<actions>
  <connect signal="SetAudioSettingsEnabled" src="View Component" slot="SetEnabled" dest="Audio Settings"/>
</actions>
)");
    Lines lines;
    IPtr<SlotViewsController> controller = owned(new SlotViewsController((folder / "Host_gui.xml").string()));
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    {
        IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
        auto* base = dynamic_cast<JucedBaseView*>(view.get());
        ASSERT_NE(base, nullptr);
        const auto enabled = [&] {
            auto* button = controller->GetUIBuilder()->FindComponent("Audio Settings");
            EXPECT_NE(button, nullptr);
            return button != nullptr && button->isEnabled();
        };
        // A plug-in host has no audio settings: the rebuilt button says so too.
        ASSERT_TRUE(base->Rebuild());
        EXPECT_FALSE(enabled());
        HostMessages standalone;
        base->AttachStandaloneHost(&standalone);
        EXPECT_TRUE(enabled());
        ASSERT_TRUE(base->Rebuild());
        EXPECT_TRUE(enabled()) << "the stand-alone host's button stays usable after Shift+R";

        // The parameter list for the GUI author, on the desktop: the MIDI
        // controller helpers only when all are asked for; internal ones always.
        const fs::path dump = fs::path(Vorlake::GetKnownFolderPath(FOLDERID_Desktop)) / "param.txt";
        fs::create_directories(dump.parent_path());
        const auto entries = [&] {
            std::ifstream in(dump);
            std::vector<std::string> found;
            for (std::string line; std::getline(in, line);)
                if (line.rfind("Param: ", 0) == 0)
                    found.push_back(line);
            return found;
        };
        const auto* descriptors = FindInstrumentParamDesc(controller->GetSlotInstrumentId(0));
        ASSERT_NE(descriptors, nullptr);
        std::size_t helpers = 0;
        for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
            helpers += descriptor.mDisplayName.find("MIDI CC helper ") != std::string::npos ? 1 : 0;
        const std::size_t total =
            descriptors->mVstParamDescriptors.size() + descriptors->mInternalParamDescriptors.size();
        // Asked as the build context asks: through its parameter generator.
        Vorlake::JuceVorlakeLib::DeclarativeUI::IParameterControllerGenerator& generator =
            *controller->GetUIBuilder()->GetShared().mUIBuilder;
        generator.DumpParameters(false);
        EXPECT_EQ(entries().size(), total - helpers);
        generator.DumpParameters(true);
        const std::vector<std::string> all = entries();
        ASSERT_EQ(all.size(), total);
        // The last entry is the last internal parameter, with bit 31 set.
        EXPECT_NE(all.back().find(" - Id:-"), std::string::npos) << all.back();
        EXPECT_EQ(lines.Count("Parameters Infos Done"), 2);
        EXPECT_EQ(lines.Count("Parameters Infos"), 4) << "each dump logs its start and its end";
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST(JucedUIBuilderTest, AParameterEntryIsPaddedAndListsItsItems)
{
    Vorlake::WrapperLib::ItemList items;
    items.mNames = {"Sine", "Saw"};
    ParamDescriptor descriptor;
    descriptor.mDisplayName = "Osc Wave";
    descriptor.mItemList = &items;
    std::ostringstream out;
    JucedUIBuilder::WriteParameterEntry(out, descriptor, -2147483000, 0.5f);
    EXPECT_EQ(out.str(), "Param: Osc Wave             - Id:-2147483000 - Val: 0.5   \n ---- Sine\n ---- Saw\n");
    descriptor.mItemList = nullptr;
    out.str("");
    JucedUIBuilder::WriteParameterEntry(out, descriptor, 12, 1.0f);
    EXPECT_EQ(out.str(), "Param: Osc Wave             - Id:12     - Val: 1     \n");
}

// -- Macro widgets -------------------------------------------------------------------------------

TEST_F(EditorTest, TheMacroTagsBuildTheRealWidgetsOverTheControllersManager)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_editor_macro_widgets";
    std::filesystem::create_directories(folder);
    const auto build = [&](JucedUIBuilder& ioBuilder, const std::string& inComponents) {
        const std::filesystem::path path = folder / "gui.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        return ioBuilder.BuildUIFromXML(path.string(), nullptr);
    };
    ParamMappingMgr& manager = mController->GetParamMappingMgr();
    const std::int32_t masterVol = manager.FindParamIdByName(0, "MasterVol").value_or(-1);
    ASSERT_NE(masterVol, -1);
    {
        JucedViewComp root;
        root.setSize(400, 300);
        JucedUIBuilder builder(*mController, &root, 0);
        ASSERT_TRUE(build(builder, "<param-selector title=\"Sel\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" "
                                   "param=\"MasterVol\" mapping-index=\"0\"/>"))
            << builder.GetLastError();
        auto* selector = dynamic_cast<Vorlake::JuceVorlakeLib::ParamSelector*>(root.FindChild("Sel", true));
        ASSERT_NE(selector, nullptr) << "a placeholder was built";
        EXPECT_EQ(manager.GetParamSelectors(masterVol),
                  (std::vector<Vorlake::JuceVorlakeLib::ParamSelector*>{selector}));
    }
    EXPECT_TRUE(manager.GetParamSelectors(masterVol).empty()) << "the destroyed selector is forgotten";

    // The panel looks for its rows once the GUI is built: a GUI without them
    // is the panel's own error, which a placeholder would never raise.
    JucedViewComp root;
    root.setSize(400, 300);
    JucedUIBuilder builder(*mController, &root, 0);
    EXPECT_FALSE(build(builder, "<macro-content-panel title=\"Panel\" x=\"0\" y=\"0\" w=\"100\" h=\"20\"/>"));
    EXPECT_NE(builder.GetLastError().find("Error in MacroContentPanel mButton"), std::string::npos)
        << builder.GetLastError();
    std::filesystem::remove_all(folder);
}

// An editor opened after the preset was loaded (the usual case): once it is
// built its selectors show what their macro slots drive, an empty slot a
// blank box, and a selector without index the macro's own name.
TEST_F(EditorTest, ANewEditorsSelectorsShowWhatTheirMacroDrives)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_editor_selector_texts";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "gui.xml";
    std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">"
                        << "<param-selector title=\"First\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" param=\"Macro1\" "
                           "mapping-index=\"0\"/>"
                        << "<param-selector title=\"Second\" x=\"0\" y=\"20\" w=\"100\" h=\"20\" param=\"Macro1\" "
                           "mapping-index=\"1\"/>"
                        << "<param-selector title=\"Empty\" x=\"0\" y=\"40\" w=\"100\" h=\"20\" param=\"Macro1\" "
                           "mapping-index=\"5\"/>"
                        << "<param-selector title=\"Whole\" x=\"0\" y=\"60\" w=\"100\" h=\"20\" param=\"Macro1\"/>"
                        << "</components></rootnode>";
    JucedViewComp root;
    root.setSize(400, 300);
    JucedUIBuilder builder(*mController, &root, 0);
    {
        const BaseController::EditorBuildScope building(*mController);
        ASSERT_TRUE(builder.BuildUIFromXML(path.string(), nullptr)) << builder.GetLastError();
    }
    const auto text = [&](const char* inTitle) {
        auto* selector = dynamic_cast<Vorlake::JuceVorlakeLib::ParamSelector*>(root.FindChild(inTitle, true));
        return selector != nullptr ? selector->GetTextDrawable().GetText() : std::string("(none)");
    };
    EXPECT_EQ(text("First"), "Op 2 Output Level");
    EXPECT_EQ(text("Second"), "");
    EXPECT_EQ(text("Empty"), "");
    EXPECT_EQ(text("Whole"), "Brightness");

    // A reload after the first slot was emptied (as a preset without it
    // would leave it) shows no stale target there.
    const auto [storage, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "Macro1_Mapped0");
    ASSERT_TRUE(found);
    const std::int32_t none = -1;
    ParamValue empty;
    empty.SetData(&none, sizeof none);
    mController->SetParamValue(BaseController::kSourceEditor, storage, empty);
    mController->GetParamMappingMgr().LoadCurrentSlot(2, false, false, false, 0);
    EXPECT_EQ(text("First"), "");
    std::filesystem::remove_all(folder);
}

// -- Product envelope widgets ----------------------------------------------------------------------

// The product's builder makes the envelope widgets by their tags over the
// controller's parameters; a product tag without a title is refused.
TEST_F(EditorTest, TheProductBuilderMakesTheEnvelopeWidgets)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_editor_product_envelopes";
    std::filesystem::create_directories(folder);
    const auto build = [&](JucedUIBuilder& ioBuilder, const std::string& inComponents) {
        const std::filesystem::path path = folder / "gui.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        return ioBuilder.BuildUIFromXML(path.string(), nullptr);
    };
    std::string params;
    for (const char* stage : {"Attack", "Peak", "Decay", "Sustain", "Release", "Delay"})
        params += std::string("<multiple_params param=\"Op 1 DADSR ") + stage + "\" title=\"" +
                  juce::String(stage).toLowerCase().toStdString() + "\"/>";
    {
        JucedViewComp root;
        root.setSize(400, 300);
        Vorlake::KYV::KYVUIBuilder builder(*mController, &root, 0);
        ASSERT_TRUE(
            build(builder, "<kyvdadsr title=\"D\" x=\"0\" y=\"0\" w=\"400\" h=\"200\">" + params + "</kyvdadsr>"))
            << builder.GetLastError();
        auto* dadsr = dynamic_cast<Vorlake::KYV::KyvDadsr*>(root.FindChild("D", true));
        ASSERT_NE(dadsr, nullptr);
        for (int entry = Vorlake::KYV::KyvDadsr::kAttack; entry <= Vorlake::KYV::KyvDadsr::kDelay; ++entry)
            EXPECT_GE(dadsr->GetEntryParam(entry), 0) << entry;
        EXPECT_EQ(dadsr->GetHandle(2).GetCentre().y, 23) << "the peak's default of 1 at the top inset";
    }
    JucedViewComp root;
    root.setSize(400, 300);
    Vorlake::KYV::KYVUIBuilder builder(*mController, &root, 0);
    EXPECT_FALSE(build(builder, "<kyvdadsr x=\"0\" y=\"0\" w=\"400\" h=\"200\">" + params + "</kyvdadsr>"));
    EXPECT_NE(builder.GetLastError().find("Attribute (title) required not defined"), std::string::npos)
        << builder.GetLastError();
    std::filesystem::remove_all(folder);
}

// -- Display widgets on internal parameters ----------------------------------------------------------

// The header's scope and meters and the step sequencer's playing step read the
// engine's display values, internal parameters whose ids carry bit 31 (negative
// as int): each finds its parameter's binding, and the scope is built, not refused.
TEST_F(EditorTest, DisplayWidgetsOfTheShippedGuiBindTheEnginesInternalParameters)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    JucedUIBuilder& builder = *mController->GetUIBuilder();
    ASSERT_NE(dynamic_cast<Vorlake::JuceVorlakeLib::Oscilloscope*>(builder.FindComponent("Output Scope")), nullptr)
        << builder.GetLastError();
    struct Case
    {
        const char* mWidget;
        std::vector<const char*> mParams;
    };
    for (const Case& c : {Case{"Output Scope", {"OscopeStream", "OscopeFreq"}}, Case{"Fx1 Meter", {"Fx1CompMeter"}},
                          Case{"Fx4 Meter", {"Fx4CompMeter"}}, Case{"Seq Arp Step Sequencer View", {"SeqState"}}})
    {
        auto* widget = dynamic_cast<IViewControlled*>(builder.FindComponent(c.mWidget));
        ASSERT_NE(widget, nullptr) << c.mWidget;
        for (const char* name : c.mParams)
        {
            const auto [id, found] = FindSlotParamIdByName(mController->GetSlotInstrumentId(0), 0, name);
            ASSERT_TRUE(found) << name;
            ASSERT_TRUE(ParamId(id).IsInternal()) << name;
            EXPECT_NE(Vorlake::JuceVorlakeLib::Envelopes::FindController(*widget, static_cast<int>(id)), nullptr)
                << c.mWidget << " does not bind " << name;
        }
    }
}

// The GUI has no size parameter: the size the user chose lives in the
// controller, and an editor built again (a rebuild with or without an open
// view) opens at it, content zoomed with it; the first build and a builder
// choosing its starting size record nothing.
// The shipped file states its lengths at its last size (200 %): at each size
// the editor gives its widgets and the menus' font that size's share of it,
// so a section title's text and box are half their file size at 100 %, as
// the page was designed, and the file's size at 200 %.
TEST_F(EditorTest, EveryShippedSizeGivesTheWidgetsAndTheMenusItsShareOfTheFileSize)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    const auto& resolutions = mController->GetUIBuilder()->GetShared().mResolutions;
    ASSERT_EQ(resolutions.size(), 4u);
    ASSERT_EQ(resolutions.back().mName, "200%");
    auto* title = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent*>(
        mController->GetUIBuilder()->FindComponent("Algorithm Algorithm Title"));
    ASSERT_NE(title, nullptr);
    auto* look = Vorlake::JuceVorlakeLib::ALookAndFeel::GetInstance();
    std::vector<float> fontAtFileSize;
    for (const auto& [name, width, height] : std::vector<std::tuple<std::string, int, int>>{
             {"100%", 800, 600}, {"125%", 1000, 750}, {"150%", 1200, 900}, {"200%", 1600, 1200}})
    {
        SCOPED_TRACE(name);
        mController->GetUIBuilder()->SetResolution(name);
        const float share = float(std::stoi(name)) / 200.0f;
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), width);
        EXPECT_EQ(size.getHeight(), height);
        EXPECT_FLOAT_EQ(mController->GetUIBuilder()->GetShared().mUIScale, share);
        EXPECT_FLOAT_EQ(mController->GetViewComp()->GetRenderScale(), share);
        EXPECT_FLOAT_EQ(title->GetRenderScale(), share);
        EXPECT_FLOAT_EQ(look->getPopupMenuFont().getHeight() / look->GetDefaultFont().getHeight(), share);
        // The font at the size's share of its height at 200 %.
        fontAtFileSize.push_back(title->GetTextFont().getHeight() / share);
        EXPECT_EQ(title->getHeight(), int(std::lround(28 * share))) << "the title's box follows the root";
    }
    ASSERT_EQ(fontAtFileSize.size(), 4u);
    for (const float height : fontAtFileSize)
        EXPECT_NEAR(height, fontAtFileSize.back(), 0.01f);
}

TEST_F(EditorTest, AChosenSizeComesBackWhenTheEditorIsBuiltAgain)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(mController->GetChosenResolution(), "");
    struct Case
    {
        const char* mWay;
        std::function<void(IPlugView&)> mChoose;
        const char* mResolution;
        int mWidth;
        int mHeight;
    };
    const std::vector<Case> cases = {
        {"zoom key", [](IPlugView& ioView) { ioView.onKeyDown('+', 0, kHostCtrl); }, "125%", 1000, 750},
        {"zoom in", [this](IPlugView&) { mController->GetUIBuilder()->SelectNextResolution(); }, "150%", 1200, 900},
        {"resize corner", [this](IPlugView&) { mController->GetUIBuilder()->SetResolution("200%"); }, "200%", 1600,
         1200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWay);
        c.mChoose(*view);
        EXPECT_EQ(mController->GetChosenResolution(), c.mResolution);
        // Closed and opened again: the kept GUI, at the size.
        view = nullptr;
        view = Open();
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), c.mWidth);
        // Rebuilt under the open view, then rebuilt while no view is open.
        const int loads = mController->GetGuiLoadCount();
        ASSERT_TRUE(dynamic_cast<JucedBaseView*>(view.get())->Rebuild());
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_EQ(mController->GetGuiLoadCount(), loads + 1 + round);
            ASSERT_EQ(view->getSize(&size), kResultOk);
            EXPECT_EQ(size.getWidth(), c.mWidth);
            EXPECT_EQ(size.getHeight(), c.mHeight);
            EXPECT_EQ(mController->GetUIBuilder()->GetShared().mCurrentResolution, c.mResolution);
            // The file is laid out at its last size (1600 px wide): the
            // widgets and the menus' font measure by the size's share of it.
            EXPECT_FLOAT_EQ(mController->GetViewComp()->GetRenderScale(), float(c.mWidth) / 1600.0f);
            auto* look = Vorlake::JuceVorlakeLib::ALookAndFeel::GetInstance();
            EXPECT_FLOAT_EQ(look->getPopupMenuFont().getHeight() / look->GetDefaultFont().getHeight(),
                            float(c.mWidth) / 1600.0f);
            EXPECT_EQ(mController->GetChosenResolution(), c.mResolution);
            if (round == 0)
            {
                view = nullptr;
                ASSERT_TRUE(mController->LoadGui());
                view = Open();
            }
        }
    }
}

// A host's onSize, even to one of the GUI's sizes, sizes the view (the root
// follows it) but selects no resolution, and checkSizeConstraint answers the
// root's size whatever is asked. The editor's zoom keys change the
// resolution, and the host is asked to follow.
TEST_F(EditorTest, AHostsSizeLeavesTheEditorsResolutionAlone)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* base = dynamic_cast<JucedBaseView*>(view.get());
    ASSERT_NE(base, nullptr);
    auto* builder = mController->GetUIBuilder();
    const std::string opened = builder->GetShared().mCurrentResolution;
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(size.getWidth(), 800);
    ASSERT_EQ(size.getHeight(), 600);
    for (const auto& [width, height] : {std::pair{1200, 900}, {1600, 1200}, {1000, 750}, {640, 480}})
    {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ViewRect hosts(0, 0, width, height);
        EXPECT_EQ(view->onSize(&hosts), kResultOk);
        EXPECT_EQ(base->getWidth(), width);
        EXPECT_EQ(base->getHeight(), height);
        EXPECT_EQ(builder->GetShared().mCurrentResolution, opened);
        EXPECT_EQ(mController->GetChosenResolution(), "");
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), width);
        EXPECT_EQ(size.getHeight(), height);
    }
    EXPECT_EQ(view->onSize(nullptr), kResultOk);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), kResultFalse);
    struct Case
    {
        const char* mResolution;
        ViewRect mAsked;
        ViewRect mAnswer;
    };
    for (const Case& c : {Case{"100%", ViewRect(10, 20, 1610, 1220), ViewRect(10, 20, 810, 620)},
                          Case{"100%", ViewRect(0, 0, 1200, 900), ViewRect(0, 0, 800, 600)},
                          Case{"100%", ViewRect(5, 5, 5, 5), ViewRect(5, 5, 805, 605)},
                          Case{"150%", ViewRect(0, 0, 1600, 1200), ViewRect(0, 0, 1200, 900)},
                          Case{"150%", ViewRect(0, 0, 800, 600), ViewRect(0, 0, 1200, 900)}})
    {
        SCOPED_TRACE(std::string(c.mResolution) + " asked " + std::to_string(c.mAsked.getWidth()));
        builder->SetResolution(c.mResolution);
        ViewRect asked = c.mAsked;
        ASSERT_EQ(view->checkSizeConstraint(&asked), kResultOk);
        EXPECT_EQ(asked.left, c.mAnswer.left);
        EXPECT_EQ(asked.top, c.mAnswer.top);
        EXPECT_EQ(asked.right, c.mAnswer.right);
        EXPECT_EQ(asked.bottom, c.mAnswer.bottom);
        EXPECT_EQ(builder->GetShared().mCurrentResolution, c.mResolution);
    }

    // The zoom keys, as a host passes them on: the frame is asked for each
    // new size, and its onSize with it keeps the zoomed resolution.
    builder->SetResolution("100%");
    IPtr<RecordingFrame> frame = owned(new RecordingFrame());
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    for (const auto& [key, modifiers, resolution, width] : {std::tuple{char16('+'), kHostCtrl, "125%", 1000},
                                                            {char16('='), kHostCtrl | kHostShift, "150%", 1200},
                                                            {char16('-'), kHostCtrl, "125%", 1000}})
    {
        SCOPED_TRACE(resolution);
        frame->mResizes.clear();
        EXPECT_EQ(view->onKeyDown(key, 0, int16(modifiers)), kResultTrue);
        EXPECT_EQ(builder->GetShared().mCurrentResolution, resolution);
        ASSERT_FALSE(frame->mResizes.empty()) << "the host was never asked for the new size";
        EXPECT_EQ(frame->mResizes.back().getWidth(), width);
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), width);
        EXPECT_EQ(base->getWidth(), width);
    }
    view->setFrame(nullptr);
}

// The desktop's displays replaced for one test and put back at its end
// (nothing refreshes them while a test runs on the X server of the tests).
class ScopedDisplays
{
public:
    using Display = juce::Displays::Display;
    explicit ScopedDisplays(const std::vector<Display>& inDisplays)
        : mDisplays(const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays())), mKept(mDisplays.displays)
    {
        mDisplays.displays.clearQuick();
        for (const Display& display : inDisplays)
            mDisplays.displays.add(display);
    }
    ~ScopedDisplays() { mDisplays.displays = mKept; }
    static Display Make(juce::Rectangle<int> inArea, bool inMain, double inScale = 1.0)
    {
        Display display{};
        display.isMain = inMain;
        display.totalArea = inArea;
        display.userArea = inArea;
        display.topLeftPhysical = inArea.getTopLeft();
        display.scale = inScale;
        display.dpi = 96.0 * inScale;
        return display;
    }

private:
    juce::Displays& mDisplays;
    juce::Array<Display> mKept;
};

// The first build fits the editor to the display under its root, less the
// frame of the host's window; the user area and the resolutions are both in
// logical pixels, so a high-density display does not widen the fit.
TEST_F(EditorTest, TheFirstBuildFitsTheDisplayUnderTheEditorLessTheWindowFrame)
{
    const int frame = 2 * GetThemeSysSize(nullptr, SM_CXPADDEDBORDER) + GetThemeSysSize(nullptr, SM_CYSIZE);
    ASSERT_GT(frame, 0);
    using Area = juce::Rectangle<int>;
    struct Case
    {
        const char* mWhat;
        std::vector<ScopedDisplays::Display> mDisplays;
        const char* mKept;
        const char* mOpens;
    };
    const std::vector<Case> cases = {
        {"the root's display, not a small primary one",
         {ScopedDisplays::Make(Area(4000, 0, 1000, 700), true), ScopedDisplays::Make(Area(0, 0, 1920, 1200), false)},
         "150%",
         "150%"},
        {"the small primary display when it is the one under the root",
         {ScopedDisplays::Make(Area(0, 0, 1000, 700), true), ScopedDisplays::Make(Area(4000, 0, 1920, 1200), false)},
         "150%",
         "100%"},
        {"a kept size that fits the screen only without the frame",
         {ScopedDisplays::Make(Area(0, 0, 1920, 900 + frame), true)},
         "150%",
         "100%"},
        {"a kept size with room for the frame",
         {ScopedDisplays::Make(Area(0, 0, 1920, 901 + frame), true)},
         "150%",
         "150%"},
        // 150 % (1200 wide) is below twice the width: a scaled width would take it.
        {"a narrow display of scale 2", {ScopedDisplays::Make(Area(0, 0, 790, 1200), true, 2.0)}, "", "100%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const ScopedDisplays displays(c.mDisplays);
        mController->SetChosenResolution(c.mKept);
        ASSERT_TRUE(mController->LoadGui());
        ASSERT_NE(mController->GetUIBuilder(), nullptr);
        EXPECT_EQ(mController->GetUIBuilder()->GetShared().mCurrentResolution, c.mOpens);
        EXPECT_EQ(mController->GetChosenResolution(), c.mKept) << "the fit is no choice of the user's";
    }
}

// The editors' shared look and feel, colours, fonts and images go with the
// last instance (a host unloading the module afterwards keeps none of them),
// not with an earlier one, and the next instance's editor makes them again.
TEST(EditorSharedObjects, GoWithTheLastInstanceAndComeBackWithTheNextEditor)
{
    namespace Lib = Vorlake::JuceVorlakeLib;
    controllertest::IsolatedHome();
    const auto shared = [] {
        return std::vector<bool>{Lib::ALookAndFeel::HasInstance(), Lib::AColour::HasInstance(),
                                 Lib::AFont::HasInstance(), Lib::VorlakeImageManager::HasInstance()};
    };
    const auto openEditor = [](EditorController& ioController) {
        IPtr<IPlugView> view = owned(ioController.createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        ViewRect size;
        EXPECT_EQ(view->getSize(&size), kResultOk);
        EXPECT_GT(size.getWidth(), 0);
        // The look and feel and the colours come with the first paint.
        (void)Lib::ALookAndFeel::GetInstance();
    };
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        IPtr<EditorController> first = owned(new EditorController());
        IPtr<EditorController> second = owned(new EditorController());
        ASSERT_EQ(first->initialize(host->unknownCast()), kResultOk);
        ASSERT_EQ(second->initialize(host->unknownCast()), kResultOk);
        openEditor(*first);
        EXPECT_EQ(shared(), std::vector<bool>(4, true)) << "an editor makes them";
        EXPECT_EQ(first->terminate(), kResultOk);
        first = nullptr;
        EXPECT_EQ(shared(), std::vector<bool>(4, true)) << "another instance is left";
        openEditor(*second);
        EXPECT_EQ(second->terminate(), kResultOk);
        second = nullptr;
        EXPECT_EQ(shared(), std::vector<bool>(4, false)) << "the last instance took them";
    }
}

} // namespace

namespace
{
// The drawn glyphs of a text slider's text, without blanks, and the text
// itself without blanks: equal when nothing is cut.
std::pair<std::string, std::string> DrawnAndWhole(const Vorlake::JuceVorlakeLib::TextSlider& inSlider)
{
    const std::string shown = inSlider.GetText();
    juce::GlyphArrangement glyphs;
    inSlider.GetTextDrawable().LayoutText(glyphs, shown, true);
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (!glyphs.getGlyph(i).isWhitespace())
            drawn += juce::String::charToString(glyphs.getGlyph(i).getCharacter());
    return {drawn.toStdString(), juce::String::fromUTF8(shown.c_str()).removeCharacters(" \n\t").toStdString()};
}

void CollectTextSliders(juce::Component& inTree, std::vector<Vorlake::JuceVorlakeLib::TextSlider*>& ioSliders)
{
    if (auto* slider = dynamic_cast<Vorlake::JuceVorlakeLib::TextSlider*>(&inTree))
        ioSliders.push_back(slider);
    for (int i = 0; i < inTree.getNumChildComponents(); ++i)
        CollectTextSliders(*inTree.getChildComponent(i), ioSliders);
}
} // namespace

// Every value field of the shipped editor shows its whole text (with its
// unit where it writes one) across its range and at its default: no glyph is
// cut at the field's edge.
TEST_F(EditorTest, EveryTextSliderOfTheShippedEditorShowsItsWholeText)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    std::vector<Vorlake::JuceVorlakeLib::TextSlider*> sliders;
    CollectTextSliders(*mController->GetViewComp(), sliders);
    ASSERT_GT(sliders.size(), 1000u);
    std::set<std::string> reported;
    for (auto* slider : sliders)
    {
        if (!slider->HasController())
            continue;
        const int id = slider->GetShownParamId();
        ASSERT_GE(id, 0) << slider->getName();
        const auto& controller = slider->GetParameterController(id);
        std::vector<float> values = {controller.GetDefaultNormalizedValue()};
        for (int step = 0; step <= 16; ++step)
            values.push_back(static_cast<float>(step) / 16.0f);
        for (const float value : values)
        {
            mController->SetParamValue(BaseController::kSourceEditor, static_cast<std::uint32_t>(id),
                                       ParamValue(value));
            const auto [drawn, whole] = DrawnAndWhole(*slider);
            // One line per parameter kind is enough to read.
            std::string kind = controller.GetName();
            kind.erase(std::remove_if(kind.begin(), kind.end(), [](char c) { return c >= '0' && c <= '9'; }),
                       kind.end());
            if (drawn != whole && reported.insert(kind).second)
                ADD_FAILURE() << slider->getName() << " at " << value << " shows \"" << slider->GetText()
                              << "\", drawn \"" << drawn << "\"";
        }
    }
}
