#include "GUI/JucedUIBuilder.h"

#include "Performance/IPerformanceManager.h"

#include "DeclarativeUI/XMLUtils.h"
#include "GUI/DebugToolEntry.h"
#include "GUI/JucedGuiParamController.h"
#include "GUI/MacroNameLabel.h"
#include "GUI/ProductLinks.h"
#include "Params/ParamId.h"
#include "Params/ParameterDescriptors.h"
#include "PresetManager/PresetManager.h"
#include "Samples/SamplesManager.h"
#include "VST3/BaseController.h"
#include "VorlakeImageManager.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StartupTables.h"
#include "basictools/XmlTools.h"
#include "graphics/RenderContext.h"
#include "platform/win32/Win32.h"
#include "widgets/Button.h"
#include "widgets/macros/MacroContentPanel.h"
#include "widgets/macros/ParamSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <sstream>
#include <utility>

namespace Vorlake::WrapperLib
{

using namespace JuceVorlakeLib::DeclarativeUI;

namespace
{

// The display the editor opens on: the one under the root component, else
// the primary one.
const juce::Displays::Display* FindDisplayUnder(const juce::Component* inRoot)
{
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    if (inRoot != nullptr)
    {
        // A root without a size yet stands for its position.
        juce::Rectangle<int> area = inRoot->getScreenBounds();
        area.setSize(std::max(1, area.getWidth()), std::max(1, area.getHeight()));
        const juce::Displays::Display* found = displays.getDisplayForRect(area);
        if (found != nullptr && found->totalArea.intersects(area))
            return found;
    }
    return displays.getPrimaryDisplay();
}

// The controller's preset manager and edit gestures, as the macro widgets reach them.
MacroWidgetBridge::Services MacroWidgetServices(BaseController& ioController)
{
    MacroWidgetBridge::Services services;
    services.mGetEditedPart = [&ioController]() -> std::int32_t {
        const PresetManager* presets = ioController.GetPresetManager();
        return presets != nullptr ? presets->GetEditedPart() : 0;
    };
    services.mSetEditedPart = [&ioController](std::int32_t inSlot) {
        if (PresetManager* presets = ioController.GetPresetManager())
            presets->SetEditedPart(inSlot);
    };
    services.mPresetEdited = [&ioController] {
        // No parameter and no entry: the current preset as a whole.
        constexpr std::uint32_t kNoParam = std::numeric_limits<std::uint32_t>::max();
        if (PresetManager* presets = ioController.GetPresetManager())
            presets->MarkPresetModified(kNoParam, 0, kNoParam);
    };
    constexpr std::uint32_t kMacroPanelOrigin = 11;
    services.mBeginEdit = [&ioController](std::int32_t inId) {
        ioController.BeginEditOnFirstChange(kMacroPanelOrigin, static_cast<std::uint32_t>(inId));
    };
    services.mEndEdit = [&ioController](std::int32_t inId) {
        ioController.EndEdit(kMacroPanelOrigin, static_cast<std::uint32_t>(inId));
    };
    return services;
}

} // namespace

JucedUIBuilder::JucedUIBuilder(BaseController& ioController, SmartComponent* inRoot, std::uint32_t inSlot)
    : JucedUIBuilderServices(ioController),
      UIBuilder(ioController.GetPresetManager(), &mMidiAssignments, inRoot, static_cast<int>(inSlot)),
      mController(ioController), mDefaultDescriptor(&ioController.GetDefaultDescriptor()), mSlot(inSlot)
{
    JuceVorlakeLib::RegisterControlWidgets();
    // The widget editor's previews bind to this controller's parameters,
    // whichever way the debug tool was opened.
    RegisterWidgetPreviewBuilder();
    ioController.GetMacroWidgetBridge().SetServices(MacroWidgetServices(ioController));
    SetPerformanceManager(&mBuildTimings);
    // A plug-in's hover help stays inside the editor the host embeds.
    SetTooltipsInsideRoot(true);
    // Sample widgets reach the samples manager of the slot being built.
    GetShared().mSamplesManager =
        dynamic_cast<SamplesManager*>(ioController.GetSlotActions(inSlot).mSamplesManager.get());
}

std::unique_ptr<SmartComponent> JucedUIBuilder::CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle)
{
    const std::string_view tag(inNode.name(), inNode.name_size());
    if (tag == "macro-content-panel")
        return std::make_unique<JuceVorlakeLib::MacroContentPanel>(inTitle, mController.GetMacroWidgetBridge());
    if (tag == ParamSelectorVocabulary::kTag)
        return JuceVorlakeLib::ParamSelector::Create(inNode, inTitle, mController.GetMacroWidgetBridge(), GetShared());
    // macro="N" (from 1): the label of macro N, read from its name.
    if (tag == "macro-name-label")
    {
        const int macro = XMLUtils::GetRequiredAttributeWithMax<int>("macro", &inNode, nullptr,
                                                                     GetShared().mDoubleConstants, inTitle);
        if (macro < 1)
            KYV_THROW(inTitle, ": attribute macro is a macro number from 1, not ", macro);
        return std::make_unique<MacroNameLabel>(inTitle, mController, static_cast<std::size_t>(macro - 1));
    }
    return nullptr;
}

