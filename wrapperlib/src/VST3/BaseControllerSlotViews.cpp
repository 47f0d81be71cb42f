// The instruments of slots 1 and 2 shown inside slot 0's editor: each has
// its own UI builder and GUI file, rendered in slot 0's "Slot n View"; its
// toolbars and settings panel move into slot 0's containers while it is open
// and go back before it is taken down.
#include "VST3/BaseController.h"

#include "DeclarativeUI/BaseViewOpenGLAdapter.h"
#include "DeclarativeUI/SignalConnector.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "Params/EditSource.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetManager/PresetManager.h"
#include "VorlakeImageManager.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "graphics/RenderContext.h"
#include "widgets/Button.h"
#include "widgets/toplevel/MessageManager.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace Vorlake::WrapperLib
{

using JuceVorlakeLib::DeclarativeUI::SmartComponent;

namespace
{
// "GUI Visible" among the reserved internal parameters.
constexpr std::uint32_t kSlotGuiVisible = 14;

std::string SlotName(const char* inPrefix, std::uint32_t inSlot, const char* inSuffix)
{
    return std::string(inPrefix) + std::to_string(inSlot) + inSuffix;
}

// Takes the named child out of its owner and makes it an owned named child
// of the receiver, last in its z-order.
SmartComponent* MoveNamedChild(SmartComponent* inOwner, const std::string& inName, SmartComponent* inReceiver)
{
    if (inOwner == nullptr || inReceiver == nullptr)
        return nullptr;
    std::unique_ptr<SmartComponent> child = inOwner->DetachChild(inName, false);
    if (!child)
        return nullptr;
    SmartComponent* moved = child.release();
    moved->setVisible(true);
    inReceiver->addAndMakeVisible(moved);
    inReceiver->AddSmartChild(moved);
    return moved;
}

// A toolbar sits right-aligned in its container, a quarter of its height from
// the right edge, centred vertically (never above the top).
void PlaceToolbar(SmartComponent& ioToolbar, const SmartComponent& inContainer)
{
    int width = 0;
    for (const auto& record : ioToolbar.GetChildRecords())
        if (record.mChild != nullptr)
            width = std::max(width, record.mChild->getRight());
    const int height = ioToolbar.getHeight();
    ioToolbar.setBounds(inContainer.getWidth() - height / 4 - width,
                        std::max(0, (inContainer.getHeight() - height) / 2), width, height);
    ioToolbar.setVisible(true);
}

// Slots 1 and 2 have instrument views of their own.
bool IsInstrumentViewSlot(std::uint32_t inSlot)
{
    // Past the slot records an index would read beyond the tables of
    // builders, names and records (a crash). Slot 0 is the editor itself:
    // taking "its" views down would clear the open editor's GUI-open byte and
    // "GUI Visible", and the editor's displays would stop following the
    // engine while it shows.
    return inSlot != 0 && inSlot < BaseController::kSlotCount;
}
} // namespace

bool BaseController::BuildInstrumentViews(std::uint32_t inSlot, const std::string& inName, bool inLight, bool inReload)
{
    if (!IsInstrumentViewSlot(inSlot))
        return false;
    // A superseded instrument has no side-panel views of its own: nothing to build.
    if (inLight && JuceVorlakeLib::InstrumentCatalog::IsSuperseded(
                       JuceVorlakeLib::InstrumentCatalog::GetIndexFromFullName(inName)))
        return true;
    // The slot's record is busy while its views build: the values their
    // widgets put back mark no preset modified, and IsBusy says so.
    mSlots[0][inSlot].mBusy.store(true);
    struct Busy
    {
        std::atomic<bool>& mFlag;
        ~Busy() { mFlag.store(false); }
    } busy{mSlots[0][inSlot].mBusy};

    Resources& resources = *Resources::GetInstance();
    std::string folder;
    const std::string guiFile = inName + "_gui.xml";
    // Slot 0's builder is where the containers and the editor's resolution
    // are read: without it those reads would go through a null builder.
    if (!mViewComp || !mUIBuilder || !resources.FindFile(guiFile, folder, true))
        return false;
    const std::string savedResources = resources.GetResourcesFolder();
    struct RestoreFolder
    {
        Resources& mResources;
        std::string mFolder;
        ~RestoreFolder() { mResources.SetResourcesFolder(mFolder); }
    } restore{resources, savedResources};

    SmartComponent* container = mUIBuilder->FindComponent(SlotName("Slot ", inSlot, " View"));
    if (container == nullptr)
    {
        CLog::Write("gui", kLogError, "The GUI file does not contain any instrument View");
        return false;
    }
    // The old builder's actions point at the old views: they go first.
    ForgetSlotBackground(*container);
    mSlotUIBuilders[inSlot].reset();
    container->DeleteAllSmartChildren();
    // The adapter gives the slot's OpenGL widgets the context notice the
    // editor's root passed on before they existed.
    auto adapter =
        std::make_unique<JuceVorlakeLib::DeclarativeUI::BaseViewOpenGLAdapter>(SlotName("Slot ", inSlot, " View Comp"));
    const std::string resolution = mUIBuilder->GetShared().mCurrentResolution;

    // The slot's widgets draw through the container's render context from
    // their construction on (the OpenGL ones register with it). Its build
    // flag holds the editor's frames off the tree while they are built; it is
    // put back whatever ends the build (a frame-less editor would be left).
    JuceVorlakeLib::RenderContext* context = container->GetRenderContext();
    struct BuildFlag
    {
        JuceVorlakeLib::RenderContext* mContext;
        int mSaved;
        void PutBack()
        {
            if (mContext != nullptr)
                mContext->SetViewBuildFlag(mSaved);
            mContext = nullptr;
        }
        ~BuildFlag() { PutBack(); }
    } buildFlag{context, context != nullptr ? context->GetViewBuildFlag() : 0};
    if (context != nullptr)
        context->SetViewBuildFlag(1);
    adapter->SetRenderContext(context);

    // The product's builder: a slot's GUI file uses the product's widgets too.
    std::unique_ptr<JucedUIBuilder> builder = CreateUIBuilder(inSlot, *adapter);
    builder->GetShared().mComponents["View Component"] = mViewComp.get();
    builder->GetShared().mHosted = true;
    builder->GetShared().mStandalone = IsStandaloneWrapper();
    // The slot's local files (its mini presets) are found beside its GUI file.
    builder->GetShared().mResourcesFolder = folder;
    // The slot's tree joins a view whose OpenGL context already exists.
    builder->mEarlyPopupContext = true;
    // The organ's GUI leaves room under its drawbars for the part toolbar.
    constexpr std::uint32_t kBottomPaddedOrgan = 53;
    if (JuceVorlakeLib::InstrumentCatalog::GetIndexFromFullName(inName) == kBottomPaddedOrgan)
        builder->GetShared().AddDoubleConstant("MERIDOX_BOTTOM_PADDING", 30.0, true);
    builder->SetBuildFlags(JuceVorlakeLib::DeclarativeUI::BuildFlag::StrictParameters);
    // A reload reads the slot's images and fonts anew, as a rebuild of the
    // main GUI does.
    SetGuiReloadMode(inReload);
    bool result = false;
    try
    {
        // The instrument's own resource folders join the search, so that its
        // GUI finds its images, fonts and included files. The light build
        // fails without its side-panel file, the old views already taken down.
        std::string sideFolder;
        if (!inLight)
            result = builder->BuildUI(folder + guiFile, inName, "", true, nullptr);
        else if (resources.FindFile("BuildSidePanel_gui.xml", sideFolder, true))
            result = builder->BuildUI(folder + guiFile, inName, sideFolder + "BuildSidePanel_gui.xml", true, nullptr);
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "Building the views of ", inName, " threw: ", error.what());
    }
    SetGuiReloadMode(false);
    buildFlag.PutBack();

    if (result)
    {
        builder->SetResolution(resolution);
        container->setSize(adapter->getWidth(), adapter->getHeight());
        adapter->setBounds(0, 0, container->getWidth(), container->getHeight());
        if (!inLight)
        {
            const auto moveToolbar = [&](const char* inComponent, const char* inOwnerOf, const char* inChild,
                                         const char* inReceiver, const char* inMessage) {
                SmartComponent* anchor = builder->FindComponent(inComponent);
                SmartComponent* owner = anchor != nullptr && inOwnerOf == nullptr
                                            ? dynamic_cast<SmartComponent*>(anchor->getParentComponent())
                                            : builder->FindComponent(inOwnerOf != nullptr ? inOwnerOf : "");
                SmartComponent* receiver = mUIBuilder->FindComponent(SlotName("Slot ", inSlot, inReceiver));
                if (anchor == nullptr && inOwnerOf == nullptr)
                {
                    CLog::Write("gui", kLogError, "Cannot find Toolbar_Specific component on slot ", inSlot);
                    result = false;
                    return static_cast<SmartComponent*>(nullptr);
                }
                if (owner == nullptr || receiver == nullptr)
                    return static_cast<SmartComponent*>(nullptr);
                std::unique_ptr<SmartComponent> toolbar = owner->DetachChild(inChild, false);
                if (!toolbar)
                    return static_cast<SmartComponent*>(nullptr);
                PlaceToolbar(*toolbar, *receiver);
                if (toolbar->getWidth() > receiver->getWidth())
                {
                    CLog::Write("gui", kLogError, inMessage, toolbar->getWidth(), " must be < ", receiver->getWidth());
                    result = false;
                }
                SmartComponent* placed = toolbar.release();
                receiver->addAndMakeVisible(placed);
                receiver->AddSmartChild(placed);
                return placed;
            };
            if (SmartComponent* top = moveToolbar("Toolbar_Specific", nullptr, "Toolbar_Specific", " Toolbar_Specific",
                                                  "Error when loading specific toolbar - w:"))
            {
                try
                {
                    const auto colour = [&builder](const char* inName) {
                        const auto& table = builder->GetShared().mColourConstants;
                        const auto found = table.find(inName);
                        if (found == table.end())
                            throw CException(std::string("Colour constant ") + inName + " not defined", "slot views",
                                             0);
                        return juce::Colour(found->second);
                    };
                    const juce::Colour first = colour("BROWSER_SPEC_COLOR_1");
                    const juce::Colour second = colour("BROWSER_SPEC_COLOR_2");
                    // A button's colour is its background, that of its off
                    // (normal) state too, so that a toggle keeps it. The
                    // look's foreground is painted over the caption: an
                    // opaque colour there would hide the button's text.
                    for (juce::Component* child : top->getChildren())
                        if (auto* button = dynamic_cast<JuceVorlakeLib::Button*>(child))
                        {
                            button->SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook,
                                                  second);
                            button->SetInactiveBackgroundColour(second.getARGB());
                        }
                    if (auto* close = dynamic_cast<JuceVorlakeLib::Button*>(
                            mUIBuilder->FindComponent(SlotName("Close Instrument View ", inSlot, ""))))
                    {
                        close->SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook, first);
                        close->SetInactiveBackgroundColour(first.getARGB());
                        close->SetLookColour(SmartComponent::kBorderColour, SmartComponent::kNormalLook, second);
                        close->repaint();
                    }
                }
                catch (const CException& error)
                {
                    CLog::Write("gui", kLogError, error.what());
                }
            }
            if (SmartComponent* toolbarFile = builder->FindComponent("toolbarfile"))
                toolbarFile->setVisible(false);
            moveToolbar("", "Toolbar_bottom_BG", "Toolbar_bottom_Specific", " Toolbar_bottom_Specific",
                        "Error when loading specific bottom toolbar - w:");
            if (SmartComponent* bottomFile = builder->FindComponent("bottomtoolbarfile"))
                bottomFile->setVisible(false);
        }
        SmartComponent* settingsOwner = builder->FindComponent("Settings_Content_Fixed");
        SmartComponent* settings = mUIBuilder->FindComponent(SlotName("Settings Slot ", inSlot, " Content"));
        if (settingsOwner != nullptr && settings != nullptr)
            if (std::unique_ptr<SmartComponent> panel = settingsOwner->DetachChild("settingsPanel", false))
            {
                settings->setSize(settings->getWidth(), panel->getHeight());
                panel->setBounds(0, 0, settings->getWidth(), panel->getHeight());
                SmartComponent* placed = panel.release();
                placed->setVisible(true);
                settings->addAndMakeVisible(placed);
                settings->AddSmartChild(placed);
                if (SmartComponent* own = mUIBuilder->FindComponent("settingsPanel"))
                    own->resized();
                settings->resized();
            }
        builder->GetShared().mLinkedShared = &mUIBuilder->GetShared();
    }
    // A slot GUI with a message manager of its own hands its help to the
    // editor's: the hovered help then shows in the editor's popup and
    // description bar, and a hold that ends in the slot ends there too.
    using JuceVorlakeLib::DeclarativeUI::MessageManager;
    if (auto* own = dynamic_cast<MessageManager*>(builder->GetShared().mMessageManagerComponent))
        if (auto* editors = dynamic_cast<MessageManager*>(mUIBuilder->GetShared().mMessageManagerComponent);
            editors != nullptr && editors != own)
            own->SetLinkedManager(editors);
    adapter->setVisible(true);
    SmartComponent* shown = adapter.release();
    container->addAndMakeVisible(shown);
    container->AddSmartChild(shown);
    mSlotUIBuilders[inSlot] = std::move(builder);
    NotifySlotParams(inSlot, 2);
    // The slot's GUI may have brought the editor an OpenGL background, drawn
    // anew at every frame; and its widgets lay themselves out again now that
    // they sit in the container.
    if (context != nullptr)
        context->RecomputeContinuousRepaint();
    container->RefreshLayout();
    if (!inLight)
    {
        mGuiOpenFlags[inSlot].exchange(true);
        if (const auto id = GetReservedInternalParamId(kSlotGuiVisible, inSlot); id && FindParamInSlot(*id))
            SetParamValue(kSourceInternal, *id, ParamValue(1.0f));
    }
    return result;
}

