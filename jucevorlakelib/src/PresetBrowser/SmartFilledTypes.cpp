// The types filter: subtype rows created lazily inside the type entries,
// placed under the titles, linked to the browser's subtypes filter.
#include "PresetBrowser/SmartFilledTypes.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "PresetBrowser/SmartFilledComponentLayout.h"
#include "PresetBrowser/SmartFilledController.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using FilterListLayout::Trunc;

namespace
{
// Put between the list's name and the type: a list "Types" with a type "Bass" names its row "Types
// subtypes filter Bass". Titles, rows and viewports are found again by these names alone, so
// building and searching must use the same constants.
constexpr const char* kTitle = " title ";
constexpr const char* kRow = " subtypes filter ";
constexpr const char* kViewport = " subtypes filter zoomable ";

// Copies the whole record first, so whatever is not reset here, such as the colours, the selection
// flags and max-rows, passes from the type list to its rows.
SmartFilledSettings SubtypeSettings(const SmartFilledSettings& inTypes)
{
    SmartFilledSettings settings = inTypes;
    settings.mElemByRow = 0;
    settings.mPadding = 6;
    settings.mItemHeight = 40;
    settings.mElementResize = false;
    settings.mTitleOutOfElement = false;
    settings.mBottomPadding = false;
    return settings;
}
} // namespace

// The row settings are derived once, here; each row that CreateRow builds later starts from this
// same record.
SmartFilledTypes::SmartFilledTypes(const std::string& inName, const SmartFilledSettings& inSettings)
    : SmartFilledComponent(inName, inSettings), mSubtypeSettings(SubtypeSettings(inSettings))
{
}

std::unique_ptr<SmartComponent> SmartFilledTypes::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    auto types = std::make_unique<SmartFilledTypes>(inName, SmartFilledSettings::Read(inNode, ioBuilder.GetShared()));
    // Tab and plain arrows are handled by this class in keyPressed, ahead of the base.
    types->SetKeyboardNavigation(false);
    types->SetFocusAfterClick(true);
    types->setDescription(kAccessibilityDescription);
    return types;
}

std::string SmartFilledTypes::ChildName(const char* inMiddle, const std::string& inType) const
{
    // The list's name comes first, so lists with different names give different child names for
    // the same type.
    return getName().toStdString() + inMiddle + inType;
}

// Null also covers an entry whose title still belongs to another type. Updating and placing both
// stop on null, so a row is never attached under the wrong title.
SmartComponent* SmartFilledTypes::FindTypeTitle(std::size_t inIndex, const std::string& inType) const
{
    const std::string name = ChildName(kTitle, inType);
    // A title drawn outside the entry is the list's; one inside is the entry's.
    if (SmartComponent* title = GetTitle(inIndex); title != nullptr && title->getName().toStdString() == name)
        return title;
    // The index is checked against the pool because GetElement is called only for entries that
    // exist.
    return inIndex < GetPoolSize() ? GetElement(inIndex).FindChild(name, false) : nullptr;
}

int SmartFilledTypes::TitleX(const EditableButton& inEntry, const SmartComponent& inTitle) const
{
    // A title drawn by the list is already in list coordinates. One inside the entry is relative
    // to it: an entry at 200 with a title at 12 gives 212.
    return inTitle.getParentComponent() == this ? inTitle.getX() : inEntry.getX() + inTitle.getX();
}

SmartFilledComponent* SmartFilledTypes::FindSubtypeRow(const std::string& inType) const
{
    const std::string name = ChildName(kRow, inType);
    // Goes through the shown entries only, and the first whose text is the type decides, even when
    // it has no row yet and the result is null. The search inside the entry is a deep one, since
    // the row sits within the viewport.
    for (std::size_t i = 0; i < GetShownCount(); ++i)
        if (GetElement(i).GetText() == inType)
            return dynamic_cast<SmartFilledComponent*>(GetElement(i).FindChild(name, true));
    return nullptr;
}

ZoomableComponent* SmartFilledTypes::FindSubtypeViewport(const std::string& inType) const
{
    const std::string name = ChildName(kViewport, inType);
    // The viewport is a direct named child of the entry, so no deep search is needed.
    for (std::size_t i = 0; i < GetShownCount(); ++i)
        if (GetElement(i).GetText() == inType)
            return dynamic_cast<ZoomableComponent*>(GetElement(i).FindChild(name, false));
    return nullptr;
}

