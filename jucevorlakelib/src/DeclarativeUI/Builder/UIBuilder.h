// The UI builder: turns a GUI XML file into a tree of widgets under a root
// component, with its constants, styles, resolutions, skins, shared
// components, actions, signal connections and tab groups, bound to the
// parameters of the subclass's parameter model.
#pragma once

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderServices.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/FactoryTags.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/UIBuilderUtils.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Layout;
class MultiSampleMemory;
class SampleMissingPopup;
namespace Tutorials
{
class TutorialAction;
class TutoZoneSelection;
} // namespace Tutorials
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace BuildFlag
{
// Parameter names that cannot be resolved are errors.
constexpr int StrictParameters = 2;
// The tags of every built component are written next to the GUI file.
constexpr int RecordUsedComponents = 4;
// Other bits are stored and handed on to the components unchanged.
} // namespace BuildFlag

class BaseView;
class ColorSelector;

// Told after each resolution the builder applies. The builder holds only a
// weak token of the listener, so either may go first.
class IResolutionListener
{
public:
    virtual ~IResolutionListener() = default;
    virtual void OnResolutionChanged() = 0;
    std::weak_ptr<void> GetLifetimeToken() const { return mLifetime; }

private:
    std::shared_ptr<void> mLifetime = std::make_shared<int>(0);
};

class UIBuilder : public UIBuilderConstants, public IParameterControllerGenerator, public IViewControllerGenerator
{
public:
    using WidgetCreator = std::function<std::unique_ptr<SmartComponent>(UIBuilder&, const XmlNode&,
                                                                        const std::string& inTitle, bool& ioChildren)>;
    using ActionCreator =
        std::function<std::unique_ptr<ISmartComponentListener>(UIBuilder&, const XmlNode&, const std::string& inTitle)>;

    // Either manager may be null (a preview builds without presets or MIDI
    // learn). Throws as SetMidiAssignmentManager does for a MIDI manager
    // whose table the builder's widgets cannot address.
    UIBuilder(IPresetManager* inPresetManager, IMidiAssignmentManager* inMidiAssignmentManager,
              SmartComponent* inRootComponent, int inSlotIndex);
    ~UIBuilder() override;
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    // Widgets and actions built by other parts of the library register their
    // creators here; a later registration of a tag replaces the earlier one.
    // Every builder registers the library's creators before its first build;
    // a creator registered before any builder existed stays over them.
    static void RegisterWidgetCreator(std::string_view inTag, WidgetCreator inCreator);
    static void RegisterActionCreator(std::string_view inTag, ActionCreator inCreator);
    static bool HasWidgetCreator(std::string_view inTag);
    static bool HasActionCreator(std::string_view inTag);

    void SetBuildFlags(int inFlags);
    int GetBuildFlags() const { return mBuildFlags; }
    // The children of a plain container that the main file hides at start (a
    // page of a tab group) are built when it is first shown, or when one of
    // them is looked up; the actions that name them wait with them. Off unless
    // set before BuildUI. A build with it reports success for a file whose
    // waiting page fails in a way the check made at the build cannot see: that
    // error shows only once the page is built. A caller that must know whether
    // its file opens leaves it off.
    void SetLazyHiddenPages(bool inLazy) { mLazyHiddenPages = inLazy; }

    // The whole build; false with mLastError set on failure.
    virtual bool BuildUI(const std::string& inGuiXmlPath, const std::string& inInstrumentName,
                         const std::string& inOverrideFile, bool inAddResourcePaths, const XmlNode* inComponentsNode);
    virtual bool BuildUIFromXML(const std::string& inPath, const XmlNode* inComponentsNode);
    // The two resource folders of an instrument whose GUI file is at
    // inGuiXmlPath: (the one its files are searched in first, the
    // instrument's own "resources" folder three levels above the file).
    static std::pair<std::string, std::string> GetInstrumentResourcesPaths(const std::string& inGuiXmlPath,
                                                                           const std::string& inInstrumentName);

