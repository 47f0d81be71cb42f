/*
 * Groups several browsers as child components and keeps at most one of them active, known by its
 * position in a list. The list is rebuilt from the child records once the children are loaded, and
 * the default browser is then opened by name. Index slots, name slots, a browser's own activation
 * and the path held by the first bound parameter all lead to ChangeActiveBrowserIndex, which hides
 * the others, opens the chosen one and signals the change. Keys and the parameterless slots go
 * down to the active browser, while item signals come up from it alone. Browsers hold a link back
 * to the dispatcher, so both sides have to drop it when either one goes.
 */
#include "MultiColumnBrowser/MCBDispatcher.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "MultiColumnBrowser/MCBToolbarBrowser.h"

#include "basictools/Log.h"

#include <boost/any.hpp>

#include <algorithm>
#include <array>
#include <functional>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kActiveBrowserChanged = "ActiveBrowserChanged";
// The slots that run the active browser's own slot of the same name.
constexpr std::array kForwardedSlots = {"CloseBrowser",         "OpenBrowser",    "Previous",   "Next",
                                        "NavigateToPrevious",   "NavigateToNext", "Validate",   "Back",
                                        "ToggleVisibleBrowser", "SelectRandom",   "RefreshData"};

// Whether a node below inNode (inNode itself left out) has that path.
bool HasNodeWithPath(MCBTreeNode* inNode, const std::string& inPath)
{
    // All direct children are compared before any subtree is entered, so a shallow match costs no
    // descent. Empty child pointers are skipped, but inNode itself is used unchecked: the caller
    // tests the root for null first.
    for (const MCBTreeNode::Ptr& child : inNode->mChildren)
        if (child && child->GetPath(false) == inPath)
            return true;
    for (const MCBTreeNode::Ptr& child : inNode->mChildren)
        if (child && HasNodeWithPath(child.get(), inPath))
            return true;
    return false;
}
} // namespace

// The default browser's name is only stored here: no child exists yet to match it against, so
// UpdateAfterChildrenLoading applies it.
MCBDispatcher::MCBDispatcher(const std::string& inName, IViewControllerGenerator* inGenerator,
                             const std::vector<int>& inParamIds, std::string inDefaultBrowser)
    : SmartComponent(juce::String::fromUTF8(inName.c_str())), IViewControlled(inGenerator, inParamIds, this),
      mDefaultBrowser(std::move(inDefaultBrowser))
{
}

MCBDispatcher::~MCBDispatcher()
{
    // The browsers are children and go after this part: they forget it first.
    for (IMCBBrowser* browser : mBrowsers)
        if (browser != nullptr && browser->GetDispatcher() == this)
            browser->SetDispatcher(nullptr);
    // With the list empty, a late OnBrowserDestroyed finds nothing and returns.
    mBrowsers.clear();
}

std::unique_ptr<SmartComponent> MCBDispatcher::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // Constants are expanded before the name is stored, because it is later compared letter for
    // letter with the browsers' component names.
    const std::string defaultBrowser = shared.ExpandConstants(
        XMLUtils::GetStringAttribute("default-browser", &inNode, shared.GetStyleNode(inNode), ""));
    // The main parameter has to come first: BoundText and UpdateViewFromModel look at position 0
    // only.
    auto dispatcher = std::make_unique<MCBDispatcher>(inName, &ioBuilder, record.IdsWithMainFirst(), defaultBrowser);
    FinishParameterWidget(inNode, inName, shared, record, *dispatcher, *dispatcher, false);
    return dispatcher;
}

// -- Start, layout, opening -------------------------------------------------------------

void MCBDispatcher::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The pass may run again, so the links of the former list go first. A browser that already
    // belongs to another dispatcher keeps its link.
    for (IMCBBrowser* browser : mBrowsers)
        if (browser != nullptr && browser->GetDispatcher() == this)
            browser->SetDispatcher(nullptr);
    mBrowsers.clear();
    // Without this reset, a reload whose default browser has the same position as before would
    // count as no change, and the browser would not be opened.
    mActiveIndex.reset();
    // Positions count browsers only: the records label, A, B give A index 0 and B index 1.
    for (const LayoutRecord& record : GetChildRecords())
        if (auto* browser = dynamic_cast<IMCBBrowser*>(record.mChild.get()))
            mBrowsers.push_back(browser);
    if (!mDefaultBrowser.empty())
        ChangeActiveBrowserString(mDefaultBrowser);
    // The link is set after the default browser has opened, so this pass hands no browser a way to
    // report back while the list is still being set up.
    for (IMCBBrowser* browser : mBrowsers)
        browser->SetDispatcher(this);
}