// Builds the row, reuses or creates its viewport, and links the row to the subtypes filter. The
// entry owns the viewport and the viewport owns the row, while the viewport is drawn on this list.
// The returned reference is good only as long as that viewport lives.
SmartFilledComponent& SmartFilledTypes::CreateRow(EditableButton& ioEntry, const std::string& inType,
                                                  const SmartComponent& inTitle)
{
    const std::string rowName = ChildName(kRow, inType);
    auto owned = std::make_unique<SmartFilledComponent>(rowName, mSubtypeSettings);
    SmartFilledComponent& row = *owned;
    row.SetParentDrawable(GetParentDrawable());
    row.SetLookColour(kTextColour, kNormalLook, juce::Colour(ListTextColour()));
    // A copy, so the new height leaves the entry's own text alone. At a render scale of 2 the
    // row's font is 58 high.
    juce::Font font = ioEntry.GetTextDrawable().GetFont();
    font.setHeight(29.0f * GetRenderScale());
    row.SetFont(font, true);
    row.SetRoundedCorners(kAllSides);
    row.GetTextDrawable().SetJustification(juce::Justification::centred);
    // Provisional bounds; PlaceElementDecorations sets the real ones.
    row.setBounds(0, 0, 200, 100);
    row.SetLookColour(kBorderColour, kNormalLook, GetLookColour(kBorderColour, kNormalLook));
    if (GetBorderEnabled())
    {
        const float thickness = GetBorder().GetThickness();
        // A positive thickness is raised to at least 0.1, so 0.04 becomes 0.1 and 3 stays 3; zero
        // or less gives 0.
        row.GetBorder().SetThickness(thickness > 0.0f ? std::max(thickness, 0.1f) : 0.0f);
        row.SetBorderEnabled(true);
    }
    row.setDescription(kSubtypeAccessibilityDescription);
    row.SetFocusAfterClick(true);
    row.SetTabResult(false);

    const std::string viewportName = ChildName(kViewport, inType);
    auto* viewport = dynamic_cast<ZoomableComponent*>(ioEntry.FindChild(viewportName, false));
    if (viewport == nullptr)
    {
        auto zoomable = std::make_unique<ZoomableComponent>(viewportName, rowName, false, false, false, false);
        // Starts halfway down the entry: at y 100 with a height of 200, the viewport begins at
        // 200. These bounds hold until the entry is next placed.
        zoomable->setBounds(TitleX(ioEntry, inTitle), ioEntry.getY() + ioEntry.getHeight() / 2, ioEntry.getWidth() - 65,
                            Trunc(GetRenderScale() * static_cast<float>(GetSettings().mItemHeight)) -
                                2 * inTitle.getHeight());
        // Placed by this list (in its coordinates), never by the entry's layout.
        zoomable->SetScaleMode(kFixed);
        viewport = zoomable.get();
        // Ownership goes to the entry first. addAndMakeVisible then makes this list the JUCE
        // parent, and as a component has one parent at a time, the bounds count in list
        // coordinates from there on.
        ioEntry.AddSmartChild(zoomable.release());
        addAndMakeVisible(*viewport);
        viewport->InheritRenderContext();
    }
    row.PrepareLateList(viewport);
    row.SetScaleMode(kFixed);
    // Unlike addAndMakeVisible, this leaves the row's visibility alone; OnElementUpdated sets it
    // after the return.
    viewport->addChildComponent(row);
    viewport->AddSmartChild(owned.release());
    viewport->setVisible(true);
    viewport->UpdateAfterChildrenLoading();
    row.InheritRenderContext();

    // The link is optional: with no controller, owner or subtypes filter, the row is still built
    // and shown, only unattached.
    if (SmartFilledController* types = GetController())
        if (IFilterOwner* owner = types->GetOwner())
            if (auto* subtypes =
                    dynamic_cast<FilterSubtypesController*>(owner->GetFilterController(SearchFilters::FilterSubtypes)))
            {
                row.AttachController(subtypes);
                // A row registered earlier for this type leaves its parent.
                subtypes->AddTypeWidget(inType, &row.GetEntryList());
            }
    return row;
}

// Rows are made here on demand, the first time an entry is updated with a type whose title is
// found. Later updates for the same type find the row by name and change only what is visible.
void SmartFilledTypes::OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool /*inSelected*/,
                                        bool inMatching)
{
    const std::optional<std::size_t> index = IndexOf(&ioElement);
    if (!index)
        return;
    // The title is needed before anything else, since a new viewport takes its position and height
    // from it.
    SmartComponent* title = FindTypeTitle(*index, inName);
    if (title == nullptr)
        return;
    ReleaseStaleViewports(ioElement, inName);
    SmartFilledComponent* row = dynamic_cast<SmartFilledComponent*>(ioElement.FindChild(ChildName(kRow, inName), true));
    if (row == nullptr)
        row = &CreateRow(ioElement, inName, *title);
    // When the type does not match, this hides the viewport as well, not just the row inside it.
    ShowViewports(ioElement, &inName, inMatching);
    row->setVisible(inMatching);
}