    const std::string& GetLastError() const { return mLastError; }
    // The product name the build was given (empty for the plug-in's own GUI).
    const std::string& GetInstrumentName() const { return mInstrumentName; }
    // A problem found outside the build that the editor shows like a build error.
    void SetLastError(std::string inText) { mLastError = std::move(inText); }
    BuilderShared& GetShared() { return mShared; }
    SmartComponent* GetRootComponent() const { return mRootComponent; }
    // Whether a "text_tooltip" bubble is drawn inside the root component
    // (a plug-in's editor: kept within the host's window) rather than as a
    // window of its own on the desktop. Set before the build.
    void SetTooltipsInsideRoot(bool inInside) { mTooltipsInsideRoot = inInside; }
    // Copied into the message manager this builder makes: its popup (which
    // is not in the tree) then gets the OpenGL context at the manager's
    // first frame rather than only through a context notification, which a
    // tree built into a view whose context already exists may never see.
    // Set before the build.
    bool mEarlyPopupContext = false;
    // The "layout" and "animated-layout" actions built, in order; they are
    // owned with the other actions and live as long as the built GUI.
    const std::vector<Layout*>& GetLayouts() const { return mLayouts; }
    // What the last "tuto_action" of the actions built made (null when its
    // creator made none); owned with the other actions.
    Tutorials::TutorialAction* GetTutorialAction() const { return mTutorialAction; }
    // The first sample memory whose index is the node's required
    // "memory-index" (at most 2147483647); null when none has it.
    MultiSampleMemory* FindSampleMemory(const XmlNode& inNode);
    const std::vector<std::unique_ptr<MultiSampleMemory>>& GetSampleMemories() const { return mSampleMemoryObjects; }
    AccessibilityLayersManager& GetAccessibilityLayers() { return *mAccessibilityLayers; }
    // -- Services of the plug-in around the builder (none outside it) ---------
    // Throws "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not
    // linked to values on VST3 side" when its table is not 16 channels of
    // 130 controllers: learned assignments would land on wrong controllers.
    void SetMidiAssignmentManager(IMidiAssignmentManager* inManager);
    IMidiAssignmentManager* GetMidiAssignmentManager() const { return mShared.mMidiAssignmentManager; }
    // The presets the widgets load and store, as the shared context hands it
    // to them (not owned; null for a builder made without one).
    virtual IPresetManager* GetPresetManager() const { return mShared.mPresetManager; }
    // The instruments a multi-instrument product carries (INSTRUMENTS_NB and
    // VARIATIONS_NB of the main UI).
    void SetInstrumentCatalogue(const IInstrumentCatalogue* inCatalogue) { mInstrumentCatalogue = inCatalogue; }
    // Receives the whole build's time.
    void SetPerformanceManager(IBuildPerformanceManager* inManager) { mPerformanceManager = inManager; }

    // Told of every connection the actions section makes (source registry,
    // source name, signal, destination name, slot); tools trace signals with it.
    using ConnectionObserver =
        std::function<void(Signals& ioSource, const std::string& inSourceName, const std::string& inSignal,
                           const std::string& inDestName, const std::string& inSlot)>;
    void SetConnectionObserver(ConnectionObserver inObserver) { mConnectionObserver = std::move(inObserver); }

