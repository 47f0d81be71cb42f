#include "DeclarativeUI/Builder/UIBuilder.h"
#include "actions/Layout.h"
#include "actions/SlidingTabbedGroup.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/EditorView.h"
#include "widgets/Button.h"
#include "widgets/MultiSampleMemory.h"
#include "widgets/toplevel/MessageManager.h"
#include "widgets/toplevel/TooltipManager.h"

#include "DeclarativeUI/Builder/FactoryTags.h"
#include "DeclarativeUI/ColorSelector.h"
#include "DeclarativeUI/ForLoop.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/OpenGLCompositing.h"
#include "DeclarativeUI/ReplaceNodes.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"
#include "UserPresets/TagsListComponent.h"
#include "VorlakeImageManager.h"
#include "dialogs/SampleMissingPopup.h"
#include "graphics/AColour.h"
#include "graphics/RenderContext.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/ArithmeticExpression.h"
#include "platform/win32/Paths.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
std::int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint32_t Since(std::int64_t inStart)
{
    return static_cast<std::uint32_t>(std::max<std::int64_t>(0, NowMicroseconds() - inStart));
}

std::string_view Name(const XmlNode& inNode)
{
    return XmlName(&inNode);
}

// A resolution name or image folder ("90%"): the text before its last
// character read as a base-10 integer the way strtol reads one (leading white
// space and a sign accepted, anything after the digits ignored, so "90x%" is
// 90). Nothing when no digit follows the white space and sign, or when the
// value does not fit in 32 bits.
std::optional<int> ResolutionNumber(std::string_view inName)
{
    if (inName.empty())
        return std::nullopt;
    const std::string_view text = inName.substr(0, inName.size() - 1);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const std::size_t first = i;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > std::int64_t{std::numeric_limits<int>::max()} + 1)
            return std::nullopt;
    }
    if (i == first)
        return std::nullopt;
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

// A resolution whose number is zero or below is refused when the file is
// read: every size of the editor is divided by the largest resolution's
// number and multiplied by the current one, so zero would make them infinite
// or zero and a negative number would turn them inside out (an editor of no
// size the user cannot get back from).
bool IsUsableResolution(std::string_view inName)
{
    const std::optional<int> number = ResolutionNumber(inName);
    return number && *number > 0;
}

std::int64_t MicrosSince(std::chrono::steady_clock::time_point inStart)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inStart).count();
}

// Elements whose children the builder expands or reads in another context:
// a page holding one is built with the rest of the file.
bool IsExpansionElement(std::string_view inName)
{
    static constexpr std::string_view kNames[] = {
        "for", "replace", "group", "if", "with", "array", "message", "attribute", "xmlfile_component"};
    return inName.starts_with("template:") ||
           std::find(std::begin(kNames), std::end(kNames), inName) != std::end(kNames);
}

// The titles of the elements under the node, as written; false when one is
// computed or an element needs the build context of the moment.
bool CollectPlainTitles(const XmlNode& inNode, std::set<std::string, std::less<>>& ioTitles)
{
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (IsExpansionElement(XmlName(child)))
            return false;
        if (const XmlAttribute* title = child->first_attribute("title"))
        {
            const std::string_view value = XmlValue(title);
            if (value.find_first_of("$%{[") != std::string_view::npos)
                return false;
            ioTitles.emplace(value);
        }
        if (!CollectPlainTitles(*child, ioTitles))
            return false;
    }
    return true;
}

template <typename Visit>
void ForEachAttributeValue(const XmlNode& inNode, Visit&& inVisit)
{
    for (const XmlAttribute* attribute = inNode.first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
        inVisit(XmlValue(attribute));
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            ForEachAttributeValue(*child, inVisit);
}

std::mutex& CreatorsLock()
{
    static std::mutex lock;
    return lock;
}
// Looked up by the tag's own text: a build makes no string per component.
struct CreatorTagHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view inTag) const noexcept { return std::hash<std::string_view>{}(inTag); }
};
template <class Creator>
using CreatorTable = std::unordered_map<std::string, Creator, CreatorTagHash, std::equal_to<>>;

// The creators of the table's tags sit at their entry's index, so that the
// factory goes from the entry the hash found straight to its creator; the
// others (the slider tags, a product's own) are looked up by text.
struct WidgetCreatorRegistry
{
    std::array<UIBuilder::WidgetCreator, FactoryTagTables::kWidgetTags.size()> mByTableIndex;
    CreatorTable<UIBuilder::WidgetCreator> mByText;
};
WidgetCreatorRegistry& WidgetCreators()
{
    static WidgetCreatorRegistry creators;
    return creators;
}
CreatorTable<UIBuilder::ActionCreator>& ActionCreators()
{
    static CreatorTable<UIBuilder::ActionCreator> creators;
    return creators;
}

// A copy, so that the creator runs outside the lock (it may build a widget
// that registers creators of its own).
template <class Creator>
Creator FindCreator(const CreatorTable<Creator>& inTable, std::string_view inTag)
{
    const std::lock_guard guard(CreatorsLock());
    const auto it = inTable.find(inTag);
    return it != inTable.end() ? it->second : Creator();
}
UIBuilder::WidgetCreator FindWidgetCreator(const FactoryTag& inTag)
{
    const std::lock_guard guard(CreatorsLock());
    return WidgetCreators().mByTableIndex[WidgetTagIndex(inTag)];
}
UIBuilder::WidgetCreator FindWidgetCreator(std::string_view inTag)
{
    if (const FactoryTag* tag = FindWidgetTag(inTag))
        return FindWidgetCreator(*tag);
    const std::lock_guard guard(CreatorsLock());
    const auto it = WidgetCreators().mByText.find(inTag);
    return it != WidgetCreators().mByText.end() ? it->second : UIBuilder::WidgetCreator();
}

bool IsSliderTag(std::string_view inTag)
{
    static constexpr std::string_view kSliderTags[] = {"slider",        "softbar",         "softknob",
                                                       "softimageknob", "slidingknob",     "imageslider",
                                                       "textslider",    "imagetextslider", "curveslopeslider"};
    return std::find(std::begin(kSliderTags), std::end(kSliderTags), inTag) != std::end(kSliderTags);
}

constexpr std::string_view kSkippedElements[] = {"graphics",    "multiple_params",   "input-submenu", "output-submenu",
                                                 "submenu",     "signals",           "point",         "content",
                                                 "lookandfeel", "project-save-popup"};

// A GUI file laid out at 100 %: the root zooms its content by the
// resolution's number.
void ZoomRootContent(SmartComponent* ioRoot, const Resolution& inResolution, float inUIScale, float inContentZoom)
{
    if (ioRoot != nullptr)
    {
        // Component coordinates in the GUI file are those of the 100 % size:
        // the content is zoomed as a whole rather than laid out again, so the
        // render scale that widgets apply to their own measures stays 1. Given
        // the UI scale instead, every text, line and margin would shrink on a
        // file laid out this way (measured on the shipped editor: texts at 0.5,
        // 0.625 and 0.75 of their size at 100, 125 and 150 %, the header, tab
        // and value texts barely readable at 100 %): the user could no longer
        // read the editor.
        ioRoot->SetContentScale(inContentZoom);
        ioRoot->SetComponentSize(inResolution.mWidth, inResolution.mHeight);
    }
    // The shared look's menu font: "popupmenu-item-height" is a height at the
    // last resolution, so the menus get it times the UI scale, less the zoom
    // (given the UI scale alone, menus opened from the zoomed editor would be
    // zoomed twice, or half size at 100 %). A menu opened
    // for a component of the editor is zoomed with that component by the
    // toolkit, so the font carries only the part of the scale the zoom does
    // not give (at 200 % of a last 200 %, the file's height itself).
    if (inContentZoom > 0.0f)
        ALookAndFeel::GetInstance()->SetFontScale(inUIScale / inContentZoom);
}

// Puts the constants of a place in the file into the shared context for a
// scope, and the ones they replaced back when it ends, however it ends.
class PlaceConstants
{
public:
    PlaceConstants(BuilderShared& ioShared, ConstantTable& ioDoubles, StringConstantMap& ioStrings)
        : mShared(ioShared), mDoubles(ioDoubles), mStrings(ioStrings)
    {
        Swap();
    }
    ~PlaceConstants() { Swap(); }
    PlaceConstants(const PlaceConstants&) = delete;
    PlaceConstants& operator=(const PlaceConstants&) = delete;

private:
    void Swap()
    {
        std::swap(mShared.mDoubleConstants, mDoubles);
        std::swap(mShared.mStringConstants, mStrings);
    }
    BuilderShared& mShared;
    ConstantTable& mDoubles;
    StringConstantMap& mStrings;
};

// A page laid out at another size than the file gives it (a resolution
// scaled it) takes the file's size, as its parent recorded it; answers the
// bounds it had, or nothing when it already has that size.
std::optional<juce::Rectangle<int>> TakeFileSizeForBuild(SmartComponent& ioPage)
{
    const SmartComponent* parent = ioPage.GetSmartParent();
    if (parent == nullptr)
        return std::nullopt;
    for (const SmartComponent::LayoutRecord& record : parent->GetChildRecords())
    {
        if (record.mChild.get() != &ioPage)
            continue;
        const juce::Rectangle<int> shown = ioPage.getBounds();
        const int width = juce::roundToInt(record.mUnscaledW);
        const int height = juce::roundToInt(record.mUnscaledH);
        if (width == shown.getWidth() && height == shown.getHeight())
            return std::nullopt;
        ioPage.setSize(width, height);
        return shown;
    }
    return std::nullopt;
}

// Lays out every widget of a tree again (parents first), for a render scale
// that changed while the sizes stayed.
void RelayoutTree(juce::Component& ioComponent)
{
    if (auto* smart = dynamic_cast<SmartComponent*>(&ioComponent))
        smart->LayoutChildren();
    for (juce::Component* child : ioComponent.getChildren())
        RelayoutTree(*child);
}
} // namespace

struct UIBuilder::SavedCurrentFile
{
    explicit SavedCurrentFile(UIBuilder& ioBuilder, const std::string& inFile)
        : mBuilder(ioBuilder), mSaved(ioBuilder.mCurrentFile)
    {
        mBuilder.mCurrentFile = inFile;
    }
    // Restored only on success: a failure keeps naming the file where it happened.
    void Restore() { mBuilder.mCurrentFile = mSaved; }
    UIBuilder& mBuilder;
    std::string mSaved;
};

// Marks a GUI file as being read until its reading ends. A file that includes
// itself, directly or through other files, would otherwise be read again inside
// its own reading until the stack overflows and takes the host down.
class UIBuilder::OpenFileGuard
{
public:
    OpenFileGuard(UIBuilder& ioBuilder, const std::string& inPath, const std::string& inShownName) : mBuilder(ioBuilder)
    {
        std::error_code error;
        std::filesystem::path key = std::filesystem::weakly_canonical(std::filesystem::u8path(inPath), error);
        if (error)
            key = std::filesystem::u8path(inPath).lexically_normal();
        std::vector<std::string>& open = mBuilder.mOpenFiles;
        if (std::find(open.begin(), open.end(), key.string()) != open.end())
        {
            std::string chain;
            for (const std::string& file : mBuilder.mOpenFileNames)
                chain += file + " -> ";
            KYV_THROW("Include cycle: ", chain, inShownName, " is already being read.");
        }
        open.push_back(key.string());
        mBuilder.mOpenFileNames.push_back(inShownName);
    }
    ~OpenFileGuard()
    {
        mBuilder.mOpenFiles.pop_back();
        mBuilder.mOpenFileNames.pop_back();
    }
    OpenFileGuard(const OpenFileGuard&) = delete;
    OpenFileGuard& operator=(const OpenFileGuard&) = delete;

private:
    UIBuilder& mBuilder;
};

// Builds a deferred page when it is first shown; forgets it when it goes.
class UIBuilder::PageShowWatcher : public juce::ComponentListener
{
public:
    explicit PageShowWatcher(UIBuilder& ioBuilder) : mBuilder(ioBuilder) {}

    void componentVisibilityChanged(juce::Component& ioComponent) override
    {
        if (ioComponent.isVisible())
            mBuilder.BuildDeferredPage(&ioComponent);
    }

    void componentBeingDeleted(juce::Component& ioComponent) override
    {
        auto& pages = mBuilder.mDeferredPages;
        pages.erase(std::remove_if(pages.begin(), pages.end(),
                                   [&](const DeferredPage& inPage) { return inPage.mPage == &ioComponent; }),
                    pages.end());
        for (DeferredAction& action : mBuilder.mDeferredActions)
            action.mPages.erase(std::remove(action.mPages.begin(), action.mPages.end(), &ioComponent),
                                action.mPages.end());
    }

private:
    UIBuilder& mBuilder;
};

// -- Construction --------------------------------------------------------------------

namespace
{
// A top-level component or window takes its top-level attributes and stays
// closed until it is opened.
std::unique_ptr<SmartComponent> StartClosed(std::unique_ptr<ATopLevelComponent> ioTopLevel, UIBuilder& ioBuilder,
                                            const XmlNode& inNode, const std::string& inTitle)
{
    ioTopLevel->InitFromXml(inNode, inTitle, ioBuilder.GetShared());
    ioTopLevel->SetStartsClosed(true);
    return ioTopLevel;
}

// The widgets the builder assembles itself, registered like every other tag
// so that one lookup serves the whole table.
void RegisterBuilderWidgetCreators()
{
    const auto plain = [](auto inMake) {
        return [inMake](UIBuilder&, const XmlNode&, const std::string& inTitle,
                        bool&) -> std::unique_ptr<SmartComponent> { return inMake(inTitle); };
    };
    for (const char* tag : {"smartcomponent", "label", "tuto_title"})
        UIBuilder::RegisterWidgetCreator(
            tag, plain([](const std::string& inTitle) { return std::make_unique<SmartComponent>(inTitle); }));
    UIBuilder::RegisterWidgetCreator("smartcomponentover", plain([](const std::string& inTitle) {
                                         return std::make_unique<SmartComponentOver>(inTitle);
                                     }));
    UIBuilder::RegisterWidgetCreator("smartcomponentmousegroup", plain([](const std::string& inTitle) {
                                         return std::make_unique<SmartComponentMouseGroup>(inTitle);
                                     }));
    UIBuilder::RegisterWidgetCreator("dropcomponentmousegroup", plain([](const std::string& inTitle) {
                                         return std::make_unique<DropComponentMouseGroup>(inTitle);
                                     }));
    UIBuilder::RegisterWidgetCreator(
        "logger_output", plain([](const std::string& inTitle) { return std::make_unique<LoggerOutputView>(inTitle); }));
    UIBuilder::RegisterWidgetCreator(
        "toplevel", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool&) {
            return StartClosed(std::make_unique<ATopLevelComponent>(inTitle, ATopLevelComponent::kCenterOnOpening),
                               ioBuilder, inNode, inTitle);
        });
    UIBuilder::RegisterWidgetCreator(
        "window", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool&) {
            WindowAttribute attributes;
            AWindow::GetWindowAttribute(inNode, inTitle, ioBuilder.GetShared(), attributes);
            return StartClosed(std::make_unique<AWindow>(inTitle, attributes), ioBuilder, inNode, inTitle);
        });
    UIBuilder::RegisterWidgetCreator("cpumeter",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool&) -> std::unique_ptr<SmartComponent> {
                                         // A load readout: nothing to learn, no parameter tooltip, no macro.
                                         // Its text is first set when its attributes are read.
                                         const ParametersAttributes record =
                                             ReadParametersAttributes(&inNode, inTitle, ioBuilder.GetShared());
                                         return std::make_unique<CpuMeter>(inTitle, &ioBuilder, record.mParamId);
                                     });
}

