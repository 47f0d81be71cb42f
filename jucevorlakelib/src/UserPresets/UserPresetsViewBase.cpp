/*
 * Manages a vertical list of owned button rows for views that derive from it. The attributes are
 * read into fields first, and AddItem copies them into each row as it arrives, so a field changed
 * later does not reach rows already added. A row's position in mItems is its identity for the
 * focus set, the focused index and the active state, which is why ClearItems resets them together.
 * Clearing may happen inside a row's own click, so one row can be set aside in mRetainedRow and
 * outlive the list it came from.
 */
#include "UserPresets/UserPresetsViewBase.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "widgets/Button.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// Both tests must pass: the source component implements the interface and the description is one
// of the two known ones. The component is held weakly by the drag, so one deleted meanwhile reads
// as null and the drag is refused.
IPresetDragSource* FindPresetDragSource(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    auto* source = dynamic_cast<IPresetDragSource*>(inDetails.sourceComponent.get());
    const std::string description = inDetails.description.toString().toStdString();
    if (source == nullptr || (description != kRowPresetDrag && description != kPlaylistPresetsDrag))
        return nullptr;
    return source;
}

UserPresetsViewBase::UserPresetsViewBase(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mDraggingLine(inName + "_DraggingLine")
{
    addChildComponent(mDraggingLine);
    // The line lies above the rows, so it must let the mouse through to them.
    mDraggingLine.setInterceptsMouseClicks(false, false);
    RegisterSignal<void(int)>("IsEmpty", &mIsEmpty);
}

UserPresetsViewBase::~UserPresetsViewBase()
{
    // The rows are members and are destroyed only after this body, so the view takes itself off
    // their listener lists first.
    for (const auto& row : mItems)
        row->RemoveListener(this);
    if (mRetainedRow != nullptr)
        mRetainedRow->RemoveListener(this);
}

void UserPresetsViewBase::ReadViewAttributes(UserPresetsViewBase& ioView, const XmlNode& inNode, SShared& ioShared)
{
    const Envelopes::AttributeReader reader(inNode, ioShared);
    ioView.mMinimumHeightComponentName = reader.Text("minimum-height-component", {});
    // An absent attribute leaves the field alone; a present one is read with the field's current
    // value as the fallback.
    const auto colour = [&reader](const char* inName, std::uint32_t& ioField) {
        if (reader.Has(inName))
            ioField = reader.Colour(inName, juce::Colour(ioField)).getARGB();
    };
    colour("item-hover-color", ioView.mItemHoverColour);
    colour("item-active-color", ioView.mItemActiveColour);
    colour("text-color-hover", ioView.mTextColourHover);
    colour("text-color-active", ioView.mTextColourActive);
    colour("text-color-grey", ioView.mTextColourGrey);
    colour("separator-color", ioView.mSeparatorColour);
    // The height is read as a float and cut to whole units: 40.7 becomes 40.
    if (reader.Has("item-h"))
        ioView.mItemHeight = static_cast<int>(reader.Float("item-h", static_cast<float>(kDefaultItemHeight)));
    if (reader.Has("dragging-line-color"))
        ioView.mDraggingLine.GetLook(kNormalLook)
            .SetBackgroundColour(reader.Colour("dragging-line-color", juce::Colours::white));
    if (reader.Has("item-rounded-corners-size"))
        ioView.mItemCornerSize = reader.Float("item-rounded-corners-size", ioView.mItemCornerSize);
    if (reader.Has("item-spacing"))
        ioView.mItemSpacing = reader.Float("item-spacing", ioView.mItemSpacing);
}

// The other component is looked up by name here rather than while attributes are read, because it
// may be built after this view. Without a builder, Init is not called.
void UserPresetsViewBase::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    auto* shared = dynamic_cast<BuilderShared*>(&ioShared);
    if (shared == nullptr || shared->mBuilder == nullptr)
        return;
    mMinimumHeightComponent =
        mMinimumHeightComponentName.empty() ? nullptr : shared->mBuilder->FindComponent(mMinimumHeightComponentName);
    Init(*shared->mBuilder);
}

float UserPresetsViewBase::GetDisplayScale() const
{
    // A scale that is zero or negative counts as 1, so lengths multiplied by it do not vanish.
    const float scale = GetRenderScale();
    return scale > 0.f ? scale : 1.f;
}

// Numbered by the rows present now, so ask for the name before AddItem: with two rows in the list
// the next one ends in _Item_2. The count starts again at 0 after a clear.
std::string UserPresetsViewBase::NextItemName() const
{
    return getName().toStdString() + "_Item_" + std::to_string(mItems.size());
}

Button* UserPresetsViewBase::GetItem(int inIndex) const
{
    return inIndex >= 0 && inIndex < GetItemCount() ? mItems[static_cast<std::size_t>(inIndex)].get() : nullptr;
}

// Compares pointers with the rows themselves; a component nested inside a row gives -1.
int UserPresetsViewBase::IndexOf(const juce::Component* inRow) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == inRow)
            return static_cast<int>(i);
    return -1;
}