bool JucedUIBuilder::IsCustomComponentTag(std::string_view inTag) const
{
    return inTag == "macro-content-panel" || inTag == ParamSelectorVocabulary::kTag || inTag == "macro-name-label";
}

// The widgets ask the controller itself: it switches learn mode and the learn
// target through its reserved parameters and publishes records through
// another; assigning through it with the host notice lets the host hear of it.
JucedUIBuilderServices::JucedUIBuilderServices(BaseController& ioController)
    : mMidiAssignments(ioController), mBuildTimings(ioController)
{
}

JucedUIBuilderServices::MidiAssignments::MidiAssignments(BaseController& ioController)
    : mController(ioController),
      mAdapter(ioController.GetMidiAssignmentManager(),
               [&ioController](int inParamId, int inController, int inChannel, bool inFallback, bool inNotifyHost) {
                   return ioController.SetMIDICCAssigned(inParamId, inController, inChannel, inFallback, inNotifyHost);
               })
{
}

bool JucedUIBuilderServices::MidiAssignments::CheckAssignmentTableSize(int inChannels, int inControllers) const
{
    return mController.CheckAssignmentTableSize(inChannels, inControllers);
}

void JucedUIBuilderServices::BuildTimings::ReportTiming(const std::string& inLabel, std::int64_t inMilliseconds)
{
    mController.GetPerformanceManager().SetNamedDataPoint(inLabel.c_str(), "ms", static_cast<float>(inMilliseconds));
}

void JucedUIBuilder::AddUndoListener(JuceVorlakeLib::IUndoSystem::Listener* inListener)
{
    mController.GetUndoSystemGetter().AddUndoListener(inListener);
}

JuceVorlakeLib::IUndoSystemGetter* JucedUIBuilder::GetLastingGetter()
{
    return &mController.GetUndoSystemGetter();
}

void JucedUIBuilder::RemoveUndoListener(JuceVorlakeLib::IUndoSystem::Listener* inListener)
{
    mController.GetUndoSystemGetter().RemoveUndoListener(inListener);
}

JuceVorlakeLib::IUndoSystem* JucedUIBuilder::GetUndoSystem()
{
    return mController.GetUndoSystemGetter().GetUndoSystem();
}

void JucedUIBuilder::SelectStartingResolution()
{
    int width = std::numeric_limits<int>::max();
    int height = std::numeric_limits<int>::max();
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        if (const juce::Displays::Display* display = FindDisplayUnder(GetRootComponent()))
        {
            // The host's window puts its frame around the editor: two sizing
            // borders and the caption take from the height the screen leaves.
            width = display->userArea.getWidth();
            height = display->userArea.getHeight() - 2 * GetThemeSysSize(nullptr, SM_CXPADDEDBORDER) -
                     GetThemeSysSize(nullptr, SM_CYSIZE);
        }
    // A first open shows the first (smallest) size when the screen takes it;
    // a size parameter, when the GUI binds one, holds the user's own choice,
    // and without one the controller keeps it.
    const auto& list = GetShared().mResolutions;
    const bool fromSizeParam = GetShared().mSizeParamId != -1;
    const auto fits = [&](const Resolution& inResolution) {
        return inResolution.mWidth < width && inResolution.mHeight < height;
    };
    const std::string& chosen = mController.GetChosenResolution();
    const auto kept = std::find_if(list.begin(), list.end(),
                                   [&](const Resolution& inResolution) { return inResolution.mName == chosen; });
    // The starting choice is no choice of the user's: a kept size that does
    // not fit this screen stays kept for a larger one.
    const bool wasSelecting = std::exchange(mSelectingStart, true);
    if (!fromSizeParam && mSlot == 0 && kept != list.end() && fits(*kept))
        SetResolution(kept->mName);
    else if (!fromSizeParam && !list.empty() && fits(list.front()))
        SetResolution(list.front().mName);
    else
        // Scale 1: the user area is in logical pixels, as the resolutions are,
        // so its width times the display's scale would let a resolution wider
        // than the screen through on a high-density display.
        SelectResolutionForSize(width, height, 1.0f);
    mSelectingStart = wasSelecting;
}