    // -- Debug tool window ------------------------------------------------------
    // The tool (a later part of the library) registers how its window is made;
    // the window calls the close routine it is given when the user closes it.
    class IDebugToolWindow
    {
    public:
        virtual ~IDebugToolWindow() = default;
        // Where the window is on the desktop (kept across a rebuild of the UI).
        virtual juce::Rectangle<int> GetWindowBounds() const { return {}; }
        virtual void SetWindowBounds(juce::Rectangle<int> /*inBounds*/) {}
        // The tool's listener, put on every component once the window shows.
        virtual ISmartComponentListener* GetSelectionListener() { return nullptr; }
    };
    // The flag is the one OpenDebugToolWindow was given; the tool's
    // controller receives it.
    using DebugWindowFactory =
        std::function<std::unique_ptr<IDebugToolWindow>(UIBuilder&, std::function<void()> inCloseRoutine, bool inFlag)>;
    static void RegisterDebugWindowFactory(DebugWindowFactory inFactory);
    // Opens the window unless one is open, then puts the tool's listener on
    // every registered component; false when no tool is registered.
    bool OpenDebugToolWindow(bool inFlag = false);
    // Whether the marker file of an authoring mode ("debug": debugmode.txt in
    // the maker's program-data folder) exists and can be read; never throws.
    static bool ReadModeFile(const std::string& inMode);
    IDebugToolWindow* GetDebugToolWindow() const { return mDebugWindow.get(); }
    // The close routine: the debug listener leaves every component (whose
    // selection flags are cleared) and the window is deleted. The window must
    // not touch itself after calling it.
    void CloseDebugToolWindow();
    // Puts the listener on every registered component (none: takes the
    // previous one off and clears every selection flag).
    void SetDebugSelectionListener(ISmartComponentListener* inListener);
    // The tutorial editor's listener: put on every registered component (a
    // previous one taken off), then told that the GUI is loaded.
    class ITutorialEditorListener : public ISmartComponentListener
    {
    public:
        using ISmartComponentListener::ISmartComponentListener;
        virtual void InitAfterAllGUILoaded(SShared& ioShared) = 0;
    };
    void SetTutorialEditorListener(ITutorialEditorListener* inListener);

    // The colour tool window a GUI file's shared "color_selector" opened (null
    // when none did).
    ColorSelector* GetColorSelector() const { return mColorSelector.get(); }

    // Finds the toolbar components the preset browser works with, keeping
    // only those of the expected class.
    virtual void CacheToolbarComponents();
    SmartComponent* GetCachedToolbarComponent(std::string_view inTitle) const;

    // The editor view that shows this UI (set by the view; not owned).
    void SetBaseView(BaseView* inView) { mView = inView; }
    BaseView* GetBaseView() const { return mView; }
    // The web page that the reinstall button of a failed GUI opens; empty
    // when the product information has none.
    virtual std::string GetProductResourcesUrl() const { return {}; }
    // The address of the product page its product information names inKey
    // ("UserManualUrl", "FAQUrl", ...), ready to open; empty when there is none.
    virtual std::string GetProductPageUrl(const std::string& /*inKey*/) const { return {}; }
    // Opens the address in the system's browser.
    virtual void OpenUrl(const std::string& inUrl);

    // -- Pages built when first shown (SetLazyHiddenPages) -----------------------
    // Whether the page's children wait to be built.
    bool IsPageDeferred(const juce::Component* inPage) const;
    std::size_t GetDeferredPageCount() const { return mDeferredPages.size(); }
    // Builds the page's children now, with the actions that waited for them;
    // false when the page was not waiting.
    bool BuildDeferredPage(juce::Component* inPage);
    // The first page still waiting, built now; false when none waits.
    bool BuildNextDeferredPage();
    void BuildAllDeferredPages();
    // Called once, when a page built after the build of the file fails: its
    // error is then the last error, the message a build of the whole file
    // gives, and the editor shows it as it shows a failed build.
    void SetPageFailureHandler(std::function<void()> inHandler) { mPageFailureHandler = std::move(inHandler); }

    // -- Lookups ------------------------------------------------------------
    // A title that belongs to a page still unbuilt builds that page first.
    SmartComponent* FindComponent(std::string_view inTitle) const;
    ISmartComponentListener* FindComponentListener(std::string_view inName) const;
    SmartComponent* GetWidgetFromAttribute(const XmlAttribute* inAttribute, std::string_view inAttributeName,
                                           std::string_view inNodeDescription, bool inRequired);

