// The entry list's data, its element pool and how it is filled.
#include "PresetBrowser/SmartFilledComponent.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "NameValidator.h"
#include "PresetBrowser/ActiveFiltersComponent.h"
#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/EditableSmartFilledComponent.h"
#include "PresetBrowser/SmartFilledComponentSignals.h"
#include "PresetBrowser/SmartFilledController.h"
#include "dialogs/XmlPopups.h"
#include "graphics/DrawableLine.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Four comma-separated decimal integers x, y, w, h; nothing otherwise.
std::optional<juce::Rectangle<int>> ParseBounds(const std::string& inText)
{
    std::vector<std::string> parts;
    SplitString(inText, parts, ",", true);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (std::size_t i = 0; i < 4; ++i)
    {
        if (!IsIntegerText(parts[i]))
            return std::nullopt;
        errno = 0;
        const long value = std::strtol(parts[i].c_str(), nullptr, 10);
        if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
            return std::nullopt;
        values[i] = static_cast<int>(value);
    }
    return juce::Rectangle<int>(values[0], values[1], values[2], values[3]);
}

[[noreturn]] void ThrowIndex()
{
    throw std::out_of_range("SmartFilledComponent: index out of range");
}
} // namespace

SimpleFilledComponent::SimpleFilledComponent(const std::string& inName, const SmartFilledSettings& inSettings)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mSettings(inSettings),
      mSignals(std::make_unique<SignalHolders>()), mMaxRows(inSettings.mMaxRows)
{
    mTitleBounds = ParseBounds(mSettings.mTitleBounds);
    mElementBounds = ParseBounds(mSettings.mElementBounds);
    if (mMaxRows != 0)
    {
        mFirstVisible = 0;
        mShowAll = false;
    }
    setBounds(getX(), getY(), getWidth(), mSettings.mItemHeight);
}

SimpleFilledComponent::~SimpleFilledComponent()
{
    DisconnectIncomingConnections();
    for (const auto& element : mElements)
        element->RemoveListener(this);
    mTitles.clear();
    mElements.clear();
    mSeparators.clear();
}

std::unique_ptr<SmartComponent> SimpleFilledComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    return std::make_unique<SimpleFilledComponent>(inName, SmartFilledSettings::Read(inNode, ioBuilder.GetShared()));
}

// -- Entries ------------------------------------------------------------------------------------

bool SimpleFilledComponent::IsSpecialName(const std::string& inName) const
{
    return inName == GetAddEntryName() || (mSettings.mLastElement && inName == mSettings.mLastElementName);
}

std::vector<std::string> SimpleFilledComponent::GetSelectedNames() const
{
    std::set<std::string> names;
    for (const auto& element : mElements)
        if (element->GetToggleState() && !IsSpecialName(element->GetText()))
            names.insert(element->GetText());
    return {names.begin(), names.end()};
}

std::vector<std::string> SimpleFilledComponent::GetAllNames() const
{
    // The shown entries: surplus elements keep old names only for reuse.
    // With the whole pool, AddEntry (which fills again with these names)
    // would bring back every entry that a shorter fill had dropped.
    return GetEntries();
}

bool SimpleFilledComponent::IsEntryMatching(const std::string& /*inName*/) const
{
    return true;
}

bool SimpleFilledComponent::IsEntrySelected(const std::string& inName) const
{
    const std::vector<std::string> selected = GetSelectedNames();
    return std::binary_search(selected.begin(), selected.end(), inName);
}

bool SimpleFilledComponent::IsEntryDisabled(const std::string& inName) const
{
    return std::any_of(mElements.begin(), mElements.end(), [&](const auto& inElement) {
        return inElement->GetText() == inName && !inElement->isEnabled();
    });
}

std::set<std::string> SimpleFilledComponent::GetVisibleNames() const
{
    std::set<std::string> names;
    for (const auto& element : mElements)
        if (element->isVisible() && !IsSpecialName(element->GetText()))
            names.insert(element->GetText());
    return names;
}

EditableButton& SimpleFilledComponent::GetElement(std::size_t inIndex) const
{
    if (inIndex >= mElements.size())
        ThrowIndex();
    return *mElements[inIndex];
}

std::vector<std::string> SimpleFilledComponent::GetEntries() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < mShownCount && i < mElements.size(); ++i)
        names.push_back(mElements[i]->GetText());
    return names;
}

