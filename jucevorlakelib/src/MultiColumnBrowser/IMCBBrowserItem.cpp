/*
 * Turns an item template into the rows of a browser column and passes what the mouse does on a row
 * to the browser. A template reads its look from its GUI node and finds its icon templates among
 * its children; SetupFromTemplate then gives a row its place, name and look. CreateIcons relies on
 * that name and scale, and ApplyState shows or hides the icons it made. The button's toggle state
 * tells how a row is lit and mSelected whether it is selected, so the two can differ. A click
 * reaches the browser as a column and an index, because handling it may rebuild the row.
 */
#include "MultiColumnBrowser/IMCBBrowserItem.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "MultiColumnBrowser/IMCBBrowser.h"
#include "MultiColumnBrowser/MCBBrowserListContainer.h"
#include "Preset/IPresetManager.h"
#include "graphics/DrawableReading.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// One value stands for "no colour given", so a colour that happens to equal kUnsetArgb counts as
// not given.
bool IsSetColour(std::uint32_t inColour)
{
    return inColour != kUnsetArgb;
}

// An icon template's reference rectangle (its declared bounds) at the scale:
// x and y truncated, width and height rounded down.
juce::Rectangle<int> ScaledReference(const SmartComponent& inTemplate, double inScale)
{
    // The current bounds serve only when the declared ones are empty. Truncation goes towards
    // zero: at scale 1.5 an x of -3 becomes -4.5 and then -4, while a width of 15 becomes 22.5 and
    // then 22.
    const auto r = (inTemplate.mXmlBounds.isEmpty() ? inTemplate.getBounds() : inTemplate.mXmlBounds).toDouble();
    return {static_cast<int>(r.getX() * inScale), static_cast<int>(r.getY() * inScale),
            static_cast<int>(std::floor(r.getWidth() * inScale)),
            static_cast<int>(std::floor(r.getHeight() * inScale))};
}

std::uint32_t ColourValue(const SmartComponent& inComponent, std::string_view inName)
{
    return static_cast<juce::Colour>(inComponent.GetAttributeValue(inName)).getARGB();
}

// The template's text colour when on: its own, else its plain text colour.
std::uint32_t ActiveTextColour(const SmartComponent& inTemplate)
{
    const std::uint32_t active = ColourValue(inTemplate, "text-color-active");
    return IsSetColour(active)
               ? active
               : inTemplate.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB();
}

void SetColourValue(SmartComponent& ioComponent, std::string_view inName, std::uint32_t inColour)
{
    ioComponent.SetAttributeValue(inName, AttributeValue(juce::Colour(inColour)));
}
} // namespace

// The name is kept as a std::string too: the icon templates are looked up, and a row's icons
// named, by adding a suffix to it.
IMCBBrowserItem::IMCBBrowserItem(const std::string& inName, SShared* inShared)
    : Button(inName, true), ISmartComponentListener(inName + "_Listener"), mNameCopy(inName), mShared(inShared)
{
    // A click goes to the browser through OnItemClicked only (templates and
    // their clones alike), never to the item's own observers as well.
    SetClickNotification(false);
}

IMCBBrowserItem::~IMCBBrowserItem()
{
    // The icon holds this item as its listener, so the link is cut while the item is still whole.
    if (mDeleteIcon != nullptr)
        mDeleteIcon->RemoveListener(this);
}

// Both flags are needed: the mode being on counts for nothing when it is not available.
bool IMCBBrowserItem::SoundDesignerMarkerAllowsDelete()
{
    const ModeMarkers markers = LoadModeMarkerFiles();
    return markers.mSoundDesignAvailable && markers.mSoundDesignMode;
}

// Asked twice, when the icon is made and again at each hover. If the answer was no in CreateIcons
// there is no icon, and a later yes shows nothing until CreateIcons runs again.
bool IMCBBrowserItem::MayShowDeleteIcon() const
{
    return !mReadOnly || SoundDesignerMarkerAllowsDelete();
}