    // -- Resolutions ------------------------------------------------------------
    // Never throws: a bad name only logs (names are checked when the file is read).
    virtual void SetResolution(const std::string& inName);
    bool SelectNextResolution();
    bool SelectPreviousResolution();
    // Opens the "AboutPanel"; without one, logs that there is none.
    void OpenAboutBox();
    void SelectResolutionForSize(int inMaxWidth, int inMaxHeight, float inScale);
    virtual void UpdateRootCompSize();
    virtual void ApplyResolutionImageSize();
    const std::string& GetImageSizeFolder() const { return mImageSizeFolder; }
    // The image size folder, also given to the image manager as "__SIZE__".
    void SetImageSizeFolder(const std::string& inPath);
    void AddResolutionListener(IResolutionListener* inListener)
    {
        if (inListener != nullptr)
            mResolutionListeners.emplace_back(inListener, inListener->GetLifetimeToken());
    }
    // The listeners still alive, in the order they were added.
    std::vector<IResolutionListener*> GetResolutionListeners();
    // The "sample-missing-popup" of the last build (null when the GUI file has
    // none); the popup belongs to the component tree.
    SampleMissingPopup* GetSampleMissingPopup() const;
    void SetSampleMissingPopup(SampleMissingPopup* inPopup);
    // The last "tuto_zones_selection" built (null when none); it belongs to
    // the component tree.
    Tutorials::TutoZoneSelection* GetTutoZoneSelection() const;
    void SetTutoZoneSelection(Tutorials::TutoZoneSelection* inSelection);

    // -- Parameters ------------------------------------------------------------
    std::unique_ptr<IParameterController> CreateParameterController(unsigned inParameterId) override;
    // Without a parameter model a name is a number: read as std::stoi does
    // (leading blanks and a sign allowed, trailing text ignored); a name
    // without digits throws std::invalid_argument, one outside int
    // std::out_of_range. Subclasses answer -1 for a name that is not theirs.
    virtual unsigned GetParameterIdFromName(std::string_view inTitle, std::string_view inName, bool& ioInternal);

    // -- Pieces of the build (also used by tests) ------------------------------------
    bool BuildConstantsAndMacrosNode(const XmlNode* inNode, bool inWithPredefined);
    bool BuildResolutionsNode(const XmlNode* inNode);
    bool BuildPredefinedStylesNode(const XmlNode* inNode);
    bool BuildSharedComponentsNode(const XmlNode* inNode);
    virtual bool BuildComponentsNode(const XmlNode* inNode, SmartComponent* inParent, int inDepth);
    virtual void BuildComponentNode(const XmlNode* inNode, SmartComponent* inParent, int inDepth);
    bool BuildActionsNode(const XmlNode* inNode);
    std::unique_ptr<SmartComponent> CreateComponentFromTag(const XmlNode& inNode, const std::string& inTag,
                                                           const std::string& inTitle, bool& ioBuildChildren);
    std::unique_ptr<ISmartComponentListener> CreateActionFromTag(const XmlNode& inNode, const std::string& inTag,
                                                                 const std::string& inTitle);
    static bool IsMainSlotOnlyComponent(std::string_view inTitle);
    void DumpUsedComponents();

    // How long each tag took to build, in microseconds.
    const std::map<std::string, std::uint32_t>& GetComponentTimes() const { return mComponentTimes; }

    // Where the last build's time went, in microseconds: reading and parsing
    // the GUI files, the sections before the components (constants, styles,
    // shared components), the component tree, the actions, and the
    // initialisation once everything exists.
    struct BuildPhaseTimes
    {
        std::int64_t mParse = 0;
        std::int64_t mSections = 0;
        std::int64_t mComponents = 0;
        std::int64_t mActions = 0;
        std::int64_t mInit = 0;
        std::int64_t mTotal = 0;
    };
    const BuildPhaseTimes& GetBuildPhaseTimes() const { return mPhaseTimes; }