EditableButton* SimpleFilledComponent::GetEntryComponent(std::size_t inIndex) const
{
    return inIndex < mShownCount && inIndex < mElements.size() ? mElements[inIndex].get() : nullptr;
}

SmartComponent* SimpleFilledComponent::GetTitle(std::size_t inIndex) const
{
    return inIndex < mTitles.size() ? mTitles[inIndex].get() : nullptr;
}

SmartComponent& SimpleFilledComponent::GetSeparator(std::size_t inIndex) const
{
    if (inIndex >= mSeparators.size())
        ThrowIndex();
    return *mSeparators[inIndex];
}

std::optional<std::size_t> SimpleFilledComponent::IndexOf(const SmartComponent* inComponent) const
{
    for (std::size_t i = 0; i < mElements.size(); ++i)
        if (mElements[i].get() == inComponent)
            return i;
    return std::nullopt;
}

juce::uint32 SimpleFilledComponent::ListTextColour() const
{
    return GetLookColour(kTextColour, kNormalLook).getARGB();
}

// -- Filling --------------------------------------------------------------------------------------

void SimpleFilledComponent::Fill(const std::vector<std::string>& inNames)
{
    std::vector<std::string> names = inNames;
    if (mSettings.mLastElement)
        names.push_back(mSettings.mLastElementName);
    SetElementCount(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        SetElementName(i, names[i]);
    UpdateTitleColour();
    LayoutChildren();
    if (mSignals->mComponentChanged != nullptr)
    {
        std::set<std::string> shown;
        for (std::size_t i = 0; i < mShownCount; ++i)
        {
            const EditableButton& element = *mElements[i];
            if (element.isVisible() && IsEntrySelected(element.GetText()) && !IsSpecialName(element.GetText()))
                shown.insert(element.GetText());
        }
        SignalHolders::Emit(mSignals->mComponentChanged, stlutils::join(",", shown));
    }
    if (auto* zoomable = dynamic_cast<ZoomableComponent*>(GetSmartParent()))
        if (zoomable->isVisible() && zoomable->isShowing())
            zoomable->UpdateLayout();
}

void SimpleFilledComponent::SetElementCount(std::size_t inCount)
{
    const std::string name = getName().toStdString();
    while (mElements.size() < inCount)
    {
        auto element =
            std::make_unique<EditableButton>(name + " filters button " + std::to_string(mElements.size()), false);
        addAndMakeVisible(*element);
        ConfigureElement(*element);
        mElements.push_back(std::move(element));
        mTitles.emplace_back();
    }
    const int perRow = mSettings.mElemByRow;
    if (mSettings.mSeparator && perRow > 0)
        while (mSeparators.size() < inCount / static_cast<std::size_t>(perRow))
        {
            // Named apart from the elements, so that a lookup by name never
            // takes a separator for an element.
            auto separator =
                std::make_unique<SmartComponent>(name + " filters separator " + std::to_string(mSeparators.size()));
            separator->setBounds(0, 0, getWidth(), std::max(1, static_cast<int>(2.0f * mRenderScale)));
            separator->SetLookColour(kBackgroundColour, kNormalLook, juce::Colour(mSettings.mSeparatorColour));
            separator->setInterceptsMouseClicks(false, false);
            addChildComponent(*separator);
            separator->InheritRenderContext();
            mSeparators.push_back(std::move(separator));
        }
    if (mShownCount < inCount)
    {
        for (std::size_t i = mShownCount; i < std::min(inCount, mElements.size()); ++i)
            ShowElement(i, true);
    }
    else
        for (std::size_t i = inCount; i < std::min(mShownCount, mElements.size()); ++i)
        {
            // An element the layer walks gives the focus on before it goes.
            if (!mKeyboardNavigation && inCount == 0 && mAccessibilityLayer != nullptr)
                mElements[i]->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
            ShowElement(i, false);
        }
    mShownCount = inCount;
    const auto count = static_cast<std::int64_t>(inCount);
    SignalHolders::Emit(mSignals->mIsEmpty, inCount == 0 ? 1 : 0);
    SignalHolders::Emit(mSignals->mDisableNext, perRow >= count ? 1 : 0);
    SignalHolders::Emit(mSignals->mHideSeeAll, perRow >= count ? 1 : 0);
}

void SimpleFilledComponent::ShowElement(std::size_t inIndex, bool inVisible)
{
    EditableButton& element = GetElement(inIndex);
    // The element's own children (its name editor, its delete glyph) go out
    // of sight with it and keep their flags: hidden one by one here, the
    // glyph would stay hidden when the element is shown again. Its title is
    // a child of the list and is hidden and shown with it.
    if (element.isVisible() != inVisible)
        element.setVisible(inVisible);
    if (SmartComponent* title = GetTitle(inIndex); title != nullptr && title->isVisible() != inVisible)
        title->setVisible(inVisible);
    OnElementShown(inIndex, inVisible);
}

void SimpleFilledComponent::SetElementName(std::size_t inIndex, const std::string& inName)
{
    EditableButton& element = GetElement(inIndex);
    element.SetText(inName);
    element.SetAccessibilityTexts(juce::String::fromUTF8((inName + mNavigationHint).c_str()), {}, {}, false);
    element.SetEditable(inName == GetAddEntryName());
    // A reused element may hold a text box that the flow layout moved for a
    // cross: the new name starts from the element's left edge again.
    TextDrawable& text = element.GetTextDrawable();
    text.SetBounds(text.GetDrawBounds().withX(0.0f));
    element.SetIconText({});
    element.UpdateIcon();
    const int justification = GetTextDrawable().GetJustification();
    element.GetTextDrawable().SetJustification(justification != 0 ? justification : juce::Justification::centred);
    UpdateElement(inIndex);
}

void SimpleFilledComponent::SetEditorAllowedCharacters(const std::string& inCharacters)
{
    mEditorMaxLength = kNamedEditorMaxLength;
    mEditorAllowedCharacters = inCharacters;
    for (const auto& element : mElements)
        element->SetEditorInput(mEditorMaxLength, mEditorAllowedCharacters);
}

// -- Life cycle ---------------------------------------------------------------------------------

std::unique_ptr<juce::AccessibilityHandler> SimpleFilledComponent::createAccessibilityHandler()
{
    if (mKeyboardNavigation)
        return std::make_unique<SimpleFilledComponentDefaultAH>(*this);
    return std::make_unique<SimpleFilledComponentIgnoredAH>(*this);
}

void SimpleFilledComponent::SetKeyboardNavigation(bool inOn)
{
    if (mKeyboardNavigation == inOn)
        return;
    mKeyboardNavigation = inOn;
    invalidateAccessibilityHandler();
}

void SimpleFilledComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mRenderScale = GetRenderScale();
    // What the node declares inside the list decorates each element, not the
    // list as a whole: in a grid the drawables are placed within one cell.
    mElementDrawables = TakeExtraDrawables();
    const int perRow = mSettings.mElemByRow;
    const juce::Rectangle<float> cell(
        0.0f, 0.0f,
        perRow > 0 ? (static_cast<float>(getWidth()) -
                      static_cast<float>(perRow - 1) * static_cast<float>(mSettings.mPadding) * mRenderScale) /
                         static_cast<float>(perRow)
                   : 0.0f,
        static_cast<float>(mSettings.mItemHeight));
    for (const auto& drawable : mElementDrawables)
    {
        if (perRow > 0)
        {
            if (auto* composite = dynamic_cast<ADrawable*>(drawable.get()))
            {
                const juce::Rectangle<float> bounds = composite->GetDrawBounds();
                composite->SetReferenceBounds(cell);
                composite->SetBounds(bounds);
            }
            // A line keeps its fractions and so spans the cell as it spanned the list.
            else if (auto* line = dynamic_cast<DrawableLine*>(drawable.get()))
                line->SetReferenceBounds(cell);
        }
        drawable->SetRenderContext(GetRenderContext());
    }
}

void SimpleFilledComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    const std::string name = getName().toStdString();
    mMessagePopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", name, "");
    if (const auto it = ioShared.mComponents.find("TextInputPopup"); it != ioShared.mComponents.end())
        mTextInputPopup = dynamic_cast<TextInputPopup*>(it->second);
    ScrollBy(false);
    mLayoutReady = true;
    mZoomableAncestor = findParentComponentOfClass<ZoomableComponent>();
}

void SimpleFilledComponent::PrepareLateList(ZoomableComponent* inViewport)
{
    mRenderScale = GetRenderScale();
    mLayoutReady = true;
    mZoomableAncestor = inViewport;
}

// -- SmartFilledComponent -------------------------------------------------------------------------

std::unique_ptr<SmartComponent> SmartFilledComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    auto list =
        std::make_unique<SmartFilledComponent>(inName, SmartFilledSettings::Read(inNode, ioBuilder.GetShared()));
    SetUpAsCreated(*list);
    return list;
}

namespace
{
std::map<const SShared*, IFilterOwner*>& FilterOwners()
{
    static std::map<const SShared*, IFilterOwner*> owners;
    return owners;
}
} // namespace

ScopedFilterOwner::ScopedFilterOwner(const SShared& inShared, IFilterOwner* inOwner) : mShared(&inShared)
{
    FilterOwners()[mShared] = inOwner;
}