void JucedUIBuilder::SetResolution(const std::string& inName)
{
    UIBuilder::SetResolution(inName);
    if (mSlot != 0 || mSelectingStart || GetShared().mCurrentResolution != inName)
        return;
    const auto& list = GetShared().mResolutions;
    if (std::any_of(list.begin(), list.end(),
                    [&](const Resolution& inResolution) { return inResolution.mName == inName; }))
        mController.SetChosenResolution(inName);
}

void JucedUIBuilder::ApplyResolutionImageSize()
{
    UIBuilder::ApplyResolutionImageSize();
    std::string folder = GetImageSizeFolder();
    if (folder.empty())
    {
        // No display to choose for (an editor built off screen): the
        // resolution's own folder, so that its images still load.
        const auto& list = GetShared().mResolutions;
        const auto it = std::find_if(list.begin(), list.end(), [this](const auto& inResolution) {
            return inResolution.mName == GetShared().mCurrentResolution;
        });
        if (it != list.end())
            folder = it->mPath;
    }
    if (!folder.empty())
        JuceVorlakeLib::VorlakeImageManager::GetInstance()->SetSize(folder);
}

void JucedUIBuilder::CopyGroupSettings(int inSourceGroup, int inTargetGroup)
{
    if (PresetManager* manager = mController.GetPresetManager())
        manager->CopyGroupValues(inSourceGroup, inTargetGroup);
}

bool JucedUIBuilder::IsPresetLoading() const
{
    // The preset manager raises the controller's flag around every load.
    return mController.IsPresetLoading();
}

std::string JucedUIBuilder::GetProductResourcesUrl() const
{
    return GetUrlFromProductInfo(mController.GetProductInformation(), "ResourcesUrl").value_or(std::string());
}

std::string JucedUIBuilder::GetProductPageUrl(const std::string& inKey) const
{
    const std::optional<std::string> text = GetUrlFromProductInfo(mController.GetProductInformation(), inKey);
    if (!text)
        return {};
    // The product information lies beside the GUI file, in the resource folder.
    return ResolveProductPage(*text, std::filesystem::path(mController.GetGuiXmlPath()).parent_path().string());
}

void JucedUIBuilder::OpenUrl(const std::string& inUrl)
{
    UrlLauncher::Open(inUrl);
}

bool JucedUIBuilder::BuildComponentsNode(const XmlNode* inNode, SmartComponent* inParent, int inDepth)
{
    SmartComponent* root = GetRootComponent();
    BuilderShared& shared = GetShared();
    if (inDepth != 0 || inParent != root || root == nullptr || mSlot != 0 || inNode == nullptr ||
        shared.mResolutions.empty() || inNode->first_attribute("w") != nullptr ||
        inNode->first_attribute("h") != nullptr)
        return UIBuilder::BuildComponentsNode(inNode, inParent, inDepth);
    const auto takeRootSize = [&] {
        if (root->getParentComponent() == nullptr)
        {
            shared.mDoubleConstants.Assign("PW", root->getWidth());
            shared.mDoubleConstants.Assign("PH", root->getHeight());
        }
    };
    // The starting size picks the images, stores the size parameter and is
    // kept for the editor, as it is for every file.
    SelectStartingResolution();
    takeRootSize();
    if (shared.mZoomsContent)
        return UIBuilder::BuildComponentsNode(inNode, inParent, inDepth);
    // A file laid out at its last resolution is built at that size and scale,
    // so that its widgets fit the root and are recorded against the size they
    // were written for; the starting size is then applied to the built tree.
    // Built at a smaller size, the file failed its bounds checks (or placed
    // every widget too far and too large).
    const std::string starting = shared.mCurrentResolution;
    if (JuceVorlakeLib::RenderContext* context = root->GetRenderContext())
        context->SetScaleFactor(1.0f);
    root->SetComponentSize(shared.mResolutions.back().mWidth, shared.mResolutions.back().mHeight);
    takeRootSize();
    bool built = false;
    try
    {
        built = UIBuilder::BuildComponentsNode(inNode, inParent, inDepth);
    }
    catch (...)
    {
        // A failed build shows its error in the editor at the starting size:
        // left at the last resolution, the window outgrew the screen (at 200 %
        // of an 800x600 file, 1600x1200) and the message could not be read.
        UIBuilder::SetResolution(starting);
        throw;
    }
    UIBuilder::SetResolution(starting);
    return built;
}