void SmartFilledTypes::ReleaseStaleViewports(EditableButton& ioEntry, const std::string& inName)
{
    const std::string own = ChildName(kViewport, inName);
    // Names are gathered first and released afterwards, because a release changes the child list
    // the loop above is indexing.
    std::vector<std::string> stale;
    for (int i = 0; i < ioEntry.GetNumNamedChildren(); ++i)
        if (SmartComponent* child = ioEntry.GetNamedChildAt(i); dynamic_cast<ZoomableComponent*>(child) != nullptr)
            if (const std::string name = child->getName().toStdString(); name != own)
                stale.push_back(name);
    for (const std::string& name : stale)
    {
        // Takes ownership back from the entry; from here the viewport lives until FreeLater lets
        // it go.
        std::unique_ptr<SmartComponent> viewport(ioEntry.ReleaseSmartChild(name));
        if (viewport == nullptr)
            continue;
        // The row of the type the entry showed before leaves its controller
        // at once, so that the subtypes filter keeps no row of a type it
        // lost; the viewport, which owns the row, goes with it.
        if (viewport->GetNumNamedChildren() > 0)
            if (auto* row = dynamic_cast<SmartFilledComponent*>(viewport->GetNamedChildAt(0)))
                row->AttachController(nullptr);
        viewport->setVisible(false);
        // The entry has given up the viewport, but this list is still its JUCE parent and has to
        // drop it separately.
        removeChildComponent(viewport.get());
        FreeLater(std::move(viewport));
    }
}

void SmartFilledTypes::FreeLater(std::unique_ptr<SmartComponent> inComponent)
{
    // Freed once the event that refilled the list is over: that event may be a
    // click on the very row that goes.
    auto held = std::make_shared<std::unique_ptr<SmartComponent>>(std::move(inComponent));
    // callAsync stores a copyable function, which a lambda holding a unique_ptr is not; the
    // shared_ptr around it makes the capture copyable.
    juce::MessageManager::callAsync([held] { held->reset(); });
}

void SmartFilledTypes::ShowViewports(EditableButton& ioEntry, const std::string* inShown, bool inVisible)
{
    const std::string own = inShown != nullptr ? ChildName(kViewport, *inShown) : std::string();
    // Walks the children of the entry, which owns the viewports, although they are drawn on the
    // list.
    for (int i = 0; i < ioEntry.GetNumNamedChildren(); ++i)
        if (auto* viewport = dynamic_cast<ZoomableComponent*>(ioEntry.GetNamedChildAt(i)))
        {
            const bool visible = inVisible && viewport->getName().toStdString() == own;
            if (viewport->isVisible() != visible)
                viewport->setVisible(visible);
        }
}

void SmartFilledTypes::OnElementShown(std::size_t inIndex, bool inVisible)
{
    // Only hiding is handled. Showing is left to OnElementUpdated, which knows whether the type
    // matches.
    if (!inVisible && inIndex < GetPoolSize())
        ShowViewports(GetElement(inIndex), nullptr, false);
}

void SmartFilledTypes::PlaceElementDecorations(std::size_t inIndex)
{
    // The base goes first; the title's position and height are read after it.
    SmartFilledComponent::PlaceElementDecorations(inIndex);
    EditableButton& entry = GetElement(inIndex);
    const std::string type = entry.GetText();
    SmartComponent* title = FindTypeTitle(inIndex, type);
    auto* viewport = dynamic_cast<ZoomableComponent*>(entry.FindChild(ChildName(kViewport, type), false));
    if (title == nullptr || viewport == nullptr)
        return;
    const int x = TitleX(entry, *title);
    const int y = entry.getY() + entry.getHeight() / 2;
    auto* row = dynamic_cast<SmartFilledComponent*>(viewport->FindChild(ChildName(kRow, type), false));
    if (row == nullptr)
    {
        // A viewport without its row gets rough bounds: an entry of 200 by 50 gives 120 by 200.
        viewport->setBounds(x, y, entry.getWidth() - 80, 4 * entry.getHeight());
        return;
    }
    // At a render scale of 1.5, with an item height of 200 and a title 30 high, this gives 1125 by
    // 240.
    viewport->setBounds(x, y, Trunc(static_cast<float>(mSubtypeRowWidth) * mRenderScale),
                        Trunc(GetRenderScale() * static_cast<float>(GetSettings().mItemHeight) -
                              2.0f * static_cast<float>(title->getHeight())));
    // Leaves 15 pixels free on the right; a viewport narrower than that gives a width of 0, not a
    // negative one.
    row->setBounds(0, 0, std::max(0, viewport->getWidth() - 15), viewport->getHeight());
    row->LayoutChildren();
    const float drawableScale = StyleScale(row->GetParentDrawable());
    // Both sizes grow with the render scale and shrink with the drawable's: at 1.5 and 0.5 the
    // border is 6 and the corners 30. This replaces the thickness set in CreateRow.
    row->GetBorder().SetThickness(2.0f * GetRenderScale() / drawableScale);
    row->SetRoundedCornersSize(10.0f * GetRenderScale() / drawableScale);
    // Runs last, once the row has its new bounds.
    viewport->UpdateLayout();
}