// Must run after any change to the three colours. One set colour is enough, and ApplyState tests
// the flag of the template, not that of the row.
void IMCBBrowserItem::UpdatePreSelectedFlag()
{
    mHasPreSelectedColours = IsSetColour(mPreSelectedTextColour) || IsSetColour(mPreSelectedBackgroundColour) ||
                             IsSetColour(mPreSelectedBorderColour);
}

// Keeps the toggle state and mSelected in step. Code that calls Button::SetToggleState directly
// lights the row without marking it as selected. The notify argument has no effect.
void IMCBBrowserItem::SetSelected(bool inSelected, bool /*inNotify*/)
{
    Button::SetToggleState(inSelected);
    mSelected = inSelected;
}

// Without shared data nothing is read and the members keep their values. An empty "list-names" is
// only logged, and reading goes on.
void IMCBBrowserItem::ReadItemAttributes(const XmlNode& inNode)
{
    if (mShared == nullptr)
        return;
    SShared& shared = *mShared;
    const XmlNode* style = shared.GetStyleNode(inNode);
    mListNames = shared.GetStringListAttribute("list-names", &inNode, style, ";");
    if (mListNames.empty())
        CLog::Write("GUI", kLogDebug, "Mandatory attribute ", "list-names",
                    " not found or is empty for component : ", mNameCopy);
    mToggleAttributes = Button::GetToggleAttribute(inNode, shared);
    SetToggleAttributes(mToggleAttributes);
    // A missing colour leaves the target as it was, so the unset value survives and later means
    // "keep the ordinary colour".
    const auto colour = [&](const char* inName, std::uint32_t& ioTarget) {
        if (const std::optional<juce::Colour> value = DrawableReading::ReadColour(inName, "", &inNode, style, shared))
            ioTarget = value->getARGB();
    };
    colour("text-color-pre-selected", mPreSelectedTextColour);
    colour("bg-color-pre-selected", mPreSelectedBackgroundColour);
    colour("border-color-pre-selected", mPreSelectedBorderColour);
    UpdatePreSelectedFlag();
    // Constants are expanded before the comparison, so the flag may come from a named constant.
    // Only the exact texts "1" and "true" switch it on; "TRUE" or "yes" leave it off.
    const auto expandedFlag = [&](const char* inName) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        if (attribute == nullptr)
            return false;
        const std::string text = shared.ExpandConstants(std::string(XmlValue(attribute)));
        return text == "1" || text == "true";
    };
    if (XmlName(&inNode) == "icon-button" || expandedFlag("is-icon"))
    {
        mIconAttributes = Button::GetIconAttribute(inNode, shared);
        mHasIcon = true;
        SetIconAttributes(mIconAttributes);
    }
    if (expandedFlag("switch"))
        SetSwitch(Button::GetSwitchAttribute(inNode, shared));
}

// The lookup goes by name: an item named "Row" looks for "Row_SubMenuIcon" and "Row_DeleteIcon". A
// template already known is kept.
void IMCBBrowserItem::UpdateAfterChildrenLoading()
{
    if (mSubMenuIconTemplate == nullptr)
        mSubMenuIconTemplate = FindChild(mNameCopy + "_SubMenuIcon", false);
    if (mDeleteIconTemplate == nullptr)
        mDeleteIconTemplate = FindChild(mNameCopy + "_DeleteIcon", false);
    Button::UpdateAfterChildrenLoading();
}