void MCBDispatcher::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // Laid out again while on screen (the editor resized): the browsers close,
    // as a menu does.
    if (isShowing())
        CloseComponent();
}

void MCBDispatcher::OpenComponent()
{
    // Shown before the active browser opens: in JUCE a component inside a hidden parent is not
    // showing and cannot take the keyboard focus.
    setVisible(true);
    // Null when none is active; the loop below then closes and hides every browser and nothing is
    // opened.
    IMCBBrowser* active = GetActiveBrowser();
    // The others close (they give the keyboard up) and are hidden: a
    // browser's own close only asks this dispatcher, which hides the active one.
    for (IMCBBrowser* browser : mBrowsers)
        if (browser != active)
        {
            browser->CloseComponent();
            browser->setVisible(false);
        }
    if (active != nullptr)
        active->OpenComponent();
}

bool MCBDispatcher::keyPressed(const juce::KeyPress& inKey)
{
    // Without an active browser the key counts as unused, and JUCE offers it to the parent
    // component.
    IMCBBrowser* active = GetActiveBrowser();
    return active != nullptr && active->keyPressed(inKey);
}

// -- The active browser -----------------------------------------------------------------

IMCBBrowser* MCBDispatcher::GetActiveBrowser() const
{
    // The range test is needed because ChangeActiveBrowserIndex also stores positions beyond the
    // list.
    if (mActiveIndex && *mActiveIndex < mBrowsers.size())
        return mBrowsers[*mActiveIndex];
    // A dispatcher without any browser has nothing to activate, so only a filled list is worth a
    // log line.
    if (!mBrowsers.empty())
        CLog::Write("gui", kLogError, getName().toStdString(), " has no active browser.");
    return nullptr;
}

void MCBDispatcher::ChangeActiveBrowserIndex(std::int64_t inIndex)
{
    // A negative index is beyond the list too (no browser has it).
    const std::uint64_t index = inIndex < 0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(inIndex);
    // Asking for the active position again neither reopens the browser nor sends the signal. All
    // negative indexes become the same largest value, so -1 followed by -5 is no change either.
    if (mActiveIndex && *mActiveIndex == index)
        return;
    // Stored before the browser is opened: if opening makes it report its activation,
    // OnBrowserActivated finds it active already and does not start over.
    mActiveIndex = index;
    if (index >= mBrowsers.size())
        CLog::Write("gui", kLogError, getName().toStdString(), ": browser index ", inIndex, " is beyond its ",
                    mBrowsers.size(), " browsers; none is active");
    // For a position beyond the list this hides every browser: with three browsers, index 5 hides
    // 0, 1 and 2 and opens none.
    for (std::uint64_t i = 0; i < mBrowsers.size(); ++i)
        if (i != index)
            mBrowsers[i]->setVisible(false);
    if (index < mBrowsers.size())
        mBrowsers[index]->OpenComponent();
    // Listeners get the index as it was asked for, so -1 arrives as -1, and a position without a
    // browser is signalled too.
    if (mActiveBrowserChanged != nullptr)
        (*mActiveBrowserChanged)(static_cast<int>(inIndex));
}

void MCBDispatcher::ChangeActiveBrowserString(const std::string& inName)
{
    // By position: opening a browser may not change the list, but a copy costs nothing.
    const std::vector<IMCBBrowser*> browsers = mBrowsers;
    // A name that no browser has leaves the active one as it is. The search runs to the end, so of
    // two browsers with the same name the last one stays active.
    for (std::size_t i = 0; i < browsers.size(); ++i)
        if (browsers[i]->getName().toStdString() == inName)
            ChangeActiveBrowserIndex(static_cast<std::int64_t>(i));
}