    // The shown parameter or text tooltip hidden and the message display
    // cleared, for a display elsewhere (a hardware screen) that takes over.
    // Message thread only.
    void HideTooltipsAndMessage();
    // The shown parameter or text tooltip hidden after inDelayMs (the editor
    // lost the focus: a bubble would otherwise stay over the other window).
    void HideTooltips(int inDelayMs);

protected:
    // Hooks of subclasses (the product's own widgets and actions).
    virtual void PrepareBuild() {}
    virtual std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& /*inNode*/,
                                                                  const std::string& /*inTitle*/)
    {
        return nullptr;
    }
    // Asked first for a tag outside the table: the slider tags ("slider",
    // "softknob", ...) are made here through the slider factory. True with
    // the widget in outComponent (its children are then not built by the
    // builder); false for any other tag, or a slider tag that no creator
    // makes, which goes on to the hooks below.
    virtual bool CreateSliderComponent(std::unique_ptr<SmartComponent>& outComponent, const XmlNode& inNode,
                                       const std::string& inTag, const std::string& inTitle);
    // Asked instead of CreateCustomComponent for a tag outside the table when
    // the build's instrument is one of those that bring their own widgets.
    virtual std::unique_ptr<SmartComponent>
    CreateInstrumentComponent(const XmlNode& /*inNode*/, const std::string& /*inTitle*/, bool& ioBuildChildren)
    {
        ioBuildChildren = true;
        return nullptr;
    }
    virtual std::unique_ptr<ISmartComponentListener> CreateCustomAction(const XmlNode& /*inNode*/,
                                                                        const std::string& /*inTitle*/)
    {
        return nullptr;
    }
    // Whether CreateCustomComponent makes a widget of this tag. A page made
    // only of known tags may wait until it is shown; one holding any other
    // tag is built with the file, where a tag nobody makes ends the build.
    virtual bool IsCustomComponentTag(std::string_view /*inTag*/) const { return false; }
    // Likewise for CreateCustomAction: an action of another tag naming a
    // waiting page is made at its place, after that page.
    virtual bool IsCustomActionTag(std::string_view /*inTag*/) const { return false; }
    virtual bool BuildCustomSharedComponent(const XmlNode& /*inNode*/) { return true; }
    virtual std::string GetSkinsFolder() const { return "gui_xml/skins/"; }

public:
    // The user picked a skin: it is stored, so the rebuild the pick asks for
    // (and every later one) restores it. Not for slot UIs.
    void RememberChosenSkin(const std::string& inSkin)
    {
        if (mShared.mSlotIndex == 0)
            StoreSkin(inSkin);
    }

protected:
    virtual std::string GetProductName() const;
    // Empty here; a builder of its own may override it.
    virtual void WriteParametersInfos(bool inWithValues);
    // The skin stored for the main slot, and storing one for this slot: the
    // preset manager's slot value "__SKIN__" (saved with its preferences);
    // nothing without a preset manager.
    virtual bool GetStoredSkin(std::string& outSkin) const;
    virtual void StoreSkin(const std::string& inSkin);
    // The scale of the display showing the root component; 0 when none does.
    virtual float GetDisplayScale() const;