std::unique_ptr<IBoundParameterController>
JucedUIBuilder::CreateViewController(int inParamId, SmartComponent* inComponent, IViewControlled* inView)
{
    // Internal parameters carry bit 31 and read negative here: only -1 means
    // none. An id the slot has no parameter for gets no controller: the widget
    // stays unbound instead of reading and writing a parameter that is not there.
    if (inParamId == -1 || mController.FindParamInSlot(static_cast<std::uint32_t>(inParamId)) == nullptr)
        return nullptr;
    return std::make_unique<JucedGuiParamController>(mController, static_cast<std::uint32_t>(inParamId), inComponent,
                                                     inView);
}

bool JucedUIBuilder::ChangeParameterController(IBoundParameterController* ioController, int inParamId)
{
    return JucedGuiParamController::RebindController(ioController, inParamId);
}

unsigned JucedUIBuilder::GetParameterIdFromName(std::string_view inTitle, std::string_view inName, bool& ioInternal)
{
    const auto [id, found] = FindSlotParamIdByName(mController.GetSlotInstrumentId(mSlot), mSlot, inName);
    if (!GetShared().mStrictParameters)
        return found ? id : ~0u;
    // A strict build names the widget whose parameter the instrument lacks.
    if (!found)
        throw CException(std::string(ioInternal ? "Internal" : "Vst") + " Parameter (name:" + std::string(inName) +
                             ",idx:-1) not defined for component " + std::string(inTitle),
                         "JucedUIBuilder", 55);
    ioInternal = ParamId(id).IsInternal();
    return id;
}

void JucedUIBuilder::WriteParameterEntry(std::ostream& ioOut, const ParamDescriptor& inDescriptor, std::int32_t inId,
                                         float inValue)
{
    ioOut << std::left << "Param: " << std::setw(20) << inDescriptor.mDisplayName << " - Id:" << std::setw(6) << inId
          << " - Val: " << std::setw(6) << inValue << std::setw(0) << "\n";
    for (const std::string& item : inDescriptor.GetItemList().mNames)
        ioOut << " ---- " << item << "\n";
}

void JucedUIBuilder::DumpParameters(bool inListAll)
{
    std::ostringstream file;
    CLog::Write("gui", kLogNotice, "Parameters Infos");
    const std::uint32_t instrument = mController.GetSlotInstrumentId(mSlot);
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(instrument);
    const auto write = [&](std::size_t inCount, bool inInternal) {
        for (std::size_t index = 0; index < inCount; ++index)
        {
            // The parameter's index in its instrument (bit 31 for an internal
            // one), the number a GUI file's author looks up.
            const std::uint32_t id = ParamId::Compose(0, static_cast<std::uint32_t>(index), inInternal).Raw();
            const ParamDescriptor& descriptor =
                descriptors != nullptr ? descriptors->GetDescriptor(id) : *mDefaultDescriptor;
            if (!inInternal && !inListAll && descriptor.mDisplayName.find("MIDI CC helper ") != std::string::npos)
                continue;
            const BaseParameter* param = mController.FindParamInSlot(id);
            // Record parameters (assignment tables) carry no number to show.
            const ParamValue* held = param != nullptr ? param->GetValue() : nullptr;
            const float value = held != nullptr && held->IsFloat() ? held->GetFloat() : 0.0f;
            WriteParameterEntry(file, descriptor, static_cast<std::int32_t>(id), value);
        }
    };
    write(GetNbVstParams(instrument), false);
    write(GetNbInternalParams(instrument), true);
    WriteFileAtomically(GetKnownFolderPath(FOLDERID_Desktop) + "/param.txt", file.str());
    CLog::Write("gui", kLogNotice, "Parameters Infos Done");
}

} // namespace Vorlake::WrapperLib