std::string MCBDispatcher::BoundText()
{
    const int id = GetParamIdFromIdx(0);
    // A negative id means that no parameter is bound, which reads as an empty path.
    if (id < 0)
        return {};
    IBoundParameterController& controller = GetParameterController(id);
    if (auto* data = dynamic_cast<IDataParameterController*>(&controller))
    {
        const std::vector<std::uint8_t> bytes = data->GetData();
        // The text ends at the first zero byte, or at the end of the data when there is none: the
        // bytes A, /, B, 0, x give "A/B".
        const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
        return std::string(bytes.begin(), end);
    }
    return controller.GetValueText();
}

void MCBDispatcher::UpdateViewFromModel(int inParamId)
{
    // Only the first bound parameter names a path.
    if (inParamId < 0 || GetParamIdFromIdx(0) != inParamId)
        return;
    Guarded("UpdateViewFromModel", [this] {
        const std::string path = BoundText();
        // An empty path names no node, so the active browser stays.
        if (path.empty())
            return;
        // The first browser in list order whose tree holds the path wins, and if none does,
        // nothing changes. The root's own path does not count as a match.
        for (std::size_t i = 0; i < mBrowsers.size(); ++i)
            if (MCBTreeNode* root = mBrowsers[i]->GetRoot(); root != nullptr && HasNodeWithPath(root, path))
            {
                ChangeActiveBrowserIndex(static_cast<std::int64_t>(i));
                return;
            }
    });
}

// -- What the browsers report ------------------------------------------------------------

void MCBDispatcher::OnBrowserSignal(IMCBBrowser* inBrowser, const std::string& inSignal, const std::string& inValue)
{
    // Only the active browser is heard; what a hidden one reports is dropped, so listeners never
    // get values from two browsers mixed.
    if (inBrowser == nullptr || !mActiveIndex || *mActiveIndex >= mBrowsers.size() ||
        mBrowsers[*mActiveIndex] != inBrowser)
        return;
    // Points at the holder rather than the signal, which keeps two cases apart: an unknown name
    // leaves it null and is logged, while a known signal that nobody has asked for has an empty
    // holder and is silently skipped.
    std::unique_ptr<SignalOf<void(const std::string&)>>* signal = nullptr;
    if (inSignal == "ItemNameChanged")
        signal = &mItemNameChanged;
    else if (inSignal == "ParentItemNameChanged")
        signal = &mParentItemNameChanged;
    else if (inSignal == "FirstColumnItemNameChanged")
        signal = &mFirstColumnItemNameChanged;
    else if (inSignal == "ItemPathChanged")
        signal = &mItemPathChanged;
    if (signal == nullptr)
    {
        CLog::Write("gui", kLogError, "Signal not found for browser ", getName().toStdString(), " : ", inSignal);
        return;
    }
    if (*signal != nullptr)
        (**signal)(inValue);
}

void MCBDispatcher::OnBrowserActivated(IMCBBrowser* inBrowser)
{
    if (inBrowser == nullptr)
        return;
    if (mActiveIndex && *mActiveIndex < mBrowsers.size() && mBrowsers[*mActiveIndex] == inBrowser)
        return;
    ChangeActiveBrowserString(inBrowser->getName().toStdString());
}

void MCBDispatcher::OnBrowserCloseRequested(IMCBBrowser* inBrowser)
{
    // A close request from an inactive browser is ignored, which is why OpenComponent hides those
    // itself. The visibility test keeps an already hidden dispatcher from closing again.
    if (inBrowser != nullptr && mActiveIndex && *mActiveIndex < mBrowsers.size() &&
        mBrowsers[*mActiveIndex] == inBrowser && isVisible())
        CloseComponent();
}

