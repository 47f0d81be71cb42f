#include "widgets/Combobox.h"

#include "widgets/PopupMenuProvider.h"

#include <memory>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A submenu opens beside its item, down from it: a long one is laid out in
// columns of about the same height, at most this many items each, so that
// it stays inside the editor's window rather than running off its bottom.
constexpr std::size_t kSubMenuColumnItems = 12;
} // namespace

int Combobox::BuildPopupMenu()
{
    const std::size_t sizeBefore = mDisplayToParam.size();
    UpdateViewFromModel(-1);
    // A mapping just reset (the item list changed) ticks nothing.
    const bool mappingChanged = sizeBefore != mDisplayToParam.size();
    IBoundParameterController* main = MainController();
    // The items and the header name come from the parameter: a box bound to
    // none has nothing to list.
    if (main == nullptr)
        return 0;

    // Read once: the parameter hands out a copy of its whole list.
    const std::vector<std::string> names = ItemNames();
    juce::PopupMenu menu;
    if (mShowHeader)
        menu.addSectionHeader(mHeaderName.empty() ? main->GetName() : mHeaderName);

    // Icon entries live for this call only.
    std::vector<std::unique_ptr<ComboboxIconItem>> iconItems;
    const float scale = GetRenderScale();
    for (std::size_t i = 0; i < mNbMainItems; ++i)
    {
        const int id = static_cast<int>(i) + 1;
        const std::string text = GetItemText(static_cast<std::uint32_t>(i), names);
        const bool current = i == mDisplayValue;
        if (mUsesIcon)
        {
            auto item = std::make_unique<ComboboxIconItem>(text);
            item->SetText(text);
            const TextDrawable& ownText = GetTextDrawable();
            item->SetFont(ownText.GetFont(), true);
            // The box's "hover-color", when it has one (the same colour as its
            // background included), lights the entry under the mouse.
            const FilledDrawable& ownHover = GetLook(kHoverLook).GetBackground();
            const bool hoverSet =
                ownHover.HasOwnColour() && ownHover.GetColour().getARGB() != SmartComponent::kUnsetColour;
            if (hoverSet)
                item->SetLookColour(kBackgroundColour, kHoverLook, ownHover.GetColour());
            item->SetRepaintOnMouseActivity(hoverSet);
            item->SetTextColour(ownText.GetTextColour());
            item->mAlphaHitTestOff = true;
            item->setEnabled(true);
            if (current)
                item->SetBackgroundColour(mActiveItemColour);
            const int height =
                mItemHeight < 1 ? getHeight() : static_cast<int>(static_cast<float>(getHeight()) * mItemHeightRatio);
            menu.addCustomItem(id, *item, getWidth(), height, true);
            iconItems.push_back(std::move(item));
            continue;
        }
        const auto param = mDisplayToParam[i];
        const bool ticked = current && !mappingChanged;
        menu.addItem(id, juce::String::fromUTF8(text.c_str()), current || !IsItemDisabled(param), ticked);
    }

    int nextId = static_cast<int>(mNbMainItems) + 1;
    for (const SubMenu& record : mSubMenus)
    {
        juce::PopupMenu sub;
        const std::size_t count = record.mPositions.size();
        const std::size_t columns = (count + kSubMenuColumnItems - 1) / kSubMenuColumnItems;
        const std::size_t perColumn = columns > 1 ? (count + columns - 1) / columns : count;
        std::size_t placed = 0;
        for (const std::uint32_t position : record.mPositions)
        {
            if (placed > 0 && placed % perColumn == 0)
                sub.addColumnBreak();
            ++placed;
            const bool ticked = position == mDisplayValue;
            const std::int32_t param = position < mDisplayToParam.size() ? mDisplayToParam[position] : -1;
            sub.addItem(nextId++, juce::String::fromUTF8(GetItemText(position, names).c_str()),
                        ticked || !IsItemDisabled(param), ticked);
        }
        menu.addSubMenu(juce::String::fromUTF8(record.mTitle.c_str()), sub, record.mEnabled);
    }

    int additionalId = 0;
    IBoundParameterController* additional = nullptr;
    if (GetEntries().size() > 1 && mHasAdditionalParam && GetEntries()[1].mController)
    {
        additional = GetEntries()[1].mController.get();
        additionalId = nextId++;
        menu.addSeparator();
        menu.addItem(additionalId, juce::String::fromUTF8(additional->GetName().c_str()), true,
                     additional->GetNormalizedValue() > 0.5f);
    }

    menu.setLookAndFeel(&getLookAndFeel());
    const int itemHeight = mItemHeight > 0 ? static_cast<int>(scale * static_cast<float>(mItemHeight)) : 0;
    juce::PopupMenu::Options options = juce::PopupMenu::Options().withTargetComponent(this);
    if (mAlignPopupRight)
    {
        // An empty area places the menu as at a point: the box's bottom-right corner.
        const juce::Rectangle<int> screen = getScreenBounds();
        options = options.withTargetScreenArea({screen.getRight(), screen.getBottom(), 0, 0})
                      .withStandardItemHeight(itemHeight);
    }
    else
        options = options.withMinimumWidth(0)
                      .withMaximumNumColumns(itemHeight > 0 ? 1 : 0)
                      .withStandardItemHeight(itemHeight);
    const int result = ShowPopupMenu(menu, options);

    if (additional != nullptr && result == additionalId)
    {
        // Not announced to the box (no click signals), but a write the host
        // sees: inside an edit of its own, as every widget write is, so the
        // host records it as one change of that parameter.
        additional->BeginEdit();
        additional->SetNormalizedValue(additional->GetNormalizedValue() > 0.5f ? 0.0f : 1.0f, false);
        additional->EndEdit();
    }
    else if (result > 0)
    {
        mDisplayValue = static_cast<std::uint32_t>(result - 1);
        UpdateModelFromDisplayValue();
        if (mClickOnItem)
            (*mClickOnItem)(static_cast<int>(mDisplayValue));
        if (mClickOnItemString)
            (*mClickOnItemString)(GetText());
    }
    return result;
}

} // namespace Vorlake::JuceVorlakeLib