// Every builder creates the widget or action of each tag of its tables,
// whoever made it: the library's widget and action creators are registered
// once per process, before its first build. A creator that a product or tool
// registered before that (before its first builder existed) is put back over
// the library's: replaced, its widget would silently give way to the
// library's one of the same tag.
void RegisterWidgetCreatorsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WidgetCreatorRegistry widgetsBefore;
        CreatorTable<UIBuilder::ActionCreator> actionsBefore;
        {
            const std::lock_guard guard(CreatorsLock());
            widgetsBefore = WidgetCreators();
            actionsBefore = ActionCreators();
        }
        RegisterBuilderWidgetCreators();
        RegisterControlWidgets();
        const std::lock_guard guard(CreatorsLock());
        for (std::size_t i = 0; i < widgetsBefore.mByTableIndex.size(); ++i)
            if (widgetsBefore.mByTableIndex[i])
                WidgetCreators().mByTableIndex[i] = std::move(widgetsBefore.mByTableIndex[i]);
        for (auto& [tag, creator] : widgetsBefore.mByText)
            WidgetCreators().mByText.insert_or_assign(tag, std::move(creator));
        for (auto& [tag, creator] : actionsBefore)
            ActionCreators().insert_or_assign(tag, std::move(creator));
    });
}

// The reader's own text first, then the parameter name and the widget.
std::string NamedParameterError(const std::exception& inError, std::string_view inTitle, std::string_view inName)
{
    return std::string(inError.what()) + " (param \"" + std::string(inName) + "\" of " + std::string(inTitle) + ")";
}
} // namespace

UIBuilder::UIBuilder(IPresetManager* inPresetManager, IMidiAssignmentManager* inMidiAssignmentManager,
                     SmartComponent* inRootComponent, int inSlotIndex)
    : mRootComponent(inRootComponent), mAccessibilityLayers(std::make_unique<AccessibilityLayersManager>())
{
    mShared.mPresetManager = inPresetManager;
    mShared.mRootComponent = inRootComponent;
    mShared.mCurrentComponent = inRootComponent;
    mShared.mSlotIndex = inSlotIndex;
    mShared.mResourcesFolder = Resources::GetInstance()->GetResourcesFolder();
    mShared.mBuilder = this;
    mShared.mUIBuilder = this;
    // A builder no controller made (the stand-alone GUI tool, a preview)
    // tells its widgets the truth about the program they run in; the
    // controller replaces it with whether its host is the stand-alone one.
    mShared.mStandalone = juce::JUCEApplicationBase::isStandaloneApp();
    // The number reader's errors still end the build, but name the widget and
    // the name: its bare text ("invalid stoi argument") leaves the user of a
    // large file without a sign of which widget to mend.
    mShared.mParameterIdResolver = [this](std::string_view inTitle, std::string_view inName,
                                          bool& ioInternal) -> unsigned {
        try
        {
            return GetParameterIdFromName(inTitle, inName, ioInternal);
        }
        catch (const std::invalid_argument& error)
        {
            throw std::invalid_argument(NamedParameterError(error, inTitle, inName));
        }
        catch (const std::out_of_range& error)
        {
            throw std::out_of_range(NamedParameterError(error, inTitle, inName));
        }
    };
    SetMidiAssignmentManager(inMidiAssignmentManager);
    ResetGeometryConstants();
    if (inRootComponent != nullptr)
        mShared.mComponents.insert_or_assign("View Component", inRootComponent);
    // Image names holding "__SHARED__" resolve from the first build on.
    VorlakeImageManager::GetInstance()->InitResourceRoots();
    // The layers start from a fresh manager once the builder is whole.
    mAccessibilityLayers = std::make_unique<AccessibilityLayersManager>();
    RegisterWidgetCreatorsOnce();
}

UIBuilder::~UIBuilder()
{
    // Pages still waiting outlive the builder in the editor's tree.
    for (const DeferredPage& page : mDeferredPages)
    {
        page.mPage->removeComponentListener(mPageShowWatcher.get());
        page.mPage->SetBeforeFirstShow(nullptr);
    }
    mDeferredPages.clear();
    // Actions go before the components they point at (their owners, the
    // parents, outlive the builder only in the editor).
    // The layers are the layer manager's: their titles leave the registry first.
    for (const std::string& title : mAccessibilityLayers->GetLayerTitles())
        mShared.mActions.erase(title);
    for (auto it = mShared.mActions.begin(); it != mShared.mActions.end(); ++it)
        it.value() = nullptr;
    mLayouts.clear();
    mTutorialAction = nullptr;
    mOwnedActions.clear();
    mShared.mSampleMemories.clear();
    mSampleMemoryObjects.clear();
}

MultiSampleMemory* UIBuilder::FindSampleMemory(const XmlNode& inNode)
{
    const int index = XMLUtils::GetRequiredAttributeWithMax<int>("memory-index", &inNode, mShared.GetStyleNode(&inNode),
                                                                 mShared.mDoubleConstants, XmlName(&inNode));
    for (const std::unique_ptr<MultiSampleMemory>& memory : mSampleMemoryObjects)
        if (memory->GetMemoryIndex() == index)
            return memory.get();
    return nullptr;
}

void UIBuilder::SetMidiAssignmentManager(IMidiAssignmentManager* inManager)
{
    if (inManager != nullptr &&
        !inManager->CheckAssignmentTableSize(kMidiAssignmentChannels, kMidiAssignmentControllers))
        KYV_THROW("MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side");
    mShared.mMidiAssignmentManager = inManager;
}

namespace
{
UIBuilder::DebugWindowFactory& DebugFactory()
{
    static UIBuilder::DebugWindowFactory factory;
    return factory;
}
} // namespace

void UIBuilder::RegisterDebugWindowFactory(DebugWindowFactory inFactory)
{
    const std::lock_guard guard(CreatorsLock());
    DebugFactory() = std::move(inFactory);
}

bool UIBuilder::OpenDebugToolWindow(bool inFlag)
{
    if (mDebugWindow)
        return true;
    DebugWindowFactory factory;
    {
        const std::lock_guard guard(CreatorsLock());
        factory = DebugFactory();
    }
    if (!factory)
        return false;
    mDebugWindow = factory(
        *this, [this] { CloseDebugToolWindow(); }, inFlag);
    if (!mDebugWindow)
        return false;
    SetDebugSelectionListener(mDebugWindow->GetSelectionListener());
    return true;
}

bool UIBuilder::ReadModeFile(const std::string& inMode)
{
    const std::string& programData = Resources::GetInstance()->GetProgramDataFolder();
    if (programData.empty() || inMode.empty())
        return false;
    return IsReadableDataFile(std::filesystem::u8path(programData + "/" + kMakerFolderName + "/" + inMode + "mode.txt"),
                              "gui");
}

void UIBuilder::CloseDebugToolWindow()
{
    SetDebugSelectionListener(nullptr);
    mDebugWindow.reset();
}

void UIBuilder::SetTutorialEditorListener(ITutorialEditorListener* inListener)
{
    if (inListener == mTutorialEditorListener)
        return;
    if (inListener != nullptr)
        BuildAllDeferredPages();
    for (const auto& entry : mShared.mComponents)
        if (entry.second != nullptr && mTutorialEditorListener != nullptr)
            entry.second->RemoveListener(mTutorialEditorListener);
    mTutorialEditorListener = inListener;
    if (inListener == nullptr)
        return;
    for (const auto& entry : mShared.mComponents)
        if (entry.second != nullptr)
            entry.second->AddListener(inListener);
    inListener->InitAfterAllGUILoaded(mShared);
}

void UIBuilder::SetDebugSelectionListener(ISmartComponentListener* inListener)
{
    if (inListener != nullptr && inListener == mDebugListener)
        return;
    if (inListener != nullptr)
        BuildAllDeferredPages();
    for (const auto& entry : mShared.mComponents)
    {
        SmartComponent* component = entry.second;
        if (component == nullptr)
            continue;
        if (mDebugListener != nullptr)
            component->RemoveListener(mDebugListener);
        if (inListener != nullptr)
            component->AddListener(inListener);
        else
            component->SetSelected(false);
    }
    mDebugListener = inListener;
}

void UIBuilder::CacheToolbarComponents()
{
    // Each title is kept only with the class it is expected to have.
    using IsExpected = bool (*)(SmartComponent*);
    static const std::pair<const char*, IsExpected> kExpected[] = {
        {"ToolbarPreset",
         [](SmartComponent* inFound) { return dynamic_cast<BrowserToolbarPreset*>(inFound) != nullptr; }},
        {"searchbar",
         [](SmartComponent* inFound) { return dynamic_cast<SmartSearchBarPresetBrowser*>(inFound) != nullptr; }},
        {"All Sounds Button",
         [](SmartComponent* inFound) { return dynamic_cast<JuceVorlakeLib::Button*>(inFound) != nullptr; }},
        {"Toolbar_Preset_Lib",
         [](SmartComponent* inFound) { return dynamic_cast<JuceVorlakeLib::Button*>(inFound) != nullptr; }},
        {"Tags List", [](SmartComponent* inFound) { return dynamic_cast<TagsListComponent*>(inFound) != nullptr; }},
    };
    for (const auto& [title, isExpected] : kExpected)
    {
        if (mToolbarComponents.count(title) != 0)
            continue;
        if (SmartComponent* found = FindComponent(title); found != nullptr && isExpected(found))
            mToolbarComponents.emplace(title, found);
    }
}

SmartComponent* UIBuilder::GetCachedToolbarComponent(std::string_view inTitle) const
{
    const auto it = mToolbarComponents.find(inTitle);
    return it != mToolbarComponents.end() ? it->second : nullptr;
}

void UIBuilder::RegisterWidgetCreator(std::string_view inTag, WidgetCreator inCreator)
{
    const FactoryTag* tag = FindWidgetTag(inTag);
    const std::lock_guard guard(CreatorsLock());
    if (tag != nullptr)
        WidgetCreators().mByTableIndex[WidgetTagIndex(*tag)] = std::move(inCreator);
    else
        WidgetCreators().mByText[std::string(inTag)] = std::move(inCreator);
}

bool UIBuilder::HasWidgetCreator(std::string_view inTag)
{
    return static_cast<bool>(FindWidgetCreator(inTag));
}

void UIBuilder::RegisterActionCreator(std::string_view inTag, ActionCreator inCreator)
{
    const std::lock_guard guard(CreatorsLock());
    ActionCreators()[std::string(inTag)] = std::move(inCreator);
}

bool UIBuilder::HasActionCreator(std::string_view inTag)
{
    return static_cast<bool>(FindCreator(ActionCreators(), inTag));
}

void UIBuilder::SetBuildFlags(int inFlags)
{
    mBuildFlags = inFlags;
    mShared.mStrictParameters = (inFlags & BuildFlag::StrictParameters) != 0;
    mShared.mRecordUsedComponents = (inFlags & BuildFlag::RecordUsedComponents) != 0;
    if (mRootComponent != nullptr)
        mRootComponent->SetBuildFlags(inFlags);
    for (const auto& entry : mShared.mComponents)
        if (entry.second != nullptr)
            entry.second->SetBuildFlags(inFlags);
}

// -- Build ---------------------------------------------------------------------------

bool UIBuilder::BuildUI(const std::string& inGuiXmlPath, const std::string& inInstrumentName,
                        const std::string& inOverrideFile, bool inAddResourcePaths, const XmlNode* inComponentsNode)
{
    BuildScopeTimer timer("UIBuilder::BuildUI", kLogNotice, mPerformanceManager);
    const auto buildStart = std::chrono::steady_clock::now();
    mPhaseTimes = {};
    mGuiXmlPath = inGuiXmlPath;
    mInstrumentName = inInstrumentName;
    bool result = false;
    if (!IsReadableDataFile(std::filesystem::u8path(inGuiXmlPath), "gui"))
    {
        mLastError = "[XML] File not existing " + inGuiXmlPath;
        CLog::Write("gui", kLogError, mLastError);
    }
    else
    {
        CLog::Write("gui", kLogNotice, "[XML] Parse file ", inGuiXmlPath);
        if (inAddResourcePaths && !inInstrumentName.empty())
        {
            const auto [first, second] = GetInstrumentResourcesPaths(inGuiXmlPath, inInstrumentName);
            CLog::Write("init", kLogNotice, "[BuildUI Slot] Meridox : instrument_resources_path : ", first);
            Resources::GetInstance()->AddNewResourcesPath(first);
            Resources::GetInstance()->AddNewResourcesPath(second);
        }
        else if (inAddResourcePaths)
            Resources::GetInstance()->AddNewResourcesPath(GetParentDirectory(inGuiXmlPath));
        PrepareBuild();
        result = !inOverrideFile.empty() ? UIBuilder::BuildUIFromXML(inOverrideFile, nullptr)
                                         : BuildUIFromXML(mGuiXmlPath, inComponentsNode);
    }
    DumpUsedComponents();
    // Waiting pages and actions point into these documents.
    if (mDeferredPages.empty())
    {
        mOwnedDocuments.clear();
        mTemplateDocuments.clear();
        mExpandedDocuments.clear();
    }
    // Styles point into the freed documents; no lookup may meet them later.
    mShared.mStyles.clear();
    // Done, whether it built or failed: a rebuild asked for is over.
    if (IPresetManager* presets = GetPresetManager())
        presets->SetBuildPending(false);
    mPhaseTimes.mTotal = MicrosSince(buildStart);
    return result;
}

std::pair<std::string, std::string> UIBuilder::GetInstrumentResourcesPaths(const std::string& inGuiXmlPath,
                                                                           const std::string& inInstrumentName)
{
    // The platform layer's separator, the one GetParentDirectory writes: a
    // backslash taken literally here would be part of a folder's name, and
    // the instrument's resources would not be found.
    const std::string separator(1, Win32Layer::kNativeSeparator);
    const auto resources = [&](const std::string& inFolder) {
        return inFolder + separator + inInstrumentName + separator + "resources";
    };
    const std::string base = GetParentDirectory(GetParentDirectory(GetParentDirectory(inGuiXmlPath)));
    std::string folder;
    if (GetDataFolder(base, folder))
        return {resources(base), resources(base)};
    return {resources(GetParentDirectory(folder)), resources(base)};
}