void BaseController::ForgetSlotBackground(const SmartComponent& inContainer)
{
    // An OpenGL background a slot's GUI gave the editor goes with that GUI:
    // the editor's frames would draw a deleted widget.
    if (auto* background = dynamic_cast<juce::Component*>(mViewComp->GetOpenGLBackground());
        background != nullptr && inContainer.isParentOf(background))
    {
        mViewComp->SetOpenGLBackground(nullptr);
        mViewComp->GetViewRenderContext().RecomputeContinuousRepaint();
    }
}

void BaseController::DisconnectRootFrom(JucedUIBuilder& ioSlotBuilder)
{
    using JuceVorlakeLib::DeclarativeUI::ConnectionKey;
    using JuceVorlakeLib::DeclarativeUI::Slots;
    // What the slot's UI owns: its components (the root, which the slot's
    // builder knows as "View Component", stays) and its actions.
    std::set<const Slots*> targets;
    const auto& shared = ioSlotBuilder.GetShared();
    for (const auto& [name, component] : shared.mComponents)
        if (component != nullptr && component != mViewComp.get())
            if (const auto* slots = dynamic_cast<const Slots*>(component))
                targets.insert(slots);
    for (const auto& [name, action] : shared.mActions)
        if (const auto* slots = dynamic_cast<const Slots*>(action))
            targets.insert(slots);
    std::vector<ConnectionKey> doomed;
    for (const auto& [key, connection] : mViewComp->GetConnectionTable())
        if (targets.count(key.mDestination) != 0)
            doomed.push_back(key);
    for (const ConnectionKey& key : doomed)
    {
        const std::string signal = key.mSignalName.substr(0, key.mSignalName.find('('));
        JuceVorlakeLib::DeclarativeUI::SignalConnector(mViewComp.get(), key.mDestination)
            .Disconnect(signal, key.mSlotName);
    }
}