// Copies the look and borrows the icon templates. The two icon template pointers still point to
// the components the template uses, so those must outlive each row that makes or places icons from
// them.
void IMCBBrowserItem::CopyFrom(const IMCBBrowserItem& inTemplate)
{
    // A row that already has a render context keeps it; its scale then decides the size of its
    // icons.
    if (GetRenderContext() == nullptr)
        SetRenderContext(inTemplate.GetRenderContext());
    CopyAttributesFrom(inTemplate);
    // Both text colours before the toggle attributes apply them, so that a
    // row shows its text in the template's colour (not in the unset one).
    SetStateTextColours(inTemplate.GetLookColour(kTextColour, kNormalLook).getARGB(), ActiveTextColour(inTemplate));
    mToggleAttributes = inTemplate.mToggleAttributes;
    SetToggleAttributes(mToggleAttributes);
    mPreSelectedTextColour = inTemplate.mPreSelectedTextColour;
    mPreSelectedBackgroundColour = inTemplate.mPreSelectedBackgroundColour;
    mPreSelectedBorderColour = inTemplate.mPreSelectedBorderColour;
    UpdatePreSelectedFlag();
    mListNames = inTemplate.mListNames;
    SetOverrideColour(ColourValue(inTemplate, "bg-active-color"));
    if (inTemplate.mHasIcon)
    {
        mHasIcon = true;
        mIconAttributes = inTemplate.mIconAttributes;
        SetIconAttributes(mIconAttributes);
        UpdateIcon();
    }
    // Calls the base version on purpose: the item's own override would search this row's children
    // for icon templates, whereas a row takes them from its template just below.
    Button::UpdateAfterChildrenLoading();
    mSubMenuIconTemplate = inTemplate.mSubMenuIconTemplate;
    mDeleteIconTemplate = inTemplate.mDeleteIconTemplate;
}

// The template's bounds are unscaled, so left, width and height are multiplied here. The
// template's scale stands in while the row has no render context, as can happen in
// SetupFromTemplate, where CopyFrom supplies the context only later.
void IMCBBrowserItem::PlaceFromTemplate(const IMCBBrowserItem& inTemplate, std::int64_t inIndex, std::uint64_t inGaps)
{
    const double s = GetRenderContext() != nullptr ? GetRenderScale() : inTemplate.GetRenderScale();
    const juce::Rectangle<int> b = inTemplate.getBounds();
    const double w = std::floor(b.getWidth() * s);
    const double h = std::floor(b.getHeight() * s);
    // Without a column, or with zero items per row, the layout is one item per row.
    const std::uint32_t perRow = mColumn != nullptr ? std::max<std::uint32_t>(1, mColumn->GetItemsPerRow()) : 1;
    const juce::Point<double> origin = CellOrigin(b.getX() * s, w, h, inIndex, perRow, inGaps);
    setBounds(static_cast<int>(origin.x), static_cast<int>(origin.y), static_cast<int>(w), static_cast<int>(h));
    // Icons that already exist follow the new scale. On a first setup there are none yet, and
    // MakeIcon sizes them itself.
    for (SmartComponent* icon : {mSubMenuIcon, mDeleteIcon})
    {
        const SmartComponent* source = icon == mSubMenuIcon ? mSubMenuIconTemplate : mDeleteIconTemplate;
        if (icon == nullptr || source == nullptr)
            continue;
        icon->setBounds(ScaledReference(*source, s));
    }
}

juce::Point<double> IMCBBrowserItem::CellOrigin(double inLeft, double inWidth, double inHeight, std::int64_t inIndex,
                                                std::uint32_t inPerRow, std::uint64_t inGaps)
{
    // Two gaps travel in one number, the horizontal one in the low 32 bits and the vertical one in
    // the high 32: 0x0000000400000006 means 6 across and 4 down.
    const auto horizontalGap = static_cast<double>(inGaps & 0xFFFFFFFFu);
    const auto verticalGap = static_cast<double>(inGaps >> 32);
    // The no-index value counts as it is: a template set up without an index
    // lies one row (and gap) above the first item.
    const auto i = static_cast<double>(inIndex);
    // With one item per row, height 20 and a vertical gap of 4, index 3 lies at 60 + 12 = 72.
    double x = inLeft;
    double y = inHeight * i + i * verticalGap;
    if (inPerRow > 1)
    {
        // The remainder is the cell's position within its row: with 3 per row, index 4 is in
        // column 1, so a left of 5, a width of 100 and a gap of 10 give x = 5 + 110 = 115.
        const double column = std::fmod(i, static_cast<double>(inPerRow));
        x += (horizontalGap + inWidth) * column;
        y = (y - column * inHeight) / inPerRow;
    }
    return {x, y};
}