bool UIBuilder::BuildUIFromXML(const std::string& inPath, const XmlNode* inComponentsNode)
{
    bool result = true;
    std::shared_ptr<const XmlDocument> document;
    try
    {
        mCurrentFile = inPath;
        const OpenFileGuard open(*this, inPath, RelativeToResources(inPath));
        {
            const auto parseStart = std::chrono::steady_clock::now();
            document = ReadGuiDocument(inPath);
            mPhaseTimes.mParse += MicrosSince(parseStart);
        }
        const auto sectionsStart = std::chrono::steady_clock::now();
        const XmlNode* root = document ? document->GetRoot() : nullptr;
        if (root == nullptr)
        {
            CLog::Write("gui", kLogError, " Error on opening XML document ", mGuiXmlPath);
            KYV_THROW("Node (", "rootnode", ") required not defined ");
        }
        mShared.SetSyntaxVersion(
            XMLUtils::GetAttributeWithMax<int>("syntax_version", root, nullptr, 1, mShared.mDoubleConstants));
        mMainSyntaxVersion = mShared.GetSyntaxVersion();
        mMainDocument = document.get();
        mMainBuildDone = false;
        mPageFailed = false;
        mInitListTaken = false;
        LoadSkins();
        result = BuildConstantsAndMacrosNode(root->first_node("constants"), true);
        // The toolkit's own controls share one look: only the main UI sets it.
        if (mShared.mSlotIndex == 0)
            if (const XmlNode* lookAndFeel = root->first_node("lookandfeel"))
                result = ALookAndFeel::GetInstance()->InitFromXML(lookAndFeel, mShared) && result;
        result = BuildResolutionsNode(root->first_node("resolutions")) && result;
        result = BuildPredefinedStylesNode(root->first_node("predefined-styles")) && result;
        result = BuildSharedComponentsNode(root->first_node("sharedcomponents")) && result;
        if (const XmlNode* templates = root->first_node("templates"))
            ComponentTemplate::ParseTemplateNode(templates, mShared,
                                                 [this](const std::string& inFile) { LoadTemplateFileNamed(inFile); });
        mPhaseTimes.mSections += MicrosSince(sectionsStart);
        const auto componentsStart = std::chrono::steady_clock::now();
        {
            BuildScopeTimer phase("BuildComponentsNode", kLogInfo, mPerformanceManager);
            const XmlNode* components = inComponentsNode ? inComponentsNode : root->first_node("components");
            if (components == nullptr)
                KYV_THROW("Node (", "components", ") required not defined ");
            if (mRootComponent->getParentComponent() == nullptr)
            {
                if (mRootComponent->getWidth() != 0)
                    mShared.mDoubleConstants.Assign("PW", mRootComponent->getWidth());
                if (mRootComponent->getHeight() != 0)
                    mShared.mDoubleConstants.Assign("PH", mRootComponent->getHeight());
            }
            SmartComponent::GetSmartComponentAttribute(components, mRootComponent, mShared);
            const std::string background =
                XMLUtils::GetStringAttribute("opengl-bg", components, mShared.GetStyleNode(components), "");
            result = BuildComponentsNode(components, mRootComponent, 0) && result;
            AttachOpenGLBackground(background);
        }
        mPhaseTimes.mComponents += MicrosSince(componentsStart);
        const auto actionsStart = std::chrono::steady_clock::now();
        if (inComponentsNode == nullptr)
            if (const XmlNode* actions = root->first_node("actions"))
                result = BuildActionsNode(actions) && result;
        mPhaseTimes.mActions += MicrosSince(actionsStart);
        const auto initStart = std::chrono::steady_clock::now();
        mShared.mComponentTemplates.clear();
        if (inComponentsNode == nullptr)
            PlaceMessageManager();
        {
            BuildScopeTimer phase("InitAfterAllGUILoaded", kLogInfo, mPerformanceManager);
            // The layers take their components now, once: none may wait.
            if (!mAccessibilityLayers->GetDescriptions().empty())
                BuildAllDeferredPages();
            std::vector<SmartComponent*> components;
            for (const auto& entry : mShared.mComponents)
                components.push_back(entry.second);
            // From here on a page built when shown initialises what it made.
            mInitListTaken = true;
            for (SmartComponent* component : components)
                component->InitAfterAllGUILoaded(mShared);
            std::vector<ISmartComponentListener*> listeners;
            for (const auto& entry : mShared.mActions)
                listeners.push_back(entry.second);
            for (ISmartComponentListener* listener : listeners)
                listener->OnAllGUILoaded();
            mAccessibilityLayers->BuildLayers(mShared);
            // The libraries' own test programs build GUIs without the
            // product's browser: a test there that wants the toolbar's
            // components asks for them.
            if (!IsJuceLibTestBinary() && !IsWrapperLibTestBinary())
                CacheToolbarComponents();
        }
        {
            BuildScopeTimer phase("InitAsynchronouslyAtTheEnd (not asynchronous for now)", kLogInfo,
                                  mPerformanceManager);
            for (const auto& entry : mShared.mComponents)
                entry.second->InitAsynchronouslyAtTheEnd();
        }
        mPhaseTimes.mInit += MicrosSince(initStart);
        mMainBuildDone = true;
        std::uint64_t total = 0;
        for (const auto* times : {&mComponentTimes, &mActionTimes})
            for (const auto& [tag, micros] : *times)
            {
                CLog::Write("timing", kLogDebug, "[", tag, "] BuildUI Loading time : ", micros / 1000, " ms.");
                total += micros;
            }
        CLog::Write("timing", kLogInfo, "[CONSTANTS] BuildUI Loading time : ", mConstantsTime / 1000, " ms.");
        CLog::Write("timing", kLogInfo, "[COMPONENTS+ACTIONS] BuildUI Loading time : ", total / 1000, " ms.");
        CLog::Write("timing", kLogInfo, "[IMAGES] BuildUI Loading time : ",
                    VorlakeImageManager::GetInstance()->GetLoadingTimeMicroseconds() / 1000, " ms.");
        CLog::Write("timing", kLogInfo, "[XML] Parse file OK. (", mShared.mComponents.size(), " Components)");
    }
    catch (const std::exception& error)
    {
        // The parser's own text comes wrapped with the file and the place:
        // compared whole, it would never match, and the author of a file with
        // a stray closing bracket would never get the hint.
        const std::string_view text(error.what());
        if (text == "expected element name" ||
            text.find("with message: \"expected element name\"") != std::string_view::npos)
            CLog::Write("gui", kLogError, KYV_LOG_HERE,
                        " Error parsing the XML document, you might have too many closing brackets ", mGuiXmlPath);
        mLastError = "[XML] Error on parse file " + RelativeToResources(mCurrentFile) + " : " + error.what();
        CLog::Write("gui", kLogError, mLastError);
        result = false;
    }
    catch (...)
    {
        mLastError = "[XML] Error on parse file " + RelativeToResources(mCurrentFile);
        CLog::Write("gui", kLogError, mLastError);
        result = false;
    }
    mCurrentFile.clear();
    // The document goes with the build, unless a page waits to be built from
    // it.
    if (!mDeferredPages.empty() && document)
        mLazyDocument = std::move(document);
    mMainDocument = nullptr;
    return result;
}

void UIBuilder::AttachOpenGLBackground(const std::string& inTitle)
{
    auto* view = dynamic_cast<ViewComp*>(mShared.mSlotIndex == 0 ? mRootComponent : FindComponent("View Component"));
    if (inTitle.empty() || view == nullptr)
        return;
    view->SetOpenGLBackground(dynamic_cast<IOpenGLBackground*>(mRootComponent->FindChild(inTitle, true)));
}

void UIBuilder::PlaceMessageManager()
{
    if (!mMessageManager)
        return;
    SmartComponent* parent = mRootComponent;
    if (!mMessageManagerParent.empty())
    {
        parent = FindComponent(mMessageManagerParent);
        if (parent == nullptr)
            KYV_THROW("Couldn't find component ", mMessageManagerParent, " (parent of messagemanager)");
    }
    MessageManager* manager = mMessageManager.release();
    manager->setVisible(true);
    parent->addAndMakeVisible(manager);
    parent->AddSmartChild(manager);
    // The root may have been given its context only after the shared section.
    if (manager->GetRenderContext() == nullptr)
        manager->SetRenderContext(mRootComponent->GetRenderContext());
    manager->RegisterOpenGLUse();
    manager->UpdateAfterChildrenLoading();
}

std::string UIBuilder::GetProductName() const
{
    return InstrumentCatalog::GetFullName(kKyvInstrumentId, true);
}

void UIBuilder::WriteParametersInfos(bool) {}

std::string UIBuilder::RelativeToResources(const std::string& inPath) const
{
    std::string path = inPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string folder = Resources::GetInstance()->GetResourcesFolder();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (!folder.empty() && path.starts_with(folder))
        path.erase(0, folder.size());
    return path;
}

void UIBuilder::DumpUsedComponents()
{
    // Without a GUI file the record would land in whatever folder the host
    // runs from.
    if (!mShared.mRecordUsedComponents || mGuiXmlPath.empty())
        return;
    const std::filesystem::path guiPath = std::filesystem::path(mGuiXmlPath);
    const std::filesystem::path file = guiPath.parent_path() / ("usedcomponents_" + guiPath.stem().string() + ".csv");
    CLog::Write("description", kLogNotice, "Record all used components on file ", file.string());
    std::string text;
    for (const std::string& tag : mShared.mUsedComponentTags)
        text += tag + ",";
    if (!WriteFileAtomically(file, text))
        CLog::Write("description", kLogError, "Cannot write ", file.string());
}

// -- Files ------------------------------------------------------------------------------

std::shared_ptr<const XmlDocument> UIBuilder::ReadGuiDocument(const std::string& inPath)
{
    std::string text = ReadFileToStringW(std::filesystem::path(inPath));
    return text.empty() ? nullptr : ParseXmlString(std::move(text), false, inPath);
}

std::shared_ptr<const XmlDocument> UIBuilder::ParseGuiXmlFile(const std::string& inPath, int& outVersion)
{
    // A name whose letter case differs from the disk loads only where the
    // file system ignores case: reported when the check is on.
    if (VorlakeImageManager* images = VorlakeImageManager::GetInstance(); images->IsEnabled())
        images->CheckPathCase(inPath);
    const auto parseStart = std::chrono::steady_clock::now();
    std::shared_ptr<const XmlDocument> document = ReadGuiDocument(inPath);
    mPhaseTimes.mParse += MicrosSince(parseStart);
    if (!document)
        KYV_THROW("Failed to read file ", inPath);
    if (document->GetRoot() == nullptr)
        KYV_THROW("File ", inPath, " has no root node.");
    outVersion =
        XMLUtils::GetAttributeWithMax<int>("syntax_version", document->GetRoot(), nullptr, 1, mShared.mDoubleConstants);
    return document;
}

std::shared_ptr<const XmlDocument> UIBuilder::ParseGuiXmlFileChecked(const std::string& inPath)
{
    int version = 1;
    std::shared_ptr<const XmlDocument> document = ParseGuiXmlFile(inPath, version);
    if (version != mMainSyntaxVersion)
        KYV_THROW("The file has an incompatible syntax version.\n  ", RelativeToResources(mGuiXmlPath),
                  " uses version ", mMainSyntaxVersion, ".\n  ", RelativeToResources(inPath), " uses version ", version,
                  ".\n");
    return document;
}

std::string UIBuilder::FindGuiXmlFile(const std::string& inName)
{
    std::string folder;
    if (!Resources::GetInstance()->FindFile(inName, folder, true))
        KYV_THROW("template-xml-file", ": File ", inName, " not found");
    return folder.empty() ? inName : (std::filesystem::path(folder) / inName).string();
}

void UIBuilder::LoadGuiXmlFileAndCall(const std::string& inName, const std::function<void(const XmlNode&)>& inCallback)
{
    const std::string path = FindGuiXmlFile(inName);
    SavedCurrentFile saved(*this, path);
    const OpenFileGuard open(*this, path, inName);
    // Read for this call alone and freed when it returns, so that editors
    // opened one after another hold no included file between them.
    const std::shared_ptr<const XmlDocument> document = ParseGuiXmlFileChecked(path);
    // (No page of it waits to be built later: see CanWait.)
    inCallback(*document->GetRoot());
    saved.Restore();
}

// -- Constants ----------------------------------------------------------------------------