bool BaseController::CloseSlotViews(std::uint32_t inSlot, bool inResetVisible)
{
    if (!IsInstrumentViewSlot(inSlot))
        return false;
    mSlotViewNames[inSlot].clear();
    // Without the root there is nothing of the slot's views left to take
    // down: the GUI-open byte, left as it is, is the previous one.
    if (!mViewComp)
        return mGuiOpenFlags[inSlot].load();
    // The parts given back are found through slot 0's builder; without it
    // (the editor's build failed) those reads would go through a null builder.
    if (JucedUIBuilder* builder = mSlotUIBuilders[inSlot].get(); builder != nullptr && mUIBuilder)
    {
        const auto giveBack = [&](const char* inFrom, const char* inChild, SmartComponent* inTo) {
            MoveNamedChild(mUIBuilder->FindComponent(SlotName("Slot ", inSlot, inFrom)), inChild, inTo);
        };
        giveBack(" Toolbar_Specific", "Toolbar_Specific", builder->FindComponent("toolbarfile"));
        giveBack(" Toolbar_bottom_Specific", "Toolbar_bottom_Specific", builder->FindComponent("bottomtoolbarfile"));
        MoveNamedChild(mUIBuilder->FindComponent(SlotName("Settings Slot ", inSlot, " Content")), "settingsPanel",
                       builder->FindComponent("Settings_Content_Fixed"));
        builder->GetShared().mLinkedShared = nullptr;
        DisconnectRootFrom(*builder);
    }
    // The slot UI's OpenGL objects are not released here with the root's
    // context made current: that context belongs to its render thread, and
    // making it current on this thread while a frame is drawn, or waiting
    // here for a job on the render thread that itself waits for the message
    // thread's lock, is not safe. They go with the context when the editor
    // closes.
    if (mUIBuilder)
        if (SmartComponent* container = mUIBuilder->FindComponent(SlotName("Slot ", inSlot, " View")))
        {
            ForgetSlotBackground(*container);
            mSlotUIBuilders[inSlot].reset();
            container->DeleteAllSmartChildren();
        }
    // The slot's images go with its views.
    JuceVorlakeLib::VorlakeImageManager::GetInstance()->Clear();
    juce::ImageCache::releaseUnusedImages();
    const bool wasOpen = mGuiOpenFlags[inSlot].exchange(false);
    if (inResetVisible && !mNotReady.load())
        if (const auto id = GetReservedInternalParamId(kSlotGuiVisible, inSlot); id && FindParamInSlot(*id))
            SetParamValue(kSourceInternal, *id, ParamValue(0.0f));
    return wasOpen;
}