void IMCBBrowserItem::SetupFromTemplate(const IMCBBrowserItem& inTemplate, std::int64_t inIndex, std::uint64_t inGaps)
{
    PlaceFromTemplate(inTemplate, inIndex, inGaps);
    // Remembered before CopyFrom and put back after it.
    const juce::Rectangle<int> bounds = getBounds();
    // Row 2 of a template named "Row" becomes "Row_2"; without an index the template's name is
    // used as it is. The name must be set before CreateIcons, which builds the icon names from it.
    const std::string name = inIndex == kNoIndex ? inTemplate.getName().toStdString()
                                                 : inTemplate.getName().toStdString() + "_" + std::to_string(inIndex);
    setName(juce::String::fromUTF8(name.c_str()));
    mNameCopy = name;
    CopyFrom(inTemplate);
    // The template's looks, not its place: copying its attributes moved the item.
    setBounds(bounds);
}

// Makes a hidden copy of an icon template at this item's scale. The release hands the icon over to
// AddSmartChild, so the returned pointer is only for reference and must not be deleted by the
// caller.
SmartComponent* IMCBBrowserItem::MakeIcon(const SmartComponent& inTemplate, const std::string& inSuffix)
{
    auto icon = std::make_unique<SmartComponent>(juce::String::fromUTF8((mNameCopy + inSuffix).c_str()));
    icon->setBounds(ScaledReference(inTemplate, GetRenderScale()));
    icon->SetRenderContext(GetRenderContext());
    icon->CopyAttributesFrom(inTemplate);
    SmartComponent* raw = icon.get();
    addChildComponent(raw);
    AddSmartChild(icon.release());
    raw->setVisible(false);
    return raw;
}

// Safe to repeat: an icon that exists is not made again. Leaves get no sub-menu icon, having no
// further column to open. With a null template the item uses the icon templates it holds itself.
void IMCBBrowserItem::CreateIcons(const IMCBBrowserItem* inTemplate, bool inIsLeaf, bool inDeletable)
{
    const IMCBBrowserItem& source = inTemplate != nullptr ? *inTemplate : *this;
    if (source.mSubMenuIconTemplate != nullptr && !inIsLeaf && mSubMenuIcon == nullptr)
        mSubMenuIcon = MakeIcon(*source.mSubMenuIconTemplate, "_SubMenuIcon");
    if (source.mDeleteIconTemplate != nullptr && inDeletable && mDeleteIcon == nullptr && MayShowDeleteIcon())
    {
        mDeleteIcon = MakeIcon(*source.mDeleteIconTemplate, "_DeleteIcon");
        mDeleteIcon->AddListener(this);
    }
}