void UIBuilder::ResetGeometryConstants()
{
    for (const char* name : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
        mShared.mDoubleConstants.Assign(name, 0.0);
}

void UIBuilder::SetPredefinedConstants()
{
    ResetGeometryConstants();
    if (mShared.mSlotIndex == 0 && mInstrumentCatalogue != nullptr)
    {
        const std::vector<std::string> numbers = mInstrumentCatalogue->GetInstrumentNumbers();
        mShared.mDoubleConstants.Assign("INSTRUMENTS_NB", static_cast<double>(numbers.size() + 1));
        std::set<int> distinct = {0};
        for (const std::string& number : numbers)
        {
            try
            {
                distinct.insert(std::stoi(number));
            }
            catch (const std::logic_error&)
            {
                KYV_THROW("invalid stoi argument");
            }
        }
        double variations = 0.0;
        for (const int number : distinct)
            variations += std::max(1, mInstrumentCatalogue->GetVariationCount(number));
        mShared.mDoubleConstants.Assign("VARIATIONS_NB", variations);
    }
    mShared.mDoubleConstants.Assign("__HOSTED__", mShared.mHosted ? 1.0 : 0.0);
    IPresetManager* presets = GetPresetManager();
    mShared.mDoubleConstants.Assign("SOUND_DESIGN_MODE",
                                    presets != nullptr && presets->IsSoundDesignMode() ? 1.0 : 0.0);
    mShared.AddStringConstant("PRODUCT_NAME", GetProductName(), true);
}

bool UIBuilder::BuildConstantsAndMacrosNode(const XmlNode* inNode, bool inWithPredefined)
{
    const std::int64_t start = NowMicroseconds();
    if (inWithPredefined)
        SetPredefinedConstants();
    bool ok = true;
    if (inNode != nullptr)
        UIBuilderUtils::ForEachChildNode(
            inNode, mShared, [&](const XmlNode& child) { ok = BuildConstantNode(child) && ok; }, 0);
    mConstantsTime += Since(start);
    return ok;
}

bool UIBuilder::BuildConstantNode(const XmlNode& inNode)
{
    const std::string_view kind = Name(inNode);
    if (kind == "xmlfile")
    {
        BuildConstantsFileNode(inNode);
        return true;
    }
    const XmlAttribute* nameAttribute = inNode.first_attribute("name");
    if (nameAttribute == nullptr)
        XMLUtils::ThrowRequiredAttribute("name", {});
    const std::string name(XmlValue(nameAttribute));
    if (name.empty() || name.front() == '-' || (name.front() >= '0' && name.front() <= '9'))
        KYV_THROW("Constants can't begin with a '-' or a number: ", name);
    const XmlAttribute* value = inNode.first_attribute("value");
    const XmlAttribute* param = inNode.first_attribute("param");
    const XmlAttribute* ignore = inNode.first_attribute("ignore-if-exists");
    const bool ignoreIfExists = name == "__SKIN__" || (ignore != nullptr && XmlValue(ignore) == "1");
    if (kind == "double")
    {
        double number = 0.0;
        if (param != nullptr)
            number = GetDiscreteDoubleConstant(&inNode, name, *this, mShared);
        else
        {
            if (value == nullptr)
                XMLUtils::ThrowRequiredAttribute("value", {});
            number = ArithmeticExpression::Evaluate(XmlValue(value), mShared.mDoubleConstants);
        }
        mShared.AddDoubleConstant(name, number, ignoreIfExists);
        return true;
    }
    if (kind == "color")
    {
        if (value == nullptr)
            XMLUtils::ThrowRequiredAttribute("value", {});
        const juce::Colour colour = AColour::ParseColourExpression(mShared, std::string(XmlValue(value)));
        mShared.AddColourConstant(name, colour.getARGB(), ignoreIfExists);
        return true;
    }
    if (kind == "string")
    {
        if (!mShared.UsesBraceSyntax())
        {
            if (name.find("BLOCK_IDX") != std::string::npos ||
                std::string_view("BLOCK_IDX").find(name) != std::string::npos)
                KYV_THROW("Constant ", name, " conflicts with macro ", "BLOCK_IDX", " reserved by ParamBlockSelector.");
        }
        else if (name == "BLOCK_IDX")
            KYV_THROW("Constant ", "BLOCK_IDX", " is reserved by ParamBlockSelector.");
        if (name == "__SKIN__")
            BuildSkinMacro(inNode);
        else if (name == "__SIZE__")
            BuildSizeMacro(inNode);
        else
        {
            std::string text;
            if (param != nullptr)
                text = mShared.ExpandBase(GetDiscreteStringConstant(&inNode, name, *this, mShared));
            else
            {
                if (value == nullptr)
                    XMLUtils::ThrowRequiredAttribute("value", {});
                text = mShared.ExpandConstants(std::string(XmlValue(value)));
            }
            mShared.AddStringConstant(name, text, ignoreIfExists);
        }
        return true;
    }
    CLog::Write("gui", kLogError, KYV_LOG_HERE, "[XML] Constants Node not existing ", kind, " title = ", name);
    return false;
}

void UIBuilder::BuildConstantsFileNode(const XmlNode& inNode)
{
    const std::string file = XMLUtils::GetRequiredAttribute(mShared, "filename", &inNode, nullptr);
    LoadGuiXmlFileAndCall(file, [this](const XmlNode& inRoot) {
        BuildConstantsAndMacrosNode(inRoot.first_node("constants"), false);
        BuildResolutionsNode(inRoot.first_node("resolutions"));
        // The toolkit's own controls share one look: only the main UI sets it.
        if (mShared.mSlotIndex == 0)
            if (const XmlNode* lookAndFeel = inRoot.first_node("lookandfeel"))
                ALookAndFeel::GetInstance()->InitFromXML(lookAndFeel, mShared);
    });
}

void UIBuilder::BuildSkinMacro(const XmlNode& inNode)
{
    if (mShared.mSkins.empty())
    {
        CLog::Write("gui", kLogNotice,
                    "[UIBuilder] Found __SKIN__ macro definition but no skins are available. Let's ignore it.");
        return;
    }
    if (!mShared.mCurrentSkin.empty())
        return;
    const std::string skin = XMLUtils::GetRequiredAttribute(mShared, "value", &inNode, nullptr);
    mShared.mCurrentSkin = skin;
    mShared.AddStringConstant("__SKIN__", skin, true);
    if (std::none_of(mShared.mSkins.begin(), mShared.mSkins.end(), [&](const Skin& s) { return s.mName == skin; }))
        KYV_THROW("[UIBuilder] Default value for __SKIN__ macro is not a valid skin (", skin, ")");
    std::string stored;
    if (mShared.mSlotIndex == 0 && (!GetStoredSkin(stored) || mReplaceStoredSkin))
    {
        StoreSkin(skin);
        mReplaceStoredSkin = false;
    }
}

void UIBuilder::BuildSizeMacro(const XmlNode& inNode)
{
    if (!mShared.mSizeParamText.empty())
        return;
    const ParametersAttributes record = ReadParametersAttributes(&inNode, "__SIZE__", mShared);
    mShared.mSizeParamId = record.mParamId;
    if (!mSizeParamController)
        mSizeParamController = CreateViewController(record.mParamId, nullptr, nullptr);
    if (mSizeParamController)
        mShared.mSizeParamText = mSizeParamController->GetValueText();
}

// -- Skins --------------------------------------------------------------------------------

bool UIBuilder::GetStoredSkin(std::string& outSkin) const
{
    IPresetManager* presets = GetPresetManager();
    return presets != nullptr && presets->GetSlotStringPreference("__SKIN__", outSkin, 0);
}

void UIBuilder::StoreSkin(const std::string& inSkin)
{
    if (IPresetManager* presets = GetPresetManager())
        presets->SetSlotStringPreference("__SKIN__", inSkin, true, mShared.mSlotIndex);
}

void UIBuilder::LoadSkins()
{
    mShared.mCurrentSkin.clear();
    mShared.mSkins.clear();
    mShared.mStringConstants.erase("__SKIN__");
    std::string folder;
    const std::string skinsFolder = GetSkinsFolder();
    if (!Resources::GetInstance()->FindFile(skinsFolder, folder, false))
        return;
    const std::filesystem::path directory =
        folder.empty() ? std::filesystem::path(skinsFolder) : std::filesystem::path(folder) / skinsFolder;
    CLog::Write("gui", kLogInfo, "Found skin folder: ", directory.string());
    std::vector<std::string> subskinFiles;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
    {
        Skin skin{file.stem().string(), file.stem().string(), {}};
        int version = 1;
        const std::shared_ptr<const XmlDocument> document = ParseGuiXmlFile(file.string(), version);
        if (version != mMainSyntaxVersion)
            continue;
        if (const XmlNode* element = document->GetRoot()->first_node("skin"))
        {
            if (const XmlAttribute* display = element->first_attribute("display-name"))
                skin.mDisplayName = XmlValue(display);
            for (const XmlNode* sub = element->first_node("subskin"); sub; sub = sub->next_sibling("subskin"))
            {
                const XmlAttribute* name = sub->first_attribute("filename");
                if (name == nullptr)
                    KYV_THROW("Missing attribut filename which is mandatory for subskin");
                subskinFiles.emplace_back(XmlValue(name));
                skin.mSubskinFile = XmlValue(name);
            }
        }
        mShared.mSkins.push_back(std::move(skin));
    }
    std::erase_if(mShared.mSkins, [&](const Skin& s) {
        return std::find(subskinFiles.begin(), subskinFiles.end(), s.mName) != subskinFiles.end();
    });
    std::sort(mShared.mSkins.begin(), mShared.mSkins.end(),
              [](const Skin& a, const Skin& b) { return a.mName < b.mName; });
    std::string stored;
    if (!GetStoredSkin(stored))
        return;
    const auto it = std::find_if(mShared.mSkins.begin(), mShared.mSkins.end(),
                                 [&](const Skin& s) { return s.mName == stored || s.mSubskinFile == stored; });
    if (it != mShared.mSkins.end())
        mShared.mCurrentSkin = it->mName;
    else if (mShared.mSlotIndex == 0)
    {
        // A skin removed by an update must not lock the user out of the
        // editor: the file's default takes its place and is stored.
        CLog::Write("gui", kLogWarning, "[UIBuilder] Stored skin ", stored,
                    " is not available any more; the default skin is used");
        mReplaceStoredSkin = true;
        return;
    }
    else
        mShared.mCurrentSkin = mShared.mSkins.size() == 1 ? mShared.mSkins.front().mName : std::string();
    mShared.mStringConstants["__SKIN__"] = mShared.mCurrentSkin;
}

// -- Resolutions ----------------------------------------------------------------------------

bool UIBuilder::BuildResolutionsNode(const XmlNode* inNode)
{
    mShared.mResolutions.clear();
    if (inNode == nullptr)
        return true;
    // A file laid out at its 100 % size, drawn at the UI scale, would show
    // every text, line and margin at that scale on top of its already small
    // coordinates (at 100 % of a last 200 %, half-size texts: an unreadable
    // editor). Such a file says so with zoom="content": the root then zooms
    // its content by the resolution's number instead. An included file's
    // resolutions may say it too; the declaration read last holds.
    if (const XmlAttribute* zoom = inNode->first_attribute("zoom"))
    {
        const std::string_view model = XmlValue(zoom);
        if (model == "content")
            mShared.mZoomsContent = true;
        else if (model == "scale")
            mShared.mZoomsContent = false;
        else
            KYV_THROW("Attribute (zoom) of resolutions has the unknown value \"", model,
                      "\": it is \"scale\" or \"content\"");
    }
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (Name(*child) == "xmlfile")
        {
            BuildConstantsFileNode(*child);
            break;
        }
        Resolution resolution;
        const XmlAttribute* name = child->first_attribute("name");
        if (name == nullptr)
            XMLUtils::ThrowRequiredAttribute("name", {});
        resolution.mName = XmlValue(name);
        const XmlAttribute* path = child->first_attribute("path");
        resolution.mPath = path ? std::string(XmlValue(path)) : resolution.mName;
        if (!IsUsableResolution(resolution.mName))
            KYV_THROW("Resolution ", resolution.mName, " Invalid name, should be of type 90% ");
        if (!IsUsableResolution(resolution.mPath))
            KYV_THROW("Resolution ", resolution.mName, " Invalid path ", resolution.mPath, ", should be of type 100% ");
        for (const char* dimension : {"w", "h"})
        {
            const XmlAttribute* attribute = child->first_attribute(dimension);
            if (attribute == nullptr)
                XMLUtils::ThrowRequiredAttribute(dimension, {});
            const int size =
                TruncateToInt(dimension, ArithmeticExpression::Evaluate(XmlValue(attribute), mShared.mDoubleConstants));
            (dimension[0] == 'w' ? resolution.mWidth : resolution.mHeight) = size;
        }
        mShared.mResolutions.push_back(std::move(resolution));
    }
    CheckSizeParameter();
    return true;
}

void UIBuilder::CheckSizeParameter()
{
    if (mShared.mSizeParamId == -1)
        return;
    if (!mSizeParamController)
        mSizeParamController = CreateViewController(mShared.mSizeParamId, nullptr, nullptr);
    if (!mSizeParamController)
        return;
    if (!mShared.mResolutions.empty())
        SetImageSizeFolder(mShared.mResolutions.back().mPath);
    const std::vector<std::string> names = mSizeParamController->GetDiscreteValueNames();
    if (names.size() != mShared.mResolutions.size())
        KYV_THROW("The resolutions node doesn't match the size parameter: The number of resolutions is not the same.");
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] != mShared.mResolutions[i].mName)
            KYV_THROW("The resolutions node doesn't match the size parameter: Got \"", names[i], "\" in param, \"",
                      mShared.mResolutions[i].mName, "\" in resolution node.");
}

void UIBuilder::SetResolution(const std::string& inName)
{
    if (mInResolutionChange)
        return;
    mInResolutionChange = true;
    // Cleared on every way out, so that one failure never blocks later zooms.
    // The root view knows it too: its flex containers do not animate the
    // change, and its layout passes leave the base view alone meanwhile (it
    // takes the view's size once, at the end).
    auto* view = dynamic_cast<ViewComp*>(mRootComponent);
    struct Reset
    {
        bool& mFlag;
        ViewComp* mView;
        ~Reset()
        {
            mFlag = false;
            if (mView != nullptr)
            {
                mView->SetInResolutionChange(false);
                mView->EndResolutionChange();
            }
        }
    } reset{mInResolutionChange, view};
    if (view != nullptr)
    {
        view->SetInResolutionChange(true);
        view->BeginResolutionChange();
    }
    try
    {
        mShared.mCurrentResolution = inName;
        const auto& list = mShared.mResolutions;
        const auto it = std::find_if(list.begin(), list.end(), [&](const Resolution& r) { return r.mName == inName; });
        if (it == list.end())
        {
            // An empty name asks for no resolution in particular: only the resize.
            if (!inName.empty())
                CLog::Write("gui", kLogError, KYV_LOG_HERE, "Resolution ", inName, " not found in UIBuilder");
            if (!list.empty() && mRootComponent != nullptr)
                mRootComponent->setSize(list.back().mWidth, list.back().mHeight);
            return;
        }
        if (mShared.mSizeParamId != -1 && mShared.mSlotIndex == 0)
        {
            if (!mSizeParamController)
                mSizeParamController = CreateViewController(mShared.mSizeParamId, nullptr, nullptr);
            if (mSizeParamController)
            {
                const int n = mSizeParamController->GetDiscreteValueCount();
                const float target =
                    n - 1 != 0 ? static_cast<float>(it - list.begin()) / static_cast<float>(n - 1) : 0.0f;
                if (mSizeParamController->GetNormalizedValue() != target)
                    mSizeParamController->SetNormalizedValue(target, false);
            }
        }
        ApplyResolutionImageSize();
        UpdateRootCompSize();
        for (IResolutionListener* listener : GetResolutionListeners())
            listener->OnResolutionChanged();
    }
    catch (const std::exception& error)
    {
        // A zoom runs inside a host's or the user's event: an exception
        // escaping it would end the host's call (and the host with it).
        CLog::Write("gui", kLogError, "Resolution ", inName, " could not be applied: ", error.what());
    }
}

std::vector<IResolutionListener*> UIBuilder::GetResolutionListeners()
{
    std::erase_if(mResolutionListeners, [](const auto& inEntry) { return inEntry.second.expired(); });
    std::vector<IResolutionListener*> listeners;
    for (const auto& [listener, token] : mResolutionListeners)
        listeners.push_back(listener);
    return listeners;
}

SampleMissingPopup* UIBuilder::GetSampleMissingPopup() const
{
    return dynamic_cast<SampleMissingPopup*>(mSampleMissingPopup.getComponent());
}

void UIBuilder::SetSampleMissingPopup(SampleMissingPopup* inPopup)
{
    mSampleMissingPopup = inPopup;
}

void UIBuilder::OpenUrl(const std::string& inUrl)
{
    if (!juce::URL(juce::String::fromUTF8(inUrl.c_str())).launchInDefaultBrowser())
        CLog::Write("gui", kLogError, "Cannot open ", inUrl, " in the web browser");
}

Tutorials::TutoZoneSelection* UIBuilder::GetTutoZoneSelection() const
{
    return dynamic_cast<Tutorials::TutoZoneSelection*>(mTutoZoneSelection.getComponent());
}

void UIBuilder::SetTutoZoneSelection(Tutorials::TutoZoneSelection* inSelection)
{
    mTutoZoneSelection = inSelection;
}

bool UIBuilder::SelectNextResolution()
{
    const auto& list = mShared.mResolutions;
    const auto at = static_cast<std::size_t>(
        std::find_if(list.begin(), list.end(),
                     [&](const Resolution& r) { return r.mName == mShared.mCurrentResolution; }) -
        list.begin());
    if (at + 1 >= list.size())
        return false;
    SetResolution(list[at + 1].mName);
    return true;
}

bool UIBuilder::SelectPreviousResolution()
{
    const auto& list = mShared.mResolutions;
    const auto at = static_cast<std::size_t>(
        std::find_if(list.begin(), list.end(),
                     [&](const Resolution& r) { return r.mName == mShared.mCurrentResolution; }) -
        list.begin());
    if (at < 1)
        return false;
    SetResolution(list[at - 1].mName);
    return true;
}

void UIBuilder::SelectResolutionForSize(int inMaxWidth, int inMaxHeight, float inScale)
{
    const auto& list = mShared.mResolutions;
    if (list.empty())
        return;
    if (mShared.mSizeParamId != -1)
    {
        if (!mSizeParamController)
            mSizeParamController = CreateViewController(mShared.mSizeParamId, nullptr, nullptr);
        if (mSizeParamController)
        {
            const auto index = static_cast<std::size_t>(std::max(0, mSizeParamController->GetDiscreteIndex()));
            if (index < list.size() && list[index].mWidth < inMaxWidth && list[index].mHeight < inMaxHeight)
            {
                SetResolution(list[index].mName);
                return;
            }
        }
    }
    const Resolution* candidate = &list.front();
    for (const Resolution& resolution : list)
        if (static_cast<float>(resolution.mWidth) < static_cast<float>(inMaxWidth) * inScale &&
            resolution.mHeight < inMaxHeight)
            candidate = &resolution;
    SetResolution(candidate->mName);
}