std::uint32_t BaseController::GetPartInstrumentId(std::uint32_t inSlot) const
{
    if (!mPresetManager || inSlot == 0)
        return 0;
    const auto& parts = mPresetManager->GetCurrentPreset().mSlotIds;
    if (inSlot > parts.size())
        return 0;
    return static_cast<std::uint32_t>(std::max(parts[inSlot - 1].mInstrumentId, 0));
}

void BaseController::BuildSlotGui(std::uint32_t inSlot)
{
    // A third part has no slot record of views here (slots 0 to 2): building
    // for it would index past the records, a crash.
    if (inSlot == 0 || inSlot >= kSlotCount || !mViewComp)
        return;
    // The part the current preset names: a part whose description could
    // not be read still gets its views asked for, and their failure said.
    const std::uint32_t instrument = GetPartInstrumentId(inSlot);
    if (instrument == 0)
        return;
    // The full name with its version, as the part's description was read
    // under: a second version of an instrument has GUI files of its own, and
    // the superseded test and the organ's padding look the name up by it.
    const std::string name = JuceVorlakeLib::InstrumentCatalog::GetFullName(instrument, true);
    const bool changes = name != mSlotViewNames[inSlot];
    mViewComp->EmitCurrentSlotEdited(static_cast<int>(inSlot));
    if (!mPresetBrowserController)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    const std::string splash = mPresetBrowserController->GetInstrumentSplashName(static_cast<int>(instrument));
    bool invalid = false;
    if (changes)
    {
        CloseSlotViews(inSlot, true);
        mViewComp->SetCurrentGuiVariation(splash);
        // The splash is painted now, before the build holds the message
        // thread. No nested message loop runs for it: posted work (a timer, a
        // host call) would run inside the half-built UI.
        if (juce::ComponentPeer* peer = mViewComp->getPeer())
            peer->performAnyPendingRepaintsNow();
        if (BuildInstrumentViews(inSlot, name, false, false))
            mSlotViewNames[inSlot] = name;
        else
        {
            CLog::Write("gui", kLogError, "Building gui failed for ", name);
            CloseSlotViews(inSlot, true);
            invalid = true;
        }
    }
    mViewComp->EmitSlotLoaded();
    mViewComp->SetCurrentGuiVariation({});
    if (invalid)
        mViewComp->EmitCurrentGuiBuildInvalid();
}

bool BaseController::BuildLightSlotGui(std::uint32_t inSlot)
{
    // Slot 0 is the editor itself, with no part of its own: nothing to build,
    // as for a part that does not exist. A slot past the records (a third
    // part) gets no light views either: building them would index past the
    // tables of builders and records (a crash), so it too builds nothing.
    if (!mLightSlotViews || !mPresetManager || !mViewComp || !IsInstrumentViewSlot(inSlot))
        return true;
    const std::uint32_t instrument = GetPartInstrumentId(inSlot);
    if (instrument == 0)
        return true;
    const std::string name = JuceVorlakeLib::InstrumentCatalog::GetFullName(instrument, true);
    CloseSlotViews(inSlot, true);
    if (BuildInstrumentViews(inSlot, name, true, false))
        return true;
    CLog::Write("gui", kLogError, "Building light gui failed for ", name);
    CloseSlotViews(inSlot, true);
    return false;
}

void BaseController::ReleaseSlotViews()
{
    for (std::uint32_t slot = 1; slot < kSlotCount; ++slot)
        if (mSlotUIBuilders[slot])
        {
            CloseSlotViews(slot, true);
            mSlotUIBuilders[slot].reset();
        }
}

} // namespace Vorlake::WrapperLib