ScopedFilterOwner::~ScopedFilterOwner()
{
    FilterOwners().erase(mShared);
}

IFilterOwner* ScopedFilterOwner::Find(const SShared& inShared)
{
    const auto found = FilterOwners().find(&inShared);
    return found != FilterOwners().end() ? found->second : nullptr;
}

float StyleScale(const IDrawable* inStyle)
{
    const auto* style = dynamic_cast<const SmartComponent*>(inStyle);
    return style != nullptr ? std::max(style->GetRenderScale(), 0.001f) : 1.0f;
}

SmartFilledController* FindFilterOfList(IFilterOwner& ioOwner, const std::string& inComponentName)
{
    using namespace SearchFilters;
    static const std::pair<const char*, FiltersCategories> kLists[] = {
        {"List Packs Filter", FilterBanks},
        {"Grid Packs Filter", FilterBanks},
        {"Home Banks Filter", FilterBanks},
        {"List Types Filter", FilterTypes},
        {"Grid Types Filter", FilterTypes},
        {"Home Types Filter", FilterTypes},
        {"List Subtypes Filter", FilterSubtypes},
        {"List Designers Filter", FilterSoundDesigners},
        {"Grid Designers Filter", FilterSoundDesigners},
        {"Home Designers Filter", FilterSoundDesigners},
        {"List Artists Filter", FilterArtists},
        {"Home Instruments Filter", FilterInstruments},
    };
    for (const auto& [name, category] : kLists)
        if (inComponentName == name)
            return ioOwner.GetFilterController(category);
    return nullptr;
}

// The list as an attached list of its controller.
class SmartFilledComponent::EntryList : public IFilterEntryList
{
public:
    explicit EntryList(SmartFilledComponent& ioList) : mList(ioList) {}
    void Fill(const std::vector<std::string>& inNames) override { mList.Fill(inNames); }
    void HighlightElement(int inIndex) override
    {
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mList.GetPoolSize())
            mList.HighlightElement(static_cast<std::size_t>(inIndex));
        else
            mList.ClearHighlight();
    }
    void ScrollElementIntoView(int inIndex, float inFraction) override
    {
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mList.GetPoolSize())
            mList.ScrollElementIntoView(static_cast<std::size_t>(inIndex), inFraction);
    }
    void UpdateElement(int inIndex) override
    {
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mList.GetPoolSize())
            mList.UpdateElement(static_cast<std::size_t>(inIndex));
    }
    std::string GetElementImagePath(const std::string& inName, bool inHover, bool inUseDefault) override
    {
        return mList.GetElementImagePath(inName, inHover, inUseDefault);
    }
    void UpdateTitleColour() override { mList.UpdateTitleColour(); }
    void SetShowSelectedOnly(bool inOn) override { mList.SetShowSelectedOnly(inOn); }
    // Disabled itself or through a parent, unless it acts while disabled.
    bool IsListActive() const override { return mList.IsEnabledForMouse(); }
    void SetListVisible(bool inVisible) override { mList.setVisible(inVisible); }
    // A newer list took this one's place (a second subtype row of a type):
    // it leaves the screen; its owner still deletes it.
    void RemoveFromParent() override
    {
        if (juce::Component* parent = mList.getParentComponent())
            parent->removeChildComponent(&mList);
    }
    std::string GetListName() const override { return mList.getName().toStdString(); }
    std::vector<std::string> GetSelectedNames() const override { return mList.GetSelectedNames(); }
    std::vector<std::string> GetAllNames() const override { return mList.GetAllNames(); }
    bool IsEntrySelected(const std::string& inName) const override { return mList.IsEntrySelected(inName); }
    bool IsEntryDisabled(const std::string& inName) const override { return mList.IsEntryDisabled(inName); }

private:
    SmartFilledComponent& mList;
};

IFilterEntryList& SmartFilledComponent::GetEntryList()
{
    if (!mEntryList)
        mEntryList = std::make_shared<EntryList>(*this);
    return *mEntryList;
}

SmartFilledComponent::~SmartFilledComponent()
{
    DetachController();
}