void UIBuilder::UpdateRootCompSize()
{
    const auto& list = mShared.mResolutions;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Resolution& r) { return r.mName == mShared.mCurrentResolution; });
    const std::optional<int> zoom = ResolutionNumber(mShared.mCurrentResolution);
    if (!zoom)
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "Resolution ", mShared.mCurrentResolution,
                    " Invalid name, should be of type 90% ");
        return;
    }
    // A well-formed name the list does not hold has no width and height to
    // give the root: sizing it would read a resolution past the end of the
    // list. Said as such, rather than as a name of the wrong form.
    if (it == list.end())
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "Resolution ", mShared.mCurrentResolution,
                    " not found in UIBuilder");
        return;
    }
    if (mShared.mSlotIndex != 0)
        return;
    // Names are checked when the file is read, so the last one has a number.
    mShared.mUIScale =
        static_cast<float>(*zoom) / static_cast<float>(ResolutionNumber(list.back().mName).value_or(*zoom));
    if (mShared.mZoomsContent)
    {
        ZoomRootContent(mRootComponent, *it, mShared.mUIScale, static_cast<float>(*zoom) / 100.0f);
        return;
    }
    if (mRootComponent != nullptr)
    {
        // The file is laid out at its last resolution: the widgets measure
        // their lines, margins and fonts by the render scale, and the
        // children follow the root by their scale modes.
        RenderContext* context = mRootComponent->GetRenderContext();
        const bool scaleChanged = context != nullptr && context->GetScaleFactor() != mShared.mUIScale;
        if (context != nullptr)
        {
            context->SetScaleFactor(mShared.mUIScale);
            context->PublishRenderCopy();
        }
        const bool sizeChanged = mRootComponent->getWidth() != it->mWidth || mRootComponent->getHeight() != it->mHeight;
        mRootComponent->SetComponentSize(it->mWidth, it->mHeight);
        // A new size lays the whole tree out again at the new scale. Without
        // one (a root the editor already gave that size) nothing would: the
        // widgets would keep the measures and texts of the old scale.
        if (scaleChanged && !sizeChanged)
        {
            RelayoutTree(*mRootComponent);
            mRootComponent->repaint();
        }
    }
    ALookAndFeel::GetInstance()->SetFontScale(mShared.mUIScale);
}

float UIBuilder::GetDisplayScale() const
{
    if (mRootComponent == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return 0.0f;
    // Only a display that holds the root's top-left corner; on none the
    // image folder stays as it was.
    const juce::Displays::Display* display = DisplayHoldingTopLeft(*mRootComponent);
    return display != nullptr ? static_cast<float>(display->scale) : 0.0f;
}

void UIBuilder::ApplyResolutionImageSize()
{
    const auto& list = mShared.mResolutions;
    const std::optional<int> zoom = ResolutionNumber(mShared.mCurrentResolution);
    if (!zoom || std::none_of(list.begin(), list.end(), [&](const Resolution& inResolution) {
            return inResolution.mName == mShared.mCurrentResolution;
        }))
        return;
    const float scale = GetDisplayScale();
    if (scale <= 0.0f)
        return;
    const Resolution* chosen = &list.back();
    for (const Resolution& resolution : list)
        if ((1.0f / scale) * static_cast<float>(ResolutionNumber(resolution.mPath).value_or(0)) >=
            static_cast<float>(*zoom))
        {
            chosen = &resolution;
            break;
        }
    if (mApplyImageSize)
        SetImageSizeFolder(chosen->mPath);
}

void UIBuilder::SetImageSizeFolder(const std::string& inPath)
{
    mImageSizeFolder = inPath;
    // Images whose paths name the size folder are drawn from the new one.
    VorlakeImageManager::GetInstance()->SetSize(inPath);
}

// -- Styles --------------------------------------------------------------------------------

bool UIBuilder::BuildPredefinedStylesNode(const XmlNode* inNode)
{
    if (inNode == nullptr)
        return true;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view kind = Name(*child);
        if (kind == "predef-xml-file")
            LoadPredefinedStylesFile(*child);
        else if (kind == "predefined-style")
            BuildPredefinedStyle(*child);
        else if (kind == "for" || kind == "array")
        {
            auto& document = mExpandedDocuments.emplace_back(std::make_unique<XmlRapidDocument>());
            const auto copy = [&](const XmlNode* inSource) {
                BuildPredefinedStylesNode(CopyNodeExpandingConstants(*document, XmlName(inSource), nullptr, inSource,
                                                                     mShared.mStringConstants,
                                                                     mShared.UsesBraceSyntax()));
            };
            if (kind == "for")
            {
                std::vector<ForLoopSource> sources = XMLUtils::ExpandForNode(child, mShared);
                XMLUtils::RunForLoop(sources, mShared, true, [&] {
                    copy(child);
                    return true;
                });
            }
            else
                for (const AliasMap& aliases : ReplaceNodeGetListOfAliasMap(child, mShared))
                {
                    aliases.ApplyToStringConstants(mShared.mStringConstants, mShared.UsesBraceSyntax());
                    const XmlNode* section =
                        aliases.mGroupNode ? aliases.mGroupNode->first_node("predefined-styles") : nullptr;
                    if (section == nullptr)
                        KYV_THROW("Node (", "predefined-styles", ") required not defined ");
                    copy(section);
                }
        }
        else if (kind == "if")
        {
            const std::string condition = XMLUtils::GetRequiredAttribute(mShared, "constant", child, nullptr, "if");
            const int value =
                TruncateToInt("constant", ArithmeticExpression::Evaluate(condition, mShared.mDoubleConstants));
            if (value == 1 || (child->first_attribute("positive_or_negative") && value > 0))
                BuildPredefinedStylesNode(child);
            else if (value != 0)
                KYV_THROW("<if>: constant must evaluate to 0 or 1.");
        }
        else
            KYV_THROW("predefined-styles    - Node not existing    ", kind);
    }
    return true;
}

void UIBuilder::BuildPredefinedStyle(const XmlNode& inNode)
{
    const std::string title = XMLUtils::GetRequiredAttribute(mShared, "title", &inNode, nullptr);
    const std::size_t colon = title.find(':');
    std::string name = title;
    const XmlNode* style = &inNode;
    if (colon != std::string::npos)
    {
        name = title.substr(0, colon);
        const std::string parent = title.substr(colon + 1);
        const auto found = mShared.mStyles.find(parent);
        if (found == mShared.mStyles.end())
            KYV_THROW("Style    ", parent, " not found in predefined styles so ", name, " can't inherits from");
        XmlRapidDocument& document = *mExpandedDocuments.emplace_back(std::make_unique<XmlRapidDocument>());
        XmlNode* merged = CopyXmlNode(document, XmlName(found->second), &document, found->second);
        for (const XmlAttribute* attribute = inNode.first_attribute(); attribute;
             attribute = attribute->next_attribute())
        {
            if (XmlAttribute* old = merged->first_attribute(attribute->name(), attribute->name_size()))
                merged->remove_attribute(old);
            AddXmlAttribute(document, merged, std::string_view(attribute->name(), attribute->name_size()),
                            XmlValue(attribute));
        }
        for (const XmlNode* child = inNode.first_node(); child; child = child->next_sibling())
            CopyXmlNode(document, XmlName(child), merged, child);
        if (XmlAttribute* own = merged->first_attribute("title"))
            merged->remove_attribute(own);
        style = merged;
    }
    if (mShared.mStyles.count(name) != 0)
        KYV_THROW("Style    ", name, " already found    in predefined styles");
    mShared.mStyles.emplace(name, style);
}

void UIBuilder::LoadPredefinedStylesFile(const XmlNode& inNode)
{
    const std::string file = XMLUtils::GetRequiredAttribute(mShared, "filename", &inNode, nullptr);
    SavedCurrentFile saved(*this, file);
    const std::string path = FindGuiXmlFile(file);
    const OpenFileGuard open(*this, path, file);
    const std::shared_ptr<const XmlDocument>& document = mOwnedDocuments.emplace_back(ParseGuiXmlFileChecked(path));
    const XmlNode* root = document->GetRoot();
    BuildConstantsAndMacrosNode(root->first_node("constants"), true);
    BuildPredefinedStylesNode(root->first_node("predefined-styles"));
    saved.Restore();
}

void UIBuilder::LoadTemplateFile(const XmlNode& inNode)
{
    LoadTemplateFileNamed(XMLUtils::GetRequiredAttribute(mShared, "filename", &inNode, nullptr));
}

void UIBuilder::LoadTemplateFileNamed(const std::string& inFile)
{
    SavedCurrentFile saved(*this, inFile);
    // Templates point into their file's document, kept until the build ends.
    const std::string path = FindGuiXmlFile(inFile);
    const OpenFileGuard open(*this, path, inFile);
    const std::shared_ptr<const XmlDocument>& document = mTemplateDocuments.emplace_back(ParseGuiXmlFileChecked(path));
    const XmlNode* root = document->GetRoot();
    BuildConstantsAndMacrosNode(root->first_node("constants"), true);
    const XmlNode* templates = root->first_node("templates");
    if (templates == nullptr)
        KYV_THROW("template-xml-file", ": No node ", "templates", " found");
    ComponentTemplate::ParseTemplateNode(templates, mShared,
                                         [this](const std::string& inName) { LoadTemplateFileNamed(inName); });
    saved.Restore();
}

void UIBuilder::RemovePredefinedStyles(const XmlNode* inSection)
{
    UIBuilderUtils::ForEachChildNode(
        inSection, mShared,
        [this](const XmlNode& child) {
            if (Name(child) == "predefined-style")
                mShared.mStyles.erase(XMLUtils::GetRequiredAttribute(mShared, "title", &child, nullptr));
            else if (Name(child) != "predef-xml-file")
                KYV_THROW("predefined-styles    - Node not existing    ", Name(child));
        },
        0);
}

// -- Shared components -----------------------------------------------------------------------

bool UIBuilder::BuildSharedComponentsNode(const XmlNode* inNode)
{
    BuildScopeTimer timer("UIBuilder::BuildSharedComponentsNode", kLogInfo, mPerformanceManager);
    // A second read of the section deletes the managers of the first: the
    // shared context and the components table must not keep pointing at
    // them, or the widgets built next would use freed memory.
    if (mMessageManager != nullptr)
    {
        const auto entry = mShared.mComponents.find("Message Manager");
        if (entry != mShared.mComponents.end() && entry->second == mMessageManager.get())
            mShared.mComponents.erase(entry);
    }
    mShared.mParamTooltipManager = nullptr;
    mShared.mTextTooltipManager = nullptr;
    mParamTooltipManager.reset();
    mTextTooltipManager.reset();
    mMessageManager.reset();
    mShared.mMessageManagerComponent = nullptr;
    mColorSelector.reset();
    mMessageManagerParent.clear();
    // An earlier call's sample memories go too: a rebuild appends its own,
    // and the look-up by index takes the first match, so every widget of the
    // new build would be bound to the old build's memory.
    mShared.mSampleMemories.clear();
    mSampleMemoryObjects.clear();
    if (inNode != nullptr)
        UIBuilderUtils::ForEachChildNode(
            inNode, mShared, [this](const XmlNode& child) { BuildSharedComponent(child); }, 0);
    return true;
}

void UIBuilder::BuildSharedComponent(const XmlNode& inNode)
{
    const std::string kind(Name(inNode));
    if (mShared.mRecordUsedComponents)
        mShared.mUsedComponentTags.insert(kind);
    if (kind == "text_tooltip")
    {
        // After a message manager this replaces its text tooltip manager:
        // widgets built from here on show their text tooltips in the plain
        // tooltip window, the parameter popups stay with the message manager.
        mTextTooltipManager.reset();
        mTooltip = std::make_unique<Tooltip>();
        if (mTooltipsInsideRoot && mRootComponent != nullptr)
            mTooltip->KeepInside(*mRootComponent);
        mTextTooltipManager = std::make_unique<TextTooltipManager>(mTooltip.get());
        mShared.mTextTooltipManager = mTextTooltipManager.get();
    }
    else if (kind == "messagemanager")
    {
        if (mTextTooltipManager)
            KYV_THROW("Can't have both \"text_tooltip\" and \"messagemanager\".");
        mParamTooltipManager.reset();
        mTextTooltipManager.reset();
        mMessageManager = MessageManager::Create(inNode, mShared, this);
        mMessageManager->mEarlyPopupContext = mEarlyPopupContext;
        // Drawn at the editor's scale and counted in its OpenGL state, like
        // every component placed under the root.
        if (mRootComponent != nullptr)
            mMessageManager->SetRenderContext(mRootComponent->GetRenderContext());
        if (auto* controlled = dynamic_cast<MessageManagerControlled*>(mMessageManager.get()))
            controlled->mHosted = mShared.mHosted;
        mShared.mMessageManagerComponent = mMessageManager.get();
        mShared.mComponents.insert_or_assign("Message Manager", mMessageManager.get());
        if (const XmlAttribute* parent = inNode.first_attribute("parent"))
            mMessageManagerParent = XmlValue(parent);
        mParamTooltipManager = std::make_unique<ParamTooltipManager>(mMessageManager.get());
        mShared.mParamTooltipManager = mParamTooltipManager.get();
        mTextTooltipManager = std::make_unique<TextTooltipManager>(mMessageManager.get());
        mShared.mTextTooltipManager = mTextTooltipManager.get();
    }
    else if (kind == "predef-xml-file")
        LoadPredefinedStylesFile(inNode);
    else if (kind == "predefined-style")
        BuildPredefinedStyle(inNode);
    else if (kind == "template-xml-file")
        LoadTemplateFile(inNode);
    else if (kind == "dialog_midi_assign")
        return;
    else if (kind == "color_selector")
        mColorSelector = ColorSelector::Open();
    else if (kind == "multi_sample_memory" || kind == "swappable_sample_memory")
    {
        std::unique_ptr<MultiSampleMemory> memory = kind == "multi_sample_memory"
                                                        ? MultiSampleMemory::Create(inNode, *this)
                                                        : SwappableSampleMemory::Create(inNode, *this);
        mShared.mSampleMemories.push_back(memory.get());
        mSampleMemoryObjects.push_back(std::move(memory));
    }
    else if (!BuildCustomSharedComponent(inNode))
        KYV_THROW("sharedcomponent - Node not existing ", kind);
}

// -- Components --------------------------------------------------------------------------------

bool UIBuilder::BuildComponentsNode(const XmlNode* inNode, SmartComponent* inParent, int inDepth)
{
    mShared.mDoubleConstants.Assign("PW", inParent->getWidth());
    mShared.mDoubleConstants.Assign("PH", inParent->getHeight());
    UIBuilderUtils::ForEachChildNode(
        inNode, mShared,
        [&](const XmlNode& child) {
            const std::string_view kind = Name(child);
            if (kind == "components")
                BuildComponentsNode(&child, inParent, inDepth);
            else if (kind == "params")
                return;
            else
                BuildComponentNode(&child, inParent, inDepth);
            mShared.mDoubleConstants.Assign("PW", inParent->getWidth());
            mShared.mDoubleConstants.Assign("PH", inParent->getHeight());
            const SmartComponent* last = inParent->FindChild(inParent->GetLastChildName(), false);
            if (last == nullptr)
                return;
            const juce::Rectangle<int> b = last->getBounds();
            mShared.mDoubleConstants.Assign("PXB", b.getX());
            mShared.mDoubleConstants.Assign("PXE", b.getRight());
            mShared.mDoubleConstants.Assign("PYB", b.getY());
            mShared.mDoubleConstants.Assign("PYE", b.getBottom());
            mShared.mDoubleConstants.Assign("PXC", b.getWidth() / 2 + b.getX());
            mShared.mDoubleConstants.Assign("PYC", b.getHeight() / 2 + b.getY());
        },
        // A loop value is a number the attributes of the tree compute with.
        DefineNumericConstants | LogBuildTimes);
    return true;
}