// The sub-menu icon is hidden first, and only the pre-selected states bring it back. Pre-selection
// shows only if the template has a pre-selected colour; otherwise the row keeps the toggle state
// it had.
void IMCBBrowserItem::ApplyState(const IMCBBrowserItem* inTemplate, int inState)
{
    if (mSubMenuIcon != nullptr)
        mSubMenuIcon->setVisible(false);
    switch (inState)
    {
        case kPlain:
            SetSelected(false, false);
            mShowsInactiveIcon = false;
            break;
        case kPreSelected:
        {
            if (inTemplate == nullptr || !inTemplate->mHasPreSelectedColours)
                break;
            // Lights the row without touching mSelected, which the icon test further down still
            // needs to tell a selected row from one that is only pre-selected.
            Button::SetToggleState(true);
            // Each colour is replaced only if the template sets it: with just a text colour given,
            // the row keeps its active background and border.
            if (IsSetColour(inTemplate->mPreSelectedTextColour))
                SetColourValue(*this, "text-color-active", inTemplate->mPreSelectedTextColour);
            if (IsSetColour(inTemplate->mPreSelectedBackgroundColour))
                SetColourValue(*this, "bg-active-color", inTemplate->mPreSelectedBackgroundColour);
            if (IsSetColour(inTemplate->mPreSelectedBorderColour))
                SetColourValue(*this, "border-active-color", inTemplate->mPreSelectedBorderColour);
            if (mSubMenuIcon != nullptr)
                mSubMenuIcon->setVisible(true);
            // Going on swapped the active glyphs in: a row only pre-selected
            // shows its own plain icon (none when it has no glyphs of its own).
            if (!mSelected)
            {
                ShowIconText(GetOffIconText());
                mShowsInactiveIcon = true;
            }
            break;
        }
        case kSelected:
        case kSelectedAndPreSelected:
            if (inTemplate != nullptr)
            {
                SetColourValue(*this, "text-color-active", ActiveTextColour(*inTemplate));
                // The template's colours come back, unset ones included: a
                // pre-selected colour must not stay on the selected row.
                for (const char* name : {"bg-active-color", "border-active-color"})
                    if (const std::uint32_t colour = ColourValue(*inTemplate, name); colour != ColourValue(*this, name))
                        SetColourValue(*this, name, colour);
            }
            if (mSubMenuIcon != nullptr)
                mSubMenuIcon->setVisible(inState == kSelectedAndPreSelected);
            SetSelected(true, false);
            // A row selected while it was pre-selected was already on: the
            // active glyphs the pre-selection put away come back.
            if (mShowsInactiveIcon && !GetActiveIconText().empty())
                ShowIconText(GetActiveIconText());
            mShowsInactiveIcon = false;
            break;
        default:
            break;
    }
    repaint();
}

// Stored in the toggle attributes as well as applied, because CopyFrom hands those attributes to
// rows copied from this item.
void IMCBBrowserItem::SetActiveBackgroundColour(std::uint32_t inColour)
{
    mToggleAttributes.mBgActiveColor = inColour;
    SetOverrideColour(inColour);
    repaint();
}

// -- Mouse ------------------------------------------------------------------------------

void IMCBBrowserItem::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (mDeleteIcon != nullptr && MayShowDeleteIcon())
        mDeleteIcon->setVisible(true);
    // The pointer enters the row, not the column beneath it, so the column is told here, with the
    // position converted to its own coordinates.
    if (mColumn != nullptr)
        mColumn->mouseEnter(inEvent.getEventRelativeTo(mColumn));
    Button::mouseEnter(inEvent);
}

void IMCBBrowserItem::mouseExit(const juce::MouseEvent& inEvent)
{
    // Moving onto the delete icon also leaves the row in JUCE's eyes. Hiding the icon then would
    // take it away from under the pointer, so the row stays as it is until OnMouseExit reports
    // that the icon was left.
    if (mDeleteIcon != nullptr && mDeleteIcon->getBounds().contains(inEvent.getPosition()))
        return;
    if (mDeleteIcon != nullptr)
        mDeleteIcon->setVisible(false);
    Button::mouseExit(inEvent);
}

void IMCBBrowserItem::mouseDown(const juce::MouseEvent& inEvent)
{
    // The second press of a double click is left out. Such a gesture thus gives one OnItemClicked,
    // from the first release, and then one ValidateSelection from mouseDoubleClick.
    if (inEvent.getNumberOfClicks() < 2)
        Button::mouseDown(inEvent);
}

void IMCBBrowserItem::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (inEvent.getNumberOfClicks() >= 2)
        return;
    // Lights the row at once, leaving mSelected alone: whether the row becomes selected is for the
    // browser to settle.
    Button::SetToggleState(true);
    // The browser may rebuild the row this item belongs to: nothing of the
    // item is touched after the call.
    if (mColumn == nullptr || mColumn->GetBrowser() == nullptr)
        return;
    // The lambda captures these local copies and not the item, so it stays valid if the row goes
    // during the call.
    IMCBBrowser* browser = mColumn->GetBrowser();
    const std::uint64_t column = mColumn->GetColumnIndex();
    const std::int64_t index = mIndex;
    browser->Guarded("OnItemClicked", [browser, column, index] { browser->OnItemClicked(column, index); });
}