void UserPresetsViewBase::ApplyItemStyle(Button& ioRow)
{
    const ADrawable& look = GetLook(kNormalLook);
    ioRow.GetLook(kNormalLook).GetTextDrawable().SetJustification(look.GetTextDrawable().GetJustification());
    // A row has no background of its own (the view's shows through), which
    // the button's hit test takes for a hole: the pointer would reach the
    // view, never the row. The whole box takes the clicks.
    ioRow.mAlphaHitTestOff = true;
    ioRow.SetOverrideColour(mItemActiveColour);
    ioRow.SetLookColour(kTextColour, kDisabledLook, GetLookColour(kTextColour, kDisabledLook));
    // The field starts at 0, which is not kNoHoverColour. A view without item-hover-color
    // therefore takes the first branch, with a fully transparent hover background, and its rows
    // still repaint on mouse activity.
    if (mItemHoverColour != kNoHoverColour)
    {
        ioRow.SetLookColour(kBackgroundColour, kHoverLook, juce::Colour(mItemHoverColour));
        ioRow.SetRepaintOnMouseActivity(true);
    }
    else
        ioRow.SetRepaintOnMouseActivity(false);
    const juce::Colour text = GetLookColour(kTextColour, kNormalLook);
    ioRow.SetLookColour(kTextColour, kNormalLook, text);
    // A hover or active text colour the GUI file does not give stays the
    // row's own: taken as given, the unset value (transparent black) would
    // make the name vanish under the pointer or when selected.
    if (mTextColourHover != 0)
        ioRow.SetLookColour(kTextColour, kHoverLook, juce::Colour(mTextColourHover));
    ioRow.SetStateTextColours(text.getARGB(), mTextColourActive != 0 ? mTextColourActive : text.getARGB());
    // Applied last, so that the colours just set show for the toggle state the row already has.
    ioRow.ApplyStateColours(ioRow.GetToggleState());
    if (mItemCornerSize > 0.f)
    {
        ioRow.SetRoundedCorners(ADrawable::kAllSides);
        // A size of 4 at a display scale of 1.5 gives a radius of 6, worked out when the row is
        // styled.
        ioRow.SetRoundedCornersSize(GetDisplayScale() * mItemCornerSize);
    }
    ioRow.setVisible(true);
}

void UserPresetsViewBase::AddItem(std::unique_ptr<Button> inRow)
{
    if (inRow == nullptr)
        return;
    inRow->SetRenderContext(GetRenderContext());
    ApplyItemStyle(*inRow);
    addChildComponent(*inRow);
    inRow->AddListener(this);
    inRow->setWantsKeyboardFocus(true);
    mItems.push_back(std::move(inRow));
    // The row just added lies on top of its siblings, so the line is raised above it again.
    mDraggingLine.toFront(false);
    mIsEmpty(0);
}

void UserPresetsViewBase::ClearItems()
{
    // The row under a held button, or the one whose click is being handled.
    juce::Component* busy = mRowInEvent;
    // The live button state and the one of the current event can differ while a click is being
    // delivered; either one being down counts as busy.
    if (busy == nullptr && (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown() ||
                            juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()))
        busy = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    // Nothing is busy any more, so the row kept by an earlier clear rejoins the list and is
    // deleted with the others below. While something is still busy, a row already retained stays
    // where it is.
    if (busy == nullptr && mRetainedRow != nullptr)
        mItems.push_back(std::move(mRetainedRow));
    else if (busy != nullptr && mRetainedRow == nullptr)
    {
        // The component under the mouse may be a child inside the row, hence the parent test.
        for (auto it = mItems.begin(); it != mItems.end(); ++it)
            if (it->get() == busy || (*it)->isParentOf(busy))
            {
                // The event that asked for the clearing finishes on a live row.
                mRetainedRow = std::move(*it);
                mItems.erase(it);
                mRetainedRow->setVisible(false);
                mRetainedRow->RemoveListener(this);
                break;
            }
    }
    for (const auto& row : mItems)
    {
        row->RemoveListener(this);
        removeChildComponent(row.get());
    }
    mItems.clear();
    // These hold row positions, which mean nothing once the rows are gone.
    mFocusSet.clear();
    mFocusedIndex = -1;
    repaint();
    mIsEmpty(1);
}

void UserPresetsViewBase::UpdateItemStates()
{
    // IsItemActive is virtual, so a derived view decides which rows look selected; the default is
    // membership of the focus set.
    for (int i = 0; i < GetItemCount(); ++i)
        mItems[static_cast<std::size_t>(i)]->SetToggleState(IsItemActive(i));
}

bool UserPresetsViewBase::IsItemActive(int inIndex)
{
    return mFocusSet.count(inIndex) != 0;
}

void UserPresetsViewBase::ShowDraggingLine(int inY)
{
    mDraggingLine.OpenComponent();
    const int bottom = getHeight() - 3;
    // The line is 3 high and centred on inY, then held inside the view: in a height of 200, an inY
    // of 200 puts its top at 197 and an inY of 0 puts it at 0.
    mDraggingLine.setBounds(0, inY - 1 > bottom ? bottom : std::max(0, inY - 1), getWidth(), 3);
    mDraggingLine.toFront(false);
}

void UserPresetsViewBase::HideDraggingLine()
{
    mDraggingLine.CloseComponent();
}

void UserPresetsViewBase::PaintDebugFrame(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintDebugFrame(ioGraphics);
    if (!mSeparatorsOn)
        return;
    // At least one pixel, and whole pixels only: a scale of 1.5 gives 1, a scale of 2 gives 2. The
    // line lies inside the row's bottom edge, so it takes no room from the next row.
    const int thickness = std::max(1, static_cast<int>(GetDisplayScale()));
    ioGraphics.setColour(juce::Colour(mSeparatorColour));
    for (const auto& row : mItems)
        if (row->isVisible())
            ioGraphics.fillRect(0, row->getBottom() - thickness, getWidth(), thickness);
}

} // namespace Vorlake::JuceVorlakeLib