std::string UIBuilder::ResolveGenericComponentTag(const XmlNode& inNode)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute("component", &inNode, mShared.GetStyleNode(&inNode));
    if (attribute == nullptr)
        return "smartcomponent";
    std::string tag = mShared.ExpandBase(std::string(XmlValue(attribute)));
    if (tag.empty())
        KYV_THROW("Use of generic component tag <", "component", "/> but ", "\" ", "component", "\"",
                  " attribute is left empty.");
    return tag;
}

void UIBuilder::BuildComponentNode(const XmlNode* inNode, SmartComponent* inParent, int inDepth)
{
    std::string tag(Name(*inNode));
    if (tag == "component")
        tag = ResolveGenericComponentTag(*inNode);
    if (mShared.mRecordUsedComponents)
        mShared.mUsedComponentTags.insert(tag);
    if (std::find(std::begin(kSkippedElements), std::end(kSkippedElements), tag) != std::end(kSkippedElements))
        return;
    if (tag == "xmlfile_component")
    {
        BuildXMLFileComponentNode(inParent, inDepth, *inNode);
        return;
    }
    std::int64_t start = NowMicroseconds();
    const XmlAttribute* titleAttribute = inNode->first_attribute("title");
    if (titleAttribute == nullptr)
        KYV_THROW(tag, ": Attribute (", "title", ") required not defined.",
                  " Parent: ", inParent->getName().toStdString());
    const std::string title = mShared.ExpandBase(std::string(XmlValue(titleAttribute)));
    bool buildChildren = true;
    std::unique_ptr<SmartComponent> component = CreateComponentFromTag(*inNode, tag, title, buildChildren);
    if (!component)
        KYV_THROW("[XML] ", std::string(static_cast<std::size_t>(4 * inDepth), ' '), "(", inDepth,
                  ") Node not existing ", tag, " title = ", title);
    SmartComponent* built = component.get();
    RegisterComponent(inParent, std::move(component), *inNode);
    mComponentTimes[tag] += Since(start);
    if (buildChildren && DeferPageChildren(*inNode, tag, built, inDepth))
        return;
    if (buildChildren && !BuildComponentsNode(inNode, built, inDepth + 1))
        KYV_THROW("[XML] Error to build children of node ", tag, " title = ", title);
    start = NowMicroseconds();
    built->UpdateAfterChildrenLoading();
    mComponentTimes[tag] += Since(start);
}

void UIBuilder::RegisterComponent(SmartComponent* inParent, std::unique_ptr<SmartComponent> inComponent,
                                  const XmlNode& inNode, bool inReadAttributes)
{
    SmartComponent* component = inComponent.get();
    component->setVisible(true);
    inParent->addAndMakeVisible(component);
    component->InheritRenderContext();
    if (inReadAttributes)
        SmartComponent::GetSmartComponentAttribute(&inNode, component, mShared);
    // The first child of this component must not see this component's
    // previous sibling as its own.
    ResetGeometryConstants();
    // A creator may set the text itself (a copy icon's "tooltip-copy").
    if (mTextTooltipManager && !component->mTooltip.empty() && !mTextTooltipManager->Has(component))
        mTextTooltipManager->Add(component);
    inParent->AddSmartChild(inComponent.release());
    const std::string name = component->getName().toStdString();
    SmartComponent* child = inParent->FindChild(name, false);
    // A title a waiting page holds is taken as in a build of the whole file,
    // where that page's component came first.
    if (!mShared.mComponents.emplace(name, child).second || IsComponentTitleWaiting(name))
        KYV_THROW("Component ", name, " already found.");
    if (mRegisteredSink != nullptr)
        mRegisteredSink->push_back(child);
}

void UIBuilder::BuildXMLFileComponentNode(SmartComponent* inParent, int inDepth, const XmlNode& inNode)
{
    const std::string title = XMLUtils::GetRequiredAttribute(mShared, "title", &inNode, nullptr);
    if (inNode.first_node() != nullptr)
        KYV_THROW("XML File component ", title, " Should not have children");
    BuildScopeTimer timer("XML File component " + title, kLogInfo, mPerformanceManager);
    const std::string file = XMLUtils::GetRequiredAttribute(mShared, "filename", &inNode, nullptr);
    if (mShared.mSlotIndex != 0 &&
        (file == "gui_xml/gui-tuto-instrument-view-generated.xml" || file == "gui_xml/gui-macro-generated.xml"))
    {
        auto* empty = new SmartComponent(title);
        inParent->addAndMakeVisible(empty);
        inParent->AddSmartChild(empty);
        return;
    }
    CLog::Write("gui", kLogInfo, "Read xmlfilecomponent ", file);
    LoadGuiXmlFileAndCall(
        file, [&](const XmlNode& inRoot) { BuildXMLFileComponentRoot(inRoot, inParent, inDepth, title, file); });
}

void UIBuilder::BuildXMLFileComponentRoot(const XmlNode& inRoot, SmartComponent* inParent, int inDepth,
                                          const std::string& inTitle, const std::string& inFileName)
{
    BuildConstantsAndMacrosNode(inRoot.first_node("constants"), false);
    const XmlNode* styles = inRoot.first_node("predefined-styles");
    BuildPredefinedStylesNode(styles);
    std::vector<std::string> templatesBefore;
    const XmlNode* templates = inRoot.first_node("templates");
    if (templates != nullptr)
    {
        for (const auto& entry : mShared.mComponentTemplates)
            templatesBefore.push_back(entry.first);
        ComponentTemplate::ParseTemplateNode(templates, mShared,
                                             [this](const std::string& inFile) { LoadTemplateFileNamed(inFile); });
    }
    SmartComponent* fileComponent = inParent;
    if (const XmlNode* components = inRoot.first_node("components"))
    {
        if (components->first_node() != nullptr)
        {
            // The components node places its holder like any component: one
            // without a position fails the build, naming the title.
            auto holder = std::make_unique<SmartComponent>(inTitle);
            SmartComponent* built = holder.get();
            fileComponent = built;
            RegisterComponent(inParent, std::move(holder), *components);
            BuildComponentsNode(components, built, inDepth);
            built->UpdateAfterChildrenLoading();
        }
        else
            BuildComponentsNode(components, inParent, inDepth);
    }
    if (styles != nullptr)
        RemovePredefinedStyles(styles);
    if (const XmlNode* actions = inRoot.first_node("actions"))
    {
        // The actions of these files name components of the main UI only: a
        // slot UI gets a placeholder instead.
        static constexpr std::string_view kMainOnlyActions[] = {"gui_xml/gui-preset-info-generated.xml",
                                                                "gui_xml/gui-side-panel-generated.xml",
                                                                "gui_xml/gui-about-generated.xml",
                                                                "gui_xml/Brovia7-tutorial-generated.xml",
                                                                "gui_xml/gui-tuto-generated.xml",
                                                                "gui_xml/gui-preset-browser-generated.xml",
                                                                "gui_xml/gui-preset-browser-common-generated.xml",
                                                                "gui_xml/gui-preset-browser-with-info-generated.xml",
                                                                "gui_xml/gui-toolbar-generated.xml",
                                                                "gui_xml/gui-bottom-toolbar-generated.xml",
                                                                "gui_xml/gui-preset-browser-common-overriden.xml",
                                                                "gui_xml/gui-preset-browser-with-info-overriden.xml",
                                                                "gui_xml/gui-preset-info-overriden.xml"};
        if (mShared.mSlotIndex != 0 && std::find(std::begin(kMainOnlyActions), std::end(kMainOnlyActions),
                                                 inFileName) != std::end(kMainOnlyActions))
        {
            inParent->AddSmartChild(new SmartComponent(inTitle));
            return;
        }
        // The file's actions act on the file's component by default.
        struct CurrentComponent
        {
            SmartComponent*& mCurrent;
            SmartComponent* mBefore;
            ~CurrentComponent() { mCurrent = mBefore; }
        } current{mShared.mCurrentComponent, mShared.mCurrentComponent};
        mShared.mCurrentComponent = fileComponent;
        BuildActionsNode(actions);
    }
    if (templates != nullptr)
    {
        for (auto it = mShared.mComponentTemplates.begin(); it != mShared.mComponentTemplates.end();)
            if (std::find(templatesBefore.begin(), templatesBefore.end(), it->first) == templatesBefore.end())
                it = mShared.mComponentTemplates.erase(it);
            else
                ++it;
    }
}

SmartComponent* UIBuilder::FindComponent(std::string_view inTitle) const
{
    auto it = mShared.mComponents.find(inTitle);
    if (it == mShared.mComponents.end())
        if (const DeferredPage* page = FindDeferredPageHolding(inTitle))
        {
            // Whoever asks for a widget of a page never shown gets it built,
            // also a widget or action made later in the file: it finds what a
            // build of the whole file would have made.
            const_cast<UIBuilder*>(this)->BuildDeferredPage(page->mPage);
            it = mShared.mComponents.find(inTitle);
        }
    return it == mShared.mComponents.end() ? nullptr : it->second;
}

// -- Pages built when first shown -------------------------------------------------------------

bool UIBuilder::DeferPageChildren(const XmlNode& inNode, const std::string& inTag, SmartComponent* inBuilt, int inDepth)
{
    if (!mLazyHiddenPages || inTag != "smartcomponent" || inBuilt->isVisible() || !mShared.mStyles.empty() ||
        !mShared.mComponentTemplates.empty() || mShared.mRecordUsedComponents || !CanWait(inNode))
        return false;
    DeferredPage page;
    page.mPage = inBuilt;
    page.mNode = &inNode;
    page.mDepth = inDepth;
    if (!CollectPlainTitles(inNode, page.mTitles) || page.mTitles.empty() ||
        !PageBuildsAsItWaits(inNode, page.mComponentTitles))
        return false;
    page.mDoubleConstants = mShared.mDoubleConstants;
    page.mStringConstants = mShared.mStringConstants;
    if (!mPageShowWatcher)
        mPageShowWatcher = std::make_unique<PageShowWatcher>(*this);
    inBuilt->addComponentListener(mPageShowWatcher.get());
    // Built while still hidden, just before it shows: its widgets then go into
    // a page off screen (the watcher covers a show that bypasses setVisible).
    inBuilt->SetBeforeFirstShow([this, inBuilt] { BuildDeferredPage(inBuilt); });
    mDeferredPages.push_back(std::move(page));
    return true;
}

bool UIBuilder::CanWait(const XmlNode& inNode) const
{
    // Only a node of the main file's own document, outside any expansion, is
    // read later: an expanded node is a copy that goes with its expansion, and
    // an included file's node with its document.
    if (mCurrentFile != mGuiXmlPath)
        return false;
    const XmlNode* top = &inNode;
    for (const XmlNode* parent = inNode.parent(); parent != nullptr; parent = parent->parent())
    {
        if (parent->type() == rapidxml::node_element && IsExpansionElement(XmlName(parent)))
            return false;
        top = parent;
    }
    if (mMainDocument == nullptr && mLazyDocument == nullptr)
        return false;
    const XmlNode* document = mMainDocument != nullptr ? mMainDocument : mLazyDocument.get();
    return top == document;
}

const UIBuilder::DeferredPage* UIBuilder::FindDeferredPageHolding(std::string_view inTitle) const
{
    for (const DeferredPage& page : mDeferredPages)
        if (page.mTitles.find(inTitle) != page.mTitles.end())
            return &page;
    return nullptr;
}

bool UIBuilder::IsComponentTitleWaiting(std::string_view inTitle) const
{
    return std::any_of(mDeferredPages.begin(), mDeferredPages.end(), [&](const DeferredPage& inPage) {
        return inPage.mComponentTitles.find(inTitle) != inPage.mComponentTitles.end();
    });
}

const UIBuilder::DeferredAction* UIBuilder::FindDeferredAction(std::string_view inTitle) const
{
    for (const DeferredAction& action : mDeferredActions)
        if (!action.mTitle.empty() && action.mTitle == inTitle)
            return &action;
    return nullptr;
}

// A page waits only when its build later cannot fail where a build of the
// whole file would have failed: each component has a title of its own, not
// taken elsewhere, a tag the factory makes and the attributes every creator
// reads right. Any other page is built with the file, so that its error ends
// the open as it ends kyvui's build (with the creator's own message) instead
// of leaving an editor that reports success with a broken page.
bool UIBuilder::PageBuildsAsItWaits(const XmlNode& inNode, std::set<std::string, std::less<>>& ioTitles)
{
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        std::string_view tag = XmlName(child);
        if (tag == "components")
        {
            if (!PageBuildsAsItWaits(*child, ioTitles))
                return false;
            continue;
        }
        if (tag == "params")
            continue;
        if (tag == "component")
        {
            const XmlAttribute* generic = child->first_attribute("component");
            tag = generic == nullptr ? std::string_view("smartcomponent") : XmlValue(generic);
            if (tag.empty() || tag.find_first_of("$%{[") != std::string_view::npos)
                return false;
        }
        if (std::find(std::begin(kSkippedElements), std::end(kSkippedElements), tag) != std::end(kSkippedElements))
            continue;
        const XmlAttribute* title = child->first_attribute("title");
        if (title == nullptr || !IsComponentTagKnown(tag))
            return false;
        const std::string_view name = XmlValue(title);
        if (mShared.mComponents.find(name) != mShared.mComponents.end() || IsComponentTitleWaiting(name) ||
            !ioTitles.emplace(name).second || !AttributesBuildAsTheyWait(*child, name))
            return false;
        // A widget that reads its children itself: they are its data.
        if (const FactoryTag* known = FindWidgetTag(tag); IsSliderTag(tag) || (known && !known->mBuildsChildren))
            continue;
        if (!PageBuildsAsItWaits(*child, ioTitles))
            return false;
    }
    return true;
}