void SmartFilledComponent::DetachController()
{
    if (mController == nullptr)
        return;
    // Forgotten in every role: view, attached list and per-type row, so that
    // no controller keeps a list that went.
    mController->RemoveView(this);
    if (mEntryList)
    {
        mController->RemoveWidget(mEntryList.get());
        mController->ForgetWidget(mEntryList.get());
    }
    mController = nullptr;
}

void SmartFilledComponent::SetController(SmartFilledController* inController)
{
    DetachController();
    mController = inController;
    mIsView = mController != nullptr;
    if (mController != nullptr)
        mController->AddView(this);
}

void SmartFilledComponent::AttachController(SmartFilledController* inController)
{
    DetachController();
    mController = inController;
    mIsView = false;
}

std::vector<std::string> SmartFilledComponent::GetSelectedNames() const
{
    return mController != nullptr ? mController->GetSelectedNames() : SimpleFilledComponent::GetSelectedNames();
}

std::vector<std::string> SmartFilledComponent::GetAllNames() const
{
    return mController != nullptr ? mController->GetEntries() : SimpleFilledComponent::GetAllNames();
}

bool SmartFilledComponent::IsEntryMatching(const std::string& inName) const
{
    return mController == nullptr || mController->IsMatching(inName);
}

bool SmartFilledComponent::IsEntrySelected(const std::string& inName) const
{
    if (mController == nullptr)
        return SimpleFilledComponent::IsEntrySelected(inName);
    return mController->IsSelected(inName);
}

void SmartFilledComponent::AddEntry(const std::string& inName)
{
    if (mController == nullptr)
    {
        SimpleFilledComponent::AddEntry(inName);
        return;
    }
    // An empty or special name would become a selected filter whose chip has
    // no text (or the add entry itself), which no click can take away.
    if (inName.empty() || IsSpecialName(inName))
        return;
    std::vector<std::string> entries = mController->GetEntries();
    // Before a trailing " + ": only the last element adds a name, so one
    // appended after it would leave the user no way to add another.
    const bool addLast = !entries.empty() && entries.back() == GetAddEntryName();
    entries.insert(addLast ? entries.end() - 1 : entries.end(), inName);
    std::vector<std::string> selected = mController->GetSelectedNames();
    if (std::find(selected.begin(), selected.end(), inName) == selected.end())
        selected.push_back(inName);
    mController->SetEntries(entries);
    mController->SetSelectedNames(selected);
    // Recomputes the matching set from the whole list and refreshes every
    // widget attached to the controller.
    mController->SetMatchingFromEntries(entries);
    // What listens to the list (a tag editor) hears of the typed name as from
    // an unlinked list: without it a linked list would keep the name the user
    // typed from the slot that stores it.
    SignalHolders::Emit(mSignals->mAddOrRemoveNames, inName, 1);
}

void SmartFilledComponent::OnEntriesToggled(const std::vector<std::string>& inNames, bool inCommandHeld, bool inNotify)
{
    // The names join the selection of a command pick; otherwise they replace
    // it. The selection is cleared here rather than by toggling the empty
    // name: under a command pick that toggle would select the empty name,
    // which then shows as an active-filter chip without a text.
    if (mController != nullptr && !inCommandHeld && !mController->GetCategory().multiSelect)
    {
        mController->SetSelectedNames({}, false);
        mController->OnExclusiveSelection();
        // A toggle brings the chips in line; with no name to toggle below
        // they would still show the names just cleared.
        if (inNames.empty())
            if (IFilterOwner* owner = mController->GetOwner())
                if (ActiveFiltersModel* chips = owner->GetActiveFiltersModel())
                    chips->Update();
    }
    for (const std::string& name : inNames)
        OnEntryToggled(true, name, inCommandHeld, inNotify);
}

void SmartFilledComponent::OnEntryToggled(bool inSelected, const std::string& inName, bool inCommandHeld, bool inNotify)
{
    if (inName.empty() || inName == GetAddEntryName())
        return;
    // The controller's rules decide (an exclusive click clears the others);
    // an element already in the state it reports changes nothing. A blind
    // toggle would deselect a name reported as selected that the controller
    // already holds (a command pick of several names including a chosen one).
    if (mController != nullptr && mController->IsSelected(inName) != inSelected)
        mController->ToggleSelectedName(inName, inCommandHeld, true);
    SimpleFilledComponent::OnEntryToggled(inSelected, inName, inCommandHeld, inNotify);
}