private:
    struct SavedCurrentFile;
    class OpenFileGuard;

    // File loading. Each document is read and parsed for its reader alone:
    // the bytes on the disk now are what a build reads.
    // The file's document; null when it is missing, unreadable or empty. A
    // parse error throws.
    static std::shared_ptr<const XmlDocument> ReadGuiDocument(const std::string& inPath);
    std::shared_ptr<const XmlDocument> ParseGuiXmlFile(const std::string& inPath, int& outVersion);
    std::shared_ptr<const XmlDocument> ParseGuiXmlFileChecked(const std::string& inPath);
    std::string FindGuiXmlFile(const std::string& inName);
    void LoadGuiXmlFileAndCall(const std::string& inName, const std::function<void(const XmlNode&)>& inCallback);
    std::string RelativeToResources(const std::string& inPath) const;

    // Sections
    void SetPredefinedConstants();
    bool BuildConstantNode(const XmlNode& inNode);
    void BuildConstantsFileNode(const XmlNode& inNode);
    void BuildSkinMacro(const XmlNode& inNode);
    void BuildSizeMacro(const XmlNode& inNode);
    void LoadSkins();
    void CheckSizeParameter();
    void BuildPredefinedStyle(const XmlNode& inNode);
    void LoadPredefinedStylesFile(const XmlNode& inNode);
    void LoadTemplateFile(const XmlNode& inNode);
    void LoadTemplateFileNamed(const std::string& inFile);
    void RemovePredefinedStyles(const XmlNode* inSection);
    void BuildSharedComponent(const XmlNode& inNode);
    void PlaceMessageManager();
    void AttachOpenGLBackground(const std::string& inTitle);

    // Components
    void ResetGeometryConstants();
    std::string ResolveGenericComponentTag(const XmlNode& inNode);
    void RegisterComponent(SmartComponent* inParent, std::unique_ptr<SmartComponent> inComponent, const XmlNode& inNode,
                           bool inReadAttributes = true);
    virtual void BuildXMLFileComponentNode(SmartComponent* inParent, int inDepth, const XmlNode& inNode);
    void BuildXMLFileComponentRoot(const XmlNode& inRoot, SmartComponent* inParent, int inDepth,
                                   const std::string& inTitle, const std::string& inFileName);
    std::unique_ptr<SmartComponent> CreateBuiltInWidget(const FactoryTag& inTag, const XmlNode& inNode,
                                                        const std::string& inTitle, bool& ioBuildChildren);

    // Actions
    void BuildActionChild(const XmlNode& inNode, bool& ioOk);
    void BuildConnectNode(const XmlNode& inNode);
    void BuildMultiConnectNode(const XmlNode& inNode);
    void NotifyConnection(Signals& ioSource, const std::string& inSourceName, const std::string& inSignal,
                          const std::string& inDestName, const std::string& inSlot);
    void InitTabbedGroupControllers(TabbedGroup& ioGroup, const XmlNode& inNode, const std::string& inTitle);
    void AddTabbedGroupController(const XmlNode& inNode, const std::string& inTitle, TabbedGroup& ioGroup);
    std::unique_ptr<ISmartComponentListener> CreateBuiltInAction(const FactoryTag& inTag, const XmlNode& inNode,
                                                                 const std::string& inTitle);

    // Lazy pages
    struct DeferredPage
    {
        SmartComponent* mPage = nullptr;
        const XmlNode* mNode = nullptr;
        int mDepth = 0;
        // The titles of the elements inside, as the file writes them.
        std::set<std::string, std::less<>> mTitles;
        // Of those, the ones the page's build registers as components.
        std::set<std::string, std::less<>> mComponentTitles;
        // The constants as the page's first child reads them in a build of
        // the whole file (the geometry of the page's place included).
        ConstantTable mDoubleConstants;
        StringConstantMap mStringConstants;
    };
    struct DeferredAction
    {
        const XmlNode* mNode = nullptr;
        std::vector<SmartComponent*> mPages;
        // Its own title (empty for a connection), which later actions may name.
        std::string mTitle;
        // The constants at its place in the file.
        ConstantTable mDoubleConstants;
        StringConstantMap mStringConstants;
    };
    class PageShowWatcher;
    bool DeferPageChildren(const XmlNode& inNode, const std::string& inTag, SmartComponent* inBuilt, int inDepth);
    bool DeferActionChild(const XmlNode& inNode);
    bool CanWait(const XmlNode& inNode) const;
    void BuildDeferredPageAt(std::size_t inIndex);
    const DeferredPage* FindDeferredPageHolding(std::string_view inTitle) const;
    bool IsComponentTitleWaiting(std::string_view inTitle) const;
    const DeferredAction* FindDeferredAction(std::string_view inTitle) const;
    bool PageBuildsAsItWaits(const XmlNode& inNode, std::set<std::string, std::less<>>& ioTitles);
    bool AttributesBuildAsTheyWait(const XmlNode& inNode, std::string_view inTitle);
    bool ParametersResolve(const XmlNode& inNode, std::string_view inTitle);
    static bool ImageFileIsThere(const std::string& inPath);
    bool IsComponentTagKnown(std::string_view inTag) const;
    bool HasInstrumentWidgets() const;

    int mBuildFlags = 0;
    bool mLazyHiddenPages = false;
    std::string mGuiXmlPath;
    std::string mInstrumentName;
    std::string mLastError;
    std::string mCurrentFile;
    // The GUI files being read, outermost first (keys, and the names errors show).
    std::vector<std::string> mOpenFiles;
    std::vector<std::string> mOpenFileNames;
    SmartComponent* mRootComponent;
    BaseView* mView = nullptr;
    const IInstrumentCatalogue* mInstrumentCatalogue = nullptr;
    IBuildPerformanceManager* mPerformanceManager = nullptr;
    ConnectionObserver mConnectionObserver;
    std::unique_ptr<IDebugToolWindow> mDebugWindow;
    std::unique_ptr<ColorSelector> mColorSelector;
    ISmartComponentListener* mDebugListener = nullptr;
    ITutorialEditorListener* mTutorialEditorListener = nullptr;
    // Title to component, for the cached toolbar components found.
    std::map<std::string, SmartComponent*, std::less<>> mToolbarComponents;
    std::unique_ptr<AccessibilityLayersManager> mAccessibilityLayers;
    BuilderShared mShared;
    std::vector<std::pair<IResolutionListener*, std::weak_ptr<void>>> mResolutionListeners;
    juce::Component::SafePointer<juce::Component> mSampleMissingPopup;
    juce::Component::SafePointer<juce::Component> mTutoZoneSelection;
    std::map<std::string, std::uint32_t> mComponentTimes;
    std::map<std::string, std::uint32_t> mActionTimes;
    std::uint32_t mConstantsTime = 0;
    BuildPhaseTimes mPhaseTimes;
    std::unique_ptr<MessageManager> mMessageManager;
    std::string mMessageManagerParent;
    std::unique_ptr<ParamTooltipManager> mParamTooltipManager;
    std::unique_ptr<TextTooltipManager> mTextTooltipManager;
    std::unique_ptr<Tooltip> mTooltip;
    std::unique_ptr<IBoundParameterController> mSizeParamController;
    std::vector<std::shared_ptr<const XmlDocument>> mOwnedDocuments;
    std::vector<std::shared_ptr<const XmlDocument>> mTemplateDocuments;
    // Copies made by style loops, arrays and inheritance.
    std::vector<std::unique_ptr<XmlRapidDocument>> mExpandedDocuments;
    std::vector<std::unique_ptr<ISmartComponentListener>> mOwnedActions;
    std::vector<Layout*> mLayouts;
    Tutorials::TutorialAction* mTutorialAction = nullptr;
    // Built from "multi_sample_memory" and "swappable_sample_memory", in file order.
    std::vector<std::unique_ptr<MultiSampleMemory>> mSampleMemoryObjects;
    bool mInResolutionChange = false;
    bool mTooltipsInsideRoot = false;
    bool mApplyImageSize = true;
    // The stored skin named a skin that is gone: the file's default replaces it.
    bool mReplaceStoredSkin = false;
    std::string mImageSizeFolder;
    int mMainSyntaxVersion = 1;
    std::vector<DeferredPage> mDeferredPages;
    std::vector<DeferredAction> mDeferredActions;
    // The main file's document, kept while pages of it wait to be built.
    std::shared_ptr<const XmlDocument> mLazyDocument;
    // The main file's document while it is built.
    const XmlDocument* mMainDocument = nullptr;
    std::unique_ptr<PageShowWatcher> mPageShowWatcher;
    // Components registered while a deferred page is built.
    std::vector<SmartComponent*>* mRegisteredSink = nullptr;
    bool mMainBuildDone = false;
    // A page built after the build of the file failed (its error is kept).
    bool mPageFailed = false;
    std::function<void()> mPageFailureHandler;
    // The build has listed the components it initialises.
    bool mInitListTaken = false;
    // Actions of pages built later that were told the GUI is loaded.
    std::set<const ISmartComponentListener*> mAnnouncedActions;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