void SmartFilledTypes::HighlightTitle(std::size_t inIndex, bool inOn)
{
    if (inIndex >= GetPoolSize())
        return;
    EditableButton& entry = GetElement(inIndex);
    SmartComponent* title = FindTypeTitle(inIndex, entry.GetText());
    if (title == nullptr)
        return;
    // The title gets both a forced hover state and a synthetic mouse event, so it goes through the
    // same enter and exit handling as under a real pointer.
    title->SetForcedHover(inOn);
    title->repaint();
    if (inOn)
        title->mouseEnter(MakeSyntheticMouseEvent(*title));
    else
        title->mouseExit(MakeSyntheticMouseEvent(*title));
    // Done for on and off alike, so entering or leaving a type drops any highlight within its row.
    if (SmartFilledComponent* row = FindSubtypeRow(entry.GetText()))
        row->ClearHighlight();
}

void SmartFilledTypes::HighlightElement(std::size_t inIndex)
{
    // Read before the base call, which moves the highlight; afterwards the old index would be lost
    // and its title would stay lit.
    const std::optional<std::size_t> previous = GetHighlighted();
    SmartFilledComponent::HighlightElement(inIndex);
    HighlightTitle(inIndex, true);
    // Highlighting the same entry again must not switch off the title just lit.
    if (previous && *previous != inIndex)
        HighlightTitle(*previous, false);
}

void SmartFilledTypes::OnFocusGained(SmartComponent* inComponent)
{
    SmartFilledComponent::OnFocusGained(inComponent);
    // Focus on something that is not an entry, such as a subtype, leaves the current type as it
    // was, so the arrows keep acting on the same row.
    if (const std::optional<std::size_t> index = IndexOf(inComponent))
        mCurrentType = *index;
}

bool SmartFilledTypes::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    const juce::ModifierKeys mods = inKey.getModifiers();
    const std::size_t shown = GetShownCount();
    if (code == juce::KeyPress::tabKey)
    {
        // Tab walks the types; the subtypes are the arrows'. The element that
        // takes a Tab moves the focus on itself (its accessibility layer): the
        // type it reached becomes the current one, and a Tab from anywhere
        // else (a subtype row) brings the focus back to the current type.
        const bool back = mods.isShiftDown();
        // There is no wrap at either end: with 3 types shown and index 2 current, Tab looks for no
        // candidate. Adding 1 on the left, where shown - 1 would wrap round, keeps an empty list
        // correct.
        if (back ? mCurrentType > 0 : mCurrentType + 1 < shown)
        {
            const std::size_t candidate = back ? mCurrentType - 1 : mCurrentType + 1;
            // The neighbour becomes current only if it already has the focus. With type 1 current
            // and the focus on entry 2, Tab makes 2 current; with the focus in a subtype row, 1
            // stays.
            if (EditableButton* next = GetEntryComponent(candidate); next != nullptr && next->hasKeyboardFocus(false))
                mCurrentType = candidate;
        }
        if (EditableButton* entry = GetEntryComponent(mCurrentType))
        {
            // Must come before the grab: JUCE gives the focus only to a component that wants it.
            entry->setWantsKeyboardFocus(true);
            // JUCE expects a component to be on screen when it grabs the focus.
            if (entry->isShowing())
                entry->grabKeyboardFocus();
        }
        // Tab is used up even at either end or with no entry.
        return true;
    }
    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey ||
                       code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    // With Shift, Ctrl or Alt held, an arrow goes to the base class.
    if (arrow && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
    {
        // This list's own row of the type: the subtypes filter keeps only the
        // row of the list made last, which may be another page's.
        if (EditableButton* entry = GetEntryComponent(mCurrentType))
            if (SmartFilledComponent* row = FindSubtypeRow(entry->GetText()))
                row->FocusEdgeElement(code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey);
        // Used up even when the type has no row, so a plain arrow never reaches the base's own
        // handling.
        return true;
    }
    return SmartFilledComponent::keyPressed(inKey);
}

} // namespace Vorlake::JuceVorlakeLib