juce::uint32 SmartFilledComponent::GetElementBackgroundColour(std::size_t inIndex, bool inSelected) const
{
    // A view shows every entry of its controller; a list attached to it only
    // the entries the focus counts (with a type selected, that type's
    // subtypes), and the controller keeps the focused index among those.
    // Coloured at that index, a view lights a wrong entry, and the user is
    // led to a wrong pick: the filter's validate press takes the focused
    // subtype (the type's 57th, say), not the view's 57th entry that was lit,
    // so the presets shown are those of a subtype the user never saw lit.
    // The view colours the focused entry at its place among all entries.
    int focused = -1;
    if (mController != nullptr)
    {
        const auto& attached = mController->GetWidgets();
        const bool view =
            mIsView && (!mEntryList || std::find(attached.begin(), attached.end(), mEntryList.get()) == attached.end());
        focused = view ? mController->GetFocusedViewIndex() : mController->GetFocusedIndex();
    }
    if (focused >= 0 && static_cast<std::size_t>(focused) == inIndex)
        return mSettings.mItemHoverColour != kUnsetArgb ? mSettings.mItemHoverColour : 0x66FFFFFFu;
    return SimpleFilledComponent::GetElementBackgroundColour(inIndex, inSelected);
}

void SmartFilledComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (mSettings.mPreviewPanel)
    {
        // A preview list describes the entry instead of selecting it.
        if (mController != nullptr && inComponent != nullptr)
        {
            const std::vector<std::string> entries = GetEntries();
            const auto found = std::find(entries.begin(), entries.end(), inComponent->GetText());
            const int index = found != entries.end() ? static_cast<int>(found - entries.begin()) : -1;
            const int perRow = mSettings.mElemByRow;
            bool first = false;
            bool last = false;
            if (perRow > 0)
            {
                if (mSettings.mMaxRows == 0)
                {
                    first = index % perRow == 0;
                    last = (index + 1) % perRow == 0;
                }
                else
                {
                    first = index == GetFirstVisible();
                    last = index + 1 == perRow + GetFirstVisible();
                }
            }
            mController->ShowEntryDescription(inComponent, mSettings.mElementResize ? 100.0 : 10.0 * mRenderScale,
                                              first, last);
        }
        return;
    }
    if (mController != nullptr)
        mController->OnEntryClicked(mSettings.mCloseOnClick);
    SimpleFilledComponent::onSmartComponentClicked(inComponent, inEvent);
    if (mFocusAfterClick && mController != nullptr)
        if (IFilterOwner* owner = mController->GetOwner())
            owner->FocusResultList();
}

void SmartFilledComponent::ClearSelection(bool inRefilter)
{
    // Linked, the filter's selection goes (its lists are refilled from it),
    // and with inRefilter the results are filtered again.
    if (mController != nullptr)
        mController->ClearSelection(inRefilter);
    else
        SimpleFilledComponent::ClearSelection(inRefilter);
}

void SmartFilledComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    IFilterOwner* owner = ScopedFilterOwner::Find(ioShared);
    if (mController == nullptr && owner != nullptr)
        if (SmartFilledController* controller = FindFilterOfList(*owner, getName().toStdString()))
        {
            SetController(controller);
            // An attached list: the active filters read its selection.
            controller->AddWidget(&GetEntryList());
        }
    SimpleFilledComponent::InitAfterAllGUILoaded(ioShared);
    if (!mSettings.mDefaultSelected.empty())
    {
        // The results follow the default at once, not at the next filter change.
        if (mController != nullptr)
            mController->SetSelectedNames({mSettings.mDefaultSelected}, true);
        EmitSelectedNames();
    }
    LayoutChildren();
    SignalHolders::Emit(mSignals->mIsEmpty, GetShownCount() == 0 ? 1 : 0);
}

void RegisterSmartFilledWidgets()
{
    UIBuilder::RegisterWidgetCreator("simplefilledcomponent", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inTitle, bool& /*ioChildren*/) {
        return SimpleFilledComponent::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("smartfilledcomponent", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return SmartFilledComponent::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "editablesmartfilledcomponent",
        [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return EditableSmartFilledComponent::Create(ioBuilder, inNode, inTitle);
        });
    UIBuilder::RegisterWidgetCreator("activefilterscomponent", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                  const std::string& inTitle, bool& /*ioChildren*/) {
        return ActiveFiltersComponent::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "editablebutton", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                             bool& /*ioChildren*/) { return EditableButton::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