// What every widget's creator reads the same way, checked without making
// the widget: a place it can work out (no x nor y, and nothing that stands
// for them, always ends the build), place and size expressions the
// expression reader takes with the constants known now, colours the colour
// reader takes, images whose files are there and, when names must resolve,
// each parameter it names. A check that cannot tell passes: the page's build
// when shown still reports what it meets as a failed build.
bool UIBuilder::AttributesBuildAsTheyWait(const XmlNode& inNode, std::string_view inTitle)
{
    const XmlNode* style = mShared.GetStyleNode(inNode);
    const auto has = [&](std::string_view inName) { return XMLUtils::GetAttribute(inName, &inNode, style) != nullptr; };
    const bool offset = has("offset-x") || has("offset-y");
    if ((!has("x") && !offset && !has("center-x")) || (!has("y") && !offset && !has("center-y")))
        return false;
    try
    {
        // Only their form and names can be seen here: a size that comes out
        // null or negative depends on the places built before it.
        for (const std::string_view name : {"x", "y", "w", "h", "center-x", "center-y", "offset-x", "offset-y"})
            if (const XmlAttribute* place = XMLUtils::GetAttribute(name, &inNode, style);
                place != nullptr && XmlValue(place) != "scale")
                XMLUtils::Detail::Evaluate(place, mShared.mDoubleConstants);
        for (const XmlAttribute* attribute = inNode.first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute())
        {
            const std::string_view name(attribute->name(), attribute->name_size());
            if (name == "color" || name.ends_with("-color"))
                AColour::ColourFromAttribute(attribute, mShared);
            else if ((name == "image" || name.ends_with("-image") || name == "bg-image-hover") &&
                     !ImageFileIsThere(mShared.ExpandConstants(std::string(XmlValue(attribute)))))
                return false;
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    return !mShared.mStrictParameters || ParametersResolve(inNode, inTitle);
}

// Whether a file of the image is where the image loaders look (the size's
// folder, the shared one, a strip or its numbered frames): without it every
// creator that needs the image refuses it. The file is not decoded.
bool UIBuilder::ImageFileIsThere(const std::string& inPath)
{
    if (inPath.empty() || inPath == SmartComponent::kNoImage)
        return true;
    std::string found;
    return VorlakeImageManager::GetInstance()->FindImageFile(inPath, found, true, false);
}

// The parameters a widget names on itself and in its multiple_params and
// params children, resolved as its creator resolves them.
bool UIBuilder::ParametersResolve(const XmlNode& inNode, std::string_view inTitle)
{
    try
    {
        if (const XmlAttribute* param = inNode.first_attribute("param"))
            ReadParamAttribute(&inNode, inTitle, param, mShared);
    }
    catch (const std::exception&)
    {
        return false;
    }
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view tag = XmlName(child);
        if ((tag == "multiple_params" || tag == "params") && !ParametersResolve(*child, inTitle))
            return false;
    }
    return true;
}

bool UIBuilder::DeferActionChild(const XmlNode& inNode)
{
    if (mDeferredPages.empty())
        return false;
    const std::string_view tag = Name(inNode);
    if (tag == "actions")
        return false;
    const auto buildAll = [this] {
        BuildAllDeferredPages();
        return false;
    };
    // A connection to every component matching a name reaches those that
    // exist: all must. A "*" given through a constant is one too, or the
    // widgets of the waiting pages would be left unconnected with no error.
    // A value whose constants cannot be expanded names nothing here: the
    // action's own build reports it.
    const auto expanded = [this](std::string_view inValue) -> std::optional<std::string> {
        try
        {
            return mShared.ExpandConstants(std::string(inValue));
        }
        catch (const std::exception&)
        {
            return std::nullopt;
        }
    };
    const auto everyComponent = [&](std::string_view inValue) { return inValue == "*" || expanded(inValue) == "*"; };
    if (tag == "connect" || tag == "multi_connect")
        if (const XmlAttribute* dest = inNode.first_attribute("dest");
            (dest != nullptr && everyComponent(XmlValue(dest))) || inNode.first_attribute("subname") != nullptr)
            return buildAll();
    std::vector<SmartComponent*> pages;
    const auto add = [&pages](SmartComponent* inPage) {
        if (std::find(pages.begin(), pages.end(), inPage) == pages.end())
            pages.push_back(inPage);
    };
    const auto visit = [&](std::string_view inValue) {
        if (const DeferredPage* page = FindDeferredPageHolding(inValue))
            add(page->mPage);
        // An action waiting with its pages is named by its title: what names
        // it waits for the same pages.
        if (const DeferredAction* action = FindDeferredAction(inValue))
            for (SmartComponent* page : action->mPages)
                add(page);
    };
    ForEachAttributeValue(inNode, [&](std::string_view inValue) {
        visit(inValue);
        // A name given through a constant reaches the same widget: the open
        // would otherwise fail on a file a build of the whole file accepts.
        if (const std::optional<std::string> name = expanded(inValue); name && *name != inValue)
            visit(*name);
    });
    if (pages.empty())
        return false;
    // Made now, after its pages, where making it later could fail unseen:
    // a layer takes its components once; a connection's signal and slot are
    // only known once its widgets are built, and a misspelt one must end the
    // open as it ends a build of the whole file, not leave a dead control
    // after an open reported as a success; and an action without a plain
    // title, of a tag nobody makes, or of a title already taken ends the
    // build at its place as in a build of the whole file.
    // An action that cannot wait as it is written (an expanded copy, a node of
    // an included file) is made at its place, after its pages.
    std::string title;
    bool now = tag == "accessibilitylayer" || tag == "connect" || tag == "multi_connect" || !CanWait(inNode);
    if (!now)
    {
        const XmlAttribute* own = inNode.first_attribute("title");
        title = own != nullptr ? std::string(XmlValue(own)) : std::string();
        now = title.empty() || title.find_first_of("$%{[") != std::string::npos ||
              (FindActionTag(tag) == nullptr && !IsCustomActionTag(tag)) ||
              mShared.mActions.find(title) != mShared.mActions.end() ||
              mShared.mComponents.find(title) != mShared.mComponents.end() || IsComponentTitleWaiting(title) ||
              FindDeferredAction(title) != nullptr;
    }
    if (now)
    {
        for (SmartComponent* page : pages)
            BuildDeferredPage(page);
        return false;
    }
    // Made later, it reads the constants of its place, as in a build of the
    // whole file: a constant set again further on must not change what it names.
    mDeferredActions.push_back(
        {&inNode, std::move(pages), std::move(title), mShared.mDoubleConstants, mShared.mStringConstants});
    return true;
}

bool UIBuilder::IsPageDeferred(const juce::Component* inPage) const
{
    return std::any_of(mDeferredPages.begin(), mDeferredPages.end(),
                       [&](const DeferredPage& inDeferred) { return inDeferred.mPage == inPage; });
}

bool UIBuilder::BuildDeferredPage(juce::Component* inPage)
{
    for (std::size_t index = 0; index < mDeferredPages.size(); ++index)
        if (mDeferredPages[index].mPage == inPage)
        {
            BuildDeferredPageAt(index);
            return true;
        }
    return false;
}

bool UIBuilder::BuildNextDeferredPage()
{
    if (mDeferredPages.empty())
        return false;
    BuildDeferredPageAt(0);
    return true;
}

void UIBuilder::BuildAllDeferredPages()
{
    while (!mDeferredPages.empty())
        BuildDeferredPageAt(0);
}

void UIBuilder::BuildDeferredPageAt(std::size_t inIndex)
{
    DeferredPage page = std::move(mDeferredPages[inIndex]);
    mDeferredPages.erase(mDeferredPages.begin() + static_cast<std::ptrdiff_t>(inIndex));
    page.mPage->removeComponentListener(mPageShowWatcher.get());
    page.mPage->SetBeforeFirstShow(nullptr);
    const std::int64_t start = NowMicroseconds();
    std::vector<SmartComponent*> registered;
    std::vector<SmartComponent*>* outerSink = mRegisteredSink;
    mRegisteredSink = &registered;
    const std::string outerFile = mCurrentFile;
    mCurrentFile = mGuiXmlPath;
    const std::size_t actionsBefore = mOwnedActions.size();
    // The page reads the constants of its place in the file, as an eager
    // build does; the build around it gets its own back.
    std::optional<PlaceConstants> place(std::in_place, mShared, page.mDoubleConstants, page.mStringConstants);
    // The page's children are written for its size in the file. Once a
    // resolution has scaled the page, they would be recorded against the
    // scaled size and placed at their file coordinates: at 50 %, twice as far
    // and as large as the rest of the editor. The page takes its file size
    // while they are built, and its shown size again after.
    const std::optional<juce::Rectangle<int>> shownBounds =
        !mShared.mZoomsContent && page.mPage->GetRenderScale() != 1.0f ? TakeFileSizeForBuild(*page.mPage)
                                                                       : std::nullopt;
    std::exception_ptr failure;
    try
    {
        BuildComponentsNode(page.mNode, page.mPage, page.mDepth + 1);
        page.mPage->UpdateAfterChildrenLoading();
        // The actions that waited for this page and no other.
        std::vector<DeferredAction> ready;
        for (auto it = mDeferredActions.begin(); it != mDeferredActions.end();)
        {
            it->mPages.erase(std::remove(it->mPages.begin(), it->mPages.end(), page.mPage), it->mPages.end());
            if (!it->mPages.empty())
            {
                ++it;
                continue;
            }
            ready.push_back(std::move(*it));
            it = mDeferredActions.erase(it);
        }
        for (DeferredAction& action : ready)
        {
            const PlaceConstants actionPlace(mShared, action.mDoubleConstants, action.mStringConstants);
            // A widget it names may sit in a hidden view of this page, which
            // now waits in turn: the action waits on for that view.
            if (DeferActionChild(*action.mNode))
                continue;
            bool ok = true;
            BuildActionChild(*action.mNode, ok);
        }
        // Shown while the file is still being built: the build's own last
        // steps initialise these with the rest.
        if (mInitListTaken)
        {
            for (SmartComponent* component : registered)
                component->InitAfterAllGUILoaded(mShared);
            // A page shown by an action made here was built and told inside.
            std::vector<ISmartComponentListener*> made;
            for (std::size_t i = actionsBefore; i < mOwnedActions.size(); ++i)
                if (mAnnouncedActions.insert(mOwnedActions[i].get()).second)
                    made.push_back(mOwnedActions[i].get());
            for (ISmartComponentListener* action : made)
                action->OnAllGUILoaded();
            for (SmartComponent* component : registered)
                component->InitAsynchronouslyAtTheEnd();
        }
    }
    catch (const std::exception& error)
    {
        // A page built while the file is: its error ends that build (below).
        // Later, what its widgets' creators refuse is only met when it is
        // shown or built by the idle builder: the first such error becomes
        // the last error, worded as a build of the whole file words it, and
        // the editor is told (after the state below is restored), so that a
        // broken page is shown as a failed build and not passed over as a
        // clean open.
        const std::string text = "[XML] Error on parse file " + RelativeToResources(mGuiXmlPath) + " : " + error.what();
        if (!mMainBuildDone || !mPageFailed)
            mLastError = text;
        if (mMainBuildDone)
            CLog::Write("gui", kLogError, text, " (page ", page.mPage->getName().toStdString(), ")");
        failure = std::current_exception();
    }
    if (shownBounds)
        page.mPage->setBounds(*shownBounds);
    place.reset();
    mRegisteredSink = outerSink;
    if (failure && !mMainBuildDone)
        std::rethrow_exception(failure); // naming the file the page is in
    mCurrentFile = outerFile;
    if (failure && !mPageFailed)
    {
        mPageFailed = true;
        if (mPageFailureHandler)
            mPageFailureHandler();
    }
    CLog::Write("timing", kLogInfo, "[XML] Page ", page.mPage->getName().toStdString(), " built (", registered.size(),
                " components) in ", Since(start) / 1000, " ms");
    if (mDeferredPages.empty() && mMainBuildDone)
    {
        mDeferredActions.clear();
        mLazyDocument.reset();
        mOwnedDocuments.clear();
        mTemplateDocuments.clear();
        mExpandedDocuments.clear();
    }
}

ISmartComponentListener* UIBuilder::FindComponentListener(std::string_view inName) const
{
    const auto it = mShared.mActions.find(inName);
    return it == mShared.mActions.end() ? nullptr : it->second;
}

SmartComponent* UIBuilder::GetWidgetFromAttribute(const XmlAttribute* inAttribute, std::string_view inAttributeName,
                                                  std::string_view inNodeDescription, bool inRequired)
{
    if (inAttribute == nullptr)
    {
        if (inRequired)
            XMLUtils::ThrowRequiredAttribute(inAttributeName, {});
        return nullptr;
    }
    const std::string value = mShared.ExpandBase(std::string(XmlValue(inAttribute)));
    SmartComponent* component = FindComponent(value);
    if (component == nullptr)
        KYV_THROW("Widget (", value, ") not found on node ", inNodeDescription);
    return component;
}

// -- Widget factory ------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> UIBuilder::CreateComponentFromTag(const XmlNode& inNode, const std::string& inTag,
                                                                  const std::string& inTitle, bool& ioBuildChildren)
{
    if (const FactoryTag* tag = FindWidgetTag(inTag))
        return CreateBuiltInWidget(*tag, inNode, inTitle, ioBuildChildren);
    if (std::unique_ptr<SmartComponent> slider; CreateSliderComponent(slider, inNode, inTag, inTitle))
    {
        ioBuildChildren = false;
        return slider;
    }
    if (HasInstrumentWidgets())
        return CreateInstrumentComponent(inNode, inTitle, ioBuildChildren);
    return CreateCustomComponent(inNode, inTitle);
}

bool UIBuilder::CreateSliderComponent(std::unique_ptr<SmartComponent>& outComponent, const XmlNode& inNode,
                                      const std::string& inTag, const std::string& inTitle)
{
    if (!IsSliderTag(inTag))
        return false;
    const WidgetCreator creator = FindWidgetCreator(inTag);
    if (!creator)
        return false;
    // The slider reads its own child elements (zones, magnets).
    bool buildChildren = false;
    outComponent = creator(*this, inNode, inTitle, buildChildren);
    return true;
}

bool UIBuilder::HasInstrumentWidgets() const
{
    // The instruments whose builders supply widgets of their own.
    static constexpr std::uint32_t kInstrumentHookIndexes[] = {47, 71, 77, 78, 82, 84, 86, 96, 101};
    const std::uint32_t index =
        mInstrumentName.empty() ? kKyvInstrumentId : InstrumentCatalog::GetIndexFromFullName(mInstrumentName);
    return std::find(std::begin(kInstrumentHookIndexes), std::end(kInstrumentHookIndexes), index) !=
           std::end(kInstrumentHookIndexes);
}

bool UIBuilder::IsComponentTagKnown(std::string_view inTag) const
{
    return FindWidgetTag(inTag) != nullptr || IsSliderTag(inTag) ||
           (!HasInstrumentWidgets() && IsCustomComponentTag(inTag));
}

std::unique_ptr<SmartComponent> UIBuilder::CreateBuiltInWidget(const FactoryTag& inTag, const XmlNode& inNode,
                                                               const std::string& inTitle, bool& ioBuildChildren)
{
    static constexpr std::size_t kPresetBrowser = WidgetTagIndexOf("presetbrowser");
    static constexpr std::size_t kPresetViewer = WidgetTagIndexOf("preset-viewer");
    static constexpr std::size_t kMidiConfigToolbar = WidgetTagIndexOf("toolbar_midiconfig");
    static constexpr std::size_t kPresetToolbar = WidgetTagIndexOf("browser_toolbar_preset");
    const std::size_t index = WidgetTagIndex(inTag);
    const bool browserOrViewer = index == kPresetBrowser || index == kPresetViewer;
    if (!inTag.mBuildsChildren)
        ioBuildChildren = false;
    if (mShared.mSlotIndex != 0 && (browserOrViewer || index == kMidiConfigToolbar))
    {
        ioBuildChildren = false;
        return std::make_unique<SmartComponent>(inTitle);
    }
    // A widget preview shows the page's layout only: a browser or info viewer
    // built there would bind to the plug-in's browser controller (its lists,
    // its panels, the user's presets) in place of the editor's own.
    if (mShared.mLenient && browserOrViewer)
        return std::make_unique<SmartComponent>(inTitle);
    // The main UI lets the product supply its own preset toolbar, before the
    // library's own one.
    if (index == kPresetToolbar && mShared.mSlotIndex == 0)
        if (std::unique_ptr<SmartComponent> custom = CreateCustomComponent(inNode, inTitle))
            return custom;
    const WidgetCreator creator = FindWidgetCreator(inTag);
    // The builder registers a creator for every tag of the table before its
    // first build: a tag without one is a missing registration, which must
    // fail the build rather than leave an empty widget where the file asked
    // for one.
    if (!creator)
        KYV_THROW("Widget ", inTag.mText, " (", inTag.mClass, ") has no registered creator");
    return creator(*this, inNode, inTitle, ioBuildChildren);
}