void MCBDispatcher::OnBrowserDestroyed(IMCBBrowser* inBrowser)
{
    // The browser is on its way out, so its address is compared and nothing is called on it.
    const auto found = std::find(mBrowsers.begin(), mBrowsers.end(), inBrowser);
    if (found == mBrowsers.end())
        return;
    // Taken before the erase, which invalidates the iterator. With three browsers and 2 active,
    // losing browser 0 makes the active index 1. A stored index of 5 was beyond the list and stays
    // 5, since it is not below the former size of 3.
    const auto position = static_cast<std::uint64_t>(found - mBrowsers.begin());
    mBrowsers.erase(found);
    // The active browser keeps its place in the list; the gone one leaves none active.
    if (mActiveIndex && *mActiveIndex == position)
        mActiveIndex.reset();
    else if (mActiveIndex && *mActiveIndex > position && *mActiveIndex < mBrowsers.size() + 1)
        --*mActiveIndex;
}

// -- Signals and slots ----------------------------------------------------------------------

bool MCBDispatcher::CreateSignal(const std::string& inName)
{
    if (inName == kActiveBrowserChanged)
    {
        // Signals are made on first request, so the senders test for null. A second request keeps
        // the existing object, as the registry holds a plain pointer to it.
        if (mActiveBrowserChanged == nullptr)
        {
            mActiveBrowserChanged = std::make_unique<SignalOf<void(int)>>();
            RegisterSignal<void(int)>(inName, mActiveBrowserChanged.get());
        }
        return true;
    }
    std::unique_ptr<SignalOf<void(const std::string&)>>* holder = nullptr;
    if (inName == "ItemNameChanged")
        holder = &mItemNameChanged;
    else if (inName == "ParentItemNameChanged")
        holder = &mParentItemNameChanged;
    else if (inName == "FirstColumnItemNameChanged")
        holder = &mFirstColumnItemNameChanged;
    else if (inName == "ItemPathChanged")
        holder = &mItemPathChanged;
    if (holder == nullptr)
        return SmartComponent::CreateSignal(inName);
    if (*holder == nullptr)
    {
        *holder = std::make_unique<SignalOf<void(const std::string&)>>();
        RegisterSignal<void(const std::string&)>(inName, holder->get());
    }
    return true;
}

void MCBDispatcher::ForwardToActiveBrowser(const std::string& inSlot)
{
    IMCBBrowser* active = GetActiveBrowser();
    if (active == nullptr)
        return;
    RegistryEntry entry;
    // A slot that is missing or takes arguments is passed over without a message.
    if (!active->GetSlot(inSlot, entry) || entry.mSignature != kSignatureIndexOf<void()>)
        return;
    // The pointer form of any_cast gives null on another type instead of throwing, and an empty
    // function is not called either.
    if (const auto* function = boost::any_cast<SlotFunction<void()>>(&entry.mValue); function != nullptr && *function)
        (*function)();
}

bool MCBDispatcher::CreateSlot(const std::string& inName)
{
    if (std::find(kForwardedSlots.begin(), kForwardedSlots.end(), inName) != kForwardedSlots.end())
    {
        // The name is captured by value because the slot outlives this call. The target is looked
        // up at each run, so the slot follows a change of active browser.
        RegisterSlot<void()>(
            inName, [this, inName] { Guarded(inName.c_str(), [this, &inName] { ForwardToActiveBrowser(inName); }); });
        return true;
    }
    if (inName == "ChangeActiveBrowserIndex")
    {
        RegisterSlot<void(int)>(inName, [this](int inIndex) {
            Guarded("ChangeActiveBrowserIndex", [this, inIndex] { ChangeActiveBrowserIndex(inIndex); });
        });
        return true;
    }
    if (inName == "ChangeActiveBrowserString")
    {
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inText) {
            Guarded("ChangeActiveBrowserString", [this, &inText] { ChangeActiveBrowserString(inText); });
        });
        return true;
    }
    return SmartComponent::CreateSlot(inName);
}

// -- Registration ------------------------------------------------------------------------------

void RegisterMultiColumnToolbarWidgets()
{
    UIBuilder::RegisterWidgetCreator("MCBToolbarPresetBrowser", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inTitle, bool& /*ioChildren*/) {
        // The preset manager is read when the widget is built, not when the creator is registered.
        return MCBToolbarBrowser::Create(ioBuilder, inNode, inTitle, ioBuilder.GetShared().mPresetManager);
    });
    UIBuilder::RegisterWidgetCreator(
        "MCBDispatcher", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return MCBDispatcher::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