void IMCBBrowserItem::mouseDoubleClick(const juce::MouseEvent& /*inEvent*/)
{
    if (mColumn == nullptr || mColumn->GetBrowser() == nullptr)
        return;
    IMCBBrowser* browser = mColumn->GetBrowser();
    browser->Guarded("ValidateSelection", [browser] { browser->ValidateSelection(true); });
}

void IMCBBrowserItem::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // Only a true click on the delete icon counts; a press that was dragged before its release is
    // ignored.
    if (inComponent == nullptr || inComponent != mDeleteIcon || inEvent.mouseWasDraggedSinceMouseDown())
        return;
    if (mColumn == nullptr || mColumn->GetBrowser() == nullptr)
        return;
    IMCBBrowser* browser = mColumn->GetBrowser();
    // The node is looked up at the time of the click from column and index, since the row holds no
    // pointer into the tree.
    browser->ConfirmRemoveItem(browser->FindNode(mColumn->GetColumnIndex(), mIndex));
}

void IMCBBrowserItem::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent != mDeleteIcon)
        return;
    mDeleteIconHovered = true;
    // The pointer is on the icon but the row should still look hovered, so the hover is forced
    // until the icon is left.
    mForcedHover = true;
    if (GetRepaintOnMouseActivity())
        repaint();
}

void IMCBBrowserItem::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != mDeleteIcon)
        return;
    mDeleteIconHovered = false;
    mForcedHover = false;
    if (GetRepaintOnMouseActivity())
        repaint();
    // Completes the exit that mouseExit held back. The position is converted to the row's
    // coordinates because mouseExit compares it with the icon's bounds there.
    mouseExit(inEvent.getEventRelativeTo(this));
}

const AttributesTable& IMCBBrowserItem::GetAttributes() const
{
    // Built once, by the first item that asks, and shared by all later ones. The accessors
    // therefore capture only a member pointer and take the item from the holder they are given; a
    // holder of another type makes the cast throw std::bad_cast.
    static const AttributesTable table = [this] {
        AttributesTable t = SliderReading::CopyTable(Button::GetAttributes(), "mcbbrowseritem");
        const auto row = [&t](const char* inName, std::uint32_t IMCBBrowserItem::*inMember) {
            AttributeAccessor& accessor = t.AddAttribute(inName);
            accessor.mKind = AttributeKind::Colour;
            accessor.mDefault = AttributeValue(juce::Colour(kUnsetArgb));
            accessor.mGetter = [inMember](const AttributesHolder& inHolder) {
                return AttributeValue(juce::Colour(dynamic_cast<const IMCBBrowserItem&>(inHolder).*inMember));
            };
            accessor.mSetter = [inMember](AttributesHolder& ioHolder, const AttributeValue& inValue) {
                auto& item = dynamic_cast<IMCBBrowserItem&>(ioHolder);
                item.*inMember = static_cast<juce::Colour>(inValue).getARGB();
                // A colour written through the table must refresh the flag too, or ApplyState
                // would go on ignoring a first pre-selected colour.
                item.UpdatePreSelectedFlag();
            };
            accessor.mFlags = AttributeAccessor::kWritable;
        };
        row("text-color-pre-selected", &IMCBBrowserItem::mPreSelectedTextColour);
        row("bg-color-pre-selected", &IMCBBrowserItem::mPreSelectedBackgroundColour);
        row("border-color-pre-selected", &IMCBBrowserItem::mPreSelectedBorderColour);
        return t;
    }();
    return table;
}

} // namespace Vorlake::JuceVorlakeLib