// -- Actions ---------------------------------------------------------------------------------------

bool UIBuilder::IsMainSlotOnlyComponent(std::string_view inTitle)
{
    return inTitle == "Smart_preset_browser" || inTitle == "Toolbar_Preset_Lib" ||
           inTitle == "Toolbar_MidiConfig_AssignOn" || inTitle == "Tutorial" || inTitle == "ProjectSavePopup";
}

bool UIBuilder::BuildActionsNode(const XmlNode* inNode)
{
    // Each section, a nested one included, lists only the layouts it builds.
    mLayouts.clear();
    bool ok = true;
    UIBuilderUtils::ForEachChildNode(
        inNode, mShared,
        [&](const XmlNode& child) {
            if (!DeferActionChild(child))
                BuildActionChild(child, ok);
        },
        1);
    return ok;
}

void UIBuilder::BuildActionChild(const XmlNode& inNode, bool& ioOk)
{
    std::string tag(Name(inNode));
    if (tag == "actions")
    {
        BuildActionsNode(&inNode);
        return;
    }
    if (mShared.mRecordUsedComponents)
        mShared.mUsedComponentTags.insert(tag);
    const std::int64_t start = NowMicroseconds();
    if (mShared.mSlotIndex != 0 && mInstrumentName == "Velmora" && tag == "sliding_tabbed_group")
        tag = "tabbed_group";
    if (tag == "connect")
        BuildConnectNode(inNode);
    else if (tag == "multi_connect")
        BuildMultiConnectNode(inNode);
    else
    {
        const std::string title = XMLUtils::GetRequiredAttribute(mShared, "title", &inNode, nullptr);
        CLog::Write("gui", kLogNotice, "[XML] Add actions ", tag, " (", title, ")");
        // The text is compared too: another tag of the same hash is no layer.
        if (TagHash(tag) == TagHash("accessibilitylayer") && tag == "accessibilitylayer")
        {
            mAccessibilityLayers->DeclareLayer(&inNode, title, mShared, {}, 0);
            return;
        }
        std::unique_ptr<ISmartComponentListener> action = CreateActionFromTag(inNode, tag, title);
        if (!action)
        {
            if (tag != "tuto_action")
                KYV_THROW("Actions - Node not existing ", tag, " title = ", title);
        }
        else
        {
            // A refused action is freed here: the builder must not keep it.
            const auto refuse = [&] {
                if (static_cast<ISmartComponentListener*>(mTutorialAction) == action.get())
                    mTutorialAction = nullptr;
            };
            // The titles of waiting pages and actions count as taken.
            if (mShared.mComponents.find(title) != mShared.mComponents.end() || IsComponentTitleWaiting(title))
            {
                refuse();
                KYV_THROW("Name already used for component ", title, ".");
            }
            if (FindDeferredAction(title) != nullptr || !mShared.mActions.emplace(title, action.get()).second)
            {
                refuse();
                KYV_THROW("ComponentListener ", title, " already found.");
            }
            // A component animator is a layout too, but is held only as an action.
            if (tag == "layout" || tag == "animated-layout")
                if (auto* layout = dynamic_cast<Layout*>(action.get()))
                    mLayouts.push_back(layout);
            mOwnedActions.push_back(std::move(action));
        }
    }
    mActionTimes[tag] += Since(start);
    (void)ioOk;
}

void UIBuilder::BuildConnectNode(const XmlNode& inNode)
{
    if (mShared.mSlotIndex != 0)
        if (const XmlAttribute* src = inNode.first_attribute("src"); src && IsMainSlotOnlyComponent(XmlValue(src)))
            return;
    std::string signal;
    std::string source;
    Signals* sourceRegistry = mShared.ReadSignalAttributes(&inNode, signal, source);
    const std::string slot = XMLUtils::GetRequiredAttribute(mShared, "slot", &inNode, nullptr);
    const std::string dest = XMLUtils::GetRequiredAttribute(mShared, "dest", &inNode, nullptr);
    const auto refuse = [&](const std::string& inTarget) {
        KYV_THROW("Cannot connect signal ", signal, " from component  (", source, ") to slot ", slot,
                  " for component (", inTarget, ")");
    };
    if (sourceRegistry == nullptr)
        refuse(dest);
    const bool wildcard = dest == "*" || XMLUtils::GetBoolAttributeOrConstant("subname", &inNode, nullptr, false,
                                                                              mShared.mDoubleConstants);
    if (!wildcard)
    {
        SignalConnector connector(sourceRegistry, &mShared.GetSlotsByName(dest));
        if (!connector.Connect(signal, slot))
            refuse(dest);
        NotifyConnection(*sourceRegistry, source, signal, dest, slot);
        return;
    }
    for (const auto& [title, component] : mShared.mComponents)
        if (dest == "*" || title.find(dest) != std::string::npos)
        {
            SignalConnector connector(sourceRegistry, component);
            if (!connector.Connect(signal, slot))
                refuse(title);
            NotifyConnection(*sourceRegistry, source, signal, title, slot);
        }
    for (const auto& [name, listener] : mShared.mActions)
        if (auto* slots = dynamic_cast<Slots*>(listener);
            slots && (dest == "*" || name.find(dest) != std::string::npos))
        {
            // Only an action that already serves the slot is a target: asking
            // for it would make every action that could create the slot on
            // demand (a layout switcher's "UseLayout") join a broadcast that
            // was written for the components.
            if (slots->HasSlot(slot) && SignalConnector(sourceRegistry, slots).Connect(signal, slot))
                NotifyConnection(*sourceRegistry, source, signal, name, slot);
        }
}

void UIBuilder::NotifyConnection(Signals& ioSource, const std::string& inSourceName, const std::string& inSignal,
                                 const std::string& inDestName, const std::string& inSlot)
{
    if (mConnectionObserver)
        mConnectionObserver(ioSource, inSourceName, inSignal, inDestName, inSlot);
}

void UIBuilder::BuildMultiConnectNode(const XmlNode& inNode)
{
    const std::string signal = XMLUtils::GetRequiredAttribute(mShared, "signal", &inNode, nullptr);
    const std::string slot = XMLUtils::GetRequiredAttribute(mShared, "slot", &inNode, nullptr);
    const bool self =
        XMLUtils::GetBoolAttributeOrConstant("self_connection", &inNode, nullptr, true, mShared.mDoubleConstants);
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    for (const XmlNode* child = inNode.first_node(); child; child = child->next_sibling())
    {
        const XmlAttribute* name = child->first_attribute("name");
        const std::string_view kind = Name(*child);
        if ((kind != "src" && kind != "dest") || name == nullptr)
            KYV_THROW("[multi_connect] Unknown node ", kind, ", or missing name attribute");
        (kind == "src" ? sources : targets).push_back(mShared.ExpandBase(std::string(XmlValue(name))));
    }
    if (sources.empty() || targets.empty())
        KYV_THROW("[multi_connect] Missing sources or destinations");
    for (const std::string& source : sources)
    {
        // A source that only the main UI has is left out of a slot UI; the
        // other sources keep their connections. Ending the node there would
        // silently leave every source listed after it unconnected.
        if (mShared.mSlotIndex != 0 && IsMainSlotOnlyComponent(source))
            continue;
        for (const std::string& target : targets)
        {
            if (!self && source == target)
                continue;
            Signals* registry = FindComponent(source);
            if (registry == nullptr)
                registry = dynamic_cast<Signals*>(FindComponentListener(source));
            if (registry == nullptr)
                KYV_THROW("[multi_connect] Connector src (", source, ") not found on component or listener");
            SignalConnector connector(registry, &mShared.GetSlotsByName(target));
            if (!connector.Connect(signal, slot))
                KYV_THROW("[multi_connect] Cannot connect signal ", signal, " from component  (", source, ") to slot ",
                          slot, " for component (", target, ")");
            NotifyConnection(*registry, source, signal, target, slot);
        }
    }
}

std::unique_ptr<ISmartComponentListener> UIBuilder::CreateActionFromTag(const XmlNode& inNode, const std::string& inTag,
                                                                        const std::string& inTitle)
{
    if (const FactoryTag* tag = FindActionTag(inTag))
        return CreateBuiltInAction(*tag, inNode, inTitle);
    return CreateCustomAction(inNode, inTitle);
}

std::unique_ptr<ISmartComponentListener> UIBuilder::CreateBuiltInAction(const FactoryTag& inTag, const XmlNode& inNode,
                                                                        const std::string& inTitle)
{
    const std::string_view tag = inTag.mText;
    if (const ActionCreator creator = FindCreator(ActionCreators(), tag))
    {
        std::unique_ptr<ISmartComponentListener> action = creator(*this, inNode, inTitle);
        if (tag == "tuto_action")
            mTutorialAction = dynamic_cast<Tutorials::TutorialAction*>(action.get());
        return action;
    }
    if (tag == "tabbed_group" || tag == "resizable_tabbed_group" || tag == "sliding_tabbed_group")
    {
        std::unique_ptr<TabbedGroup> group;
        const bool resizable = tag == "resizable_tabbed_group";
        const XmlNode* defaultNode = inNode.first_node("default");
        if (tag == "sliding_tabbed_group" ||
            (defaultNode != nullptr && defaultNode->first_attribute("param") != nullptr))
        {
            const ParametersAttributes record = defaultNode != nullptr
                                                    ? ReadParametersAttributes(defaultNode, inTitle, mShared)
                                                    : ParametersAttributes{};
            if (resizable)
                group = std::make_unique<ResizableTabbedGroupControlled>(inTitle, this, record.mParamId);
            else if (tag == "sliding_tabbed_group")
                group = std::make_unique<SlidingTabbedGroupControlled>(inTitle, this, record.mParamId);
            else
                group = std::make_unique<TabbedGroupControlled>(inTitle, this, record.mParamId);
        }
        else if (resizable)
            group = std::make_unique<ResizableTabbedGroup>(inTitle);
        else
            group = std::make_unique<TabbedGroup>(inTitle);
        group->InitFromXml(&inNode, mShared);
        InitTabbedGroupControllers(*group, inNode, inTitle);
        return group;
    }
    if (tag == "param_changed_notifier")
    {
        const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, mShared);
        const double read =
            XMLUtils::GetAttributeWithMax<double>("timer-interval", &inNode, nullptr, 1500.0, mShared.mDoubleConstants);
        // Truncated inside the int range: a damaged file's "1e12" or NaN cast
        // as it is would be undefined behaviour (any interval, or a crash).
        const int interval =
            std::isnan(read) ? 1500
                             : static_cast<int>(std::clamp(read, static_cast<double>(std::numeric_limits<int>::min()),
                                                           static_cast<double>(std::numeric_limits<int>::max())));
        // A notifier written with its one "param" watches that parameter: the
        // list alone leaves it watching nothing, so it would never fire and
        // the file's author would get no sign why.
        std::vector<int> watched = record.mParamIds;
        if (watched.empty() && record.mParamId >= 0)
            watched.push_back(record.mParamId);
        return std::make_unique<ParamChangedNotifier>(inTitle, this, watched, interval);
    }
    // The builder registers a creator for every other tag of the table before
    // its first build: a tag without one is a missing registration. An empty
    // action in its place would report the build a success while the file's
    // connections to it fail later, far from the cause.
    KYV_THROW("Action ", tag, " (", inTag.mClass, ") has no registered creator");
}

void UIBuilder::InitTabbedGroupControllers(TabbedGroup& ioGroup, const XmlNode& inNode, const std::string& inTitle)
{
    const XmlNode* defaultNode = inNode.first_node("default");
    UIBuilderUtils::ExpandTemplateNodes(
        &inNode, mShared, "controller",
        [&](const XmlNode& child) { AddTabbedGroupController(child, inTitle, ioGroup); }, 0);
    if (defaultNode != nullptr)
    {
        if (const XmlAttribute* component = defaultNode->first_attribute("component"))
            ioGroup.ApplyInitialComponent(GetWidgetFromAttribute(component, "component", inTitle, true));
        else
        {
            const XmlAttribute* idx = defaultNode->first_attribute("idx");
            ioGroup.ApplyInitialIndex(idx ? std::atoi(std::string(XmlValue(idx)).c_str()) : -1);
        }
    }
    if ((mBuildFlags & BuildFlag::StrictParameters) != 0)
        ioGroup.Validate();
}

void UIBuilder::AddTabbedGroupController(const XmlNode& inNode, const std::string& inTitle, TabbedGroup& ioGroup)
{
    SmartComponent* control = GetWidgetFromAttribute(inNode.first_attribute("control"), "control", inTitle, false);
    if (control != nullptr && !IsPageButton(control))
        KYV_THROW("Controller (", control->getName().toStdString(), ") on group ", inTitle,
                  " should be a ButtonBase object (button, ibutton)");
    std::vector<SmartComponent*> components;
    for (const XmlAttribute* attribute : XMLUtils::GetAttributes(&inNode, "component"))
    {
        const std::string list = mShared.ExpandBase(std::string(XmlValue(attribute)));
        std::size_t begin = 0;
        while (begin < list.size())
        {
            const std::size_t comma = list.find(',', begin);
            const std::string piece =
                list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
            components.push_back(&mShared.GetRequiredComponent(piece, inTitle, {}));
            if (comma == std::string::npos)
                break;
            begin = comma + 1;
        }
    }
    SmartComponent* off =
        GetWidgetFromAttribute(inNode.first_attribute("component_off"), "component_off", inTitle, false);
    ioGroup.AddConnection(control, std::move(components), off);
}

// -- Parameters ---------------------------------------------------------------------------------------

std::unique_ptr<IParameterController> UIBuilder::CreateParameterController(unsigned inParameterId)
{
    return CreateViewController(static_cast<int>(inParameterId), nullptr, nullptr);
}

unsigned UIBuilder::GetParameterIdFromName(std::string_view /*inTitle*/, std::string_view inName, bool& /*ioInternal*/)
{
    // The library's own stoi names only itself in both of its errors.
    return static_cast<unsigned>(ParseIntLikeStoi(inName));
}

void UIBuilder::HideTooltips(int inDelayMs)
{
    if (mParamTooltipManager)
        mParamTooltipManager->HideTooltip(inDelayMs);
    if (mTextTooltipManager)
        mTextTooltipManager->HideTooltip(inDelayMs);
}

void UIBuilder::HideTooltipsAndMessage()
{
    HideTooltips(0);
    // The built manager belongs to its parent component by now; the shared
    // record is what still names it.
    if (auto* controlled = dynamic_cast<MessageManagerControlled*>(mShared.mMessageManagerComponent))
        controlled->UpdateFromParam(nullptr);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
