#include "widgets/PopupMenuProvider.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
PopupMenuProvider& Provider()
{
    static PopupMenuProvider provider;
    return provider;
}

// The menu's window as the toolkit sizes it: each item at its ideal size in
// its column (the columns its breaks make, one without), the border around
// them; and how far below its top the lowest submenu reaches when it opens
// beside its item, and how far right of the menu's right edge its widest
// submenu reaches.
struct MenuExtent
{
    int mWidth = 0;
    int mHeight = 0;
    int mReach = 0;
    int mSide = 0;
};

// The items the toolkit shows (a separator that ends the menu is not shown),
// each with its ideal size.
struct SizedItem
{
    juce::PopupMenu::Item* mItem = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

std::vector<SizedItem> SizeItems(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions,
                                 juce::LookAndFeel& ioLook)
{
    const int standard = inOptions.getStandardItemHeight();
    std::vector<SizedItem> items;
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
        items.push_back({&it.getItem()});
    if (!items.empty() && items.back().mItem->isSeparator)
        items.pop_back();
    for (SizedItem& sized : items)
    {
        const juce::PopupMenu::Item& item = *sized.mItem;
        int& w = sized.mWidth;
        int& h = sized.mHeight;
        if (item.customComponent != nullptr)
            item.customComponent->getIdealSize(w, h);
        else if (item.isSectionHeader)
        {
            ioLook.getIdealPopupMenuItemSizeWithOptions(item.text, false, -1, w, h, inOptions);
            h += h / 2;
            w += w / 4;
        }
        else
        {
            const juce::String text =
                item.shortcutKeyDescription.isNotEmpty() ? item.text + "   " + item.shortcutKeyDescription : item.text;
            ioLook.getIdealPopupMenuItemSizeWithOptions(text, item.isSeparator, standard, w, h, inOptions);
        }
    }
    return items;
}

MenuExtent Measure(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions, juce::LookAndFeel& ioLook)
{
    const int border = ioLook.getPopupMenuBorderSizeWithOptions(inOptions);
    const int standard = inOptions.getStandardItemHeight();
    MenuExtent extent;
    int y = 0, tallest = 0, widest = standard, columns = 0;
    const std::vector<SizedItem> items = SizeItems(inMenu, inOptions, ioLook);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const juce::PopupMenu::Item& item = *items[i].mItem;
        if (item.subMenu != nullptr)
        {
            const MenuExtent sub = Measure(*item.subMenu, inOptions, ioLook);
            extent.mReach = std::max(extent.mReach, y + sub.mHeight);
            // Only the first level: room kept for deeper submenus would move
            // the menu each time one of them gains or loses entries (a bank
            // list filling up); they open where the toolkit finds room.
            extent.mSide = std::max(extent.mSide, sub.mWidth);
        }
        y += items[i].mHeight;
        widest = std::max(widest, items[i].mWidth);
        // The last item ends the last column, whatever its flag says.
        if (item.shouldBreakAfter || i + 1 == items.size())
        {
            columns += widest + 2 * border;
            tallest = std::max(tallest, y);
            y = 0;
            widest = standard;
        }
    }
    extent.mWidth = std::max(std::max(columns, standard + 2 * border), inOptions.getMinimumWidth());
    extent.mHeight = tallest + 2 * border;
    extent.mReach = std::max(extent.mReach + 2 * border, extent.mHeight);
    return extent;
}

// A list taller than the window is laid out in columns that each fit its
// height (inHeight, in the menu's own pixels), filled from the first: read
// across, the items keep their order. Nothing changes for a menu that must
// keep one column, that has columns of its own, or whose single item is
// taller than the window. True when breaks were put in.
bool BreakIntoColumns(juce::PopupMenu& ioMenu, const juce::PopupMenu::Options& inOptions, juce::LookAndFeel& ioLook,
                      int inHeight)
{
    if (inOptions.getMaximumNumColumns() == 1)
        return false;
    const int usable = inHeight - 2 * ioLook.getPopupMenuBorderSizeWithOptions(inOptions);
    const std::vector<SizedItem> items = SizeItems(ioMenu, inOptions, ioLook);
    int total = 0;
    for (const SizedItem& item : items)
    {
        if (item.mItem->shouldBreakAfter || item.mHeight > usable)
            return false;
        total += item.mHeight;
    }
    if (items.empty() || total <= usable)
        return false;
    // As many columns as the fill needs, then each column filled to about
    // the same height, so the last is not left with a few items.
    int columns = 1, y = 0;
    for (const SizedItem& item : items)
    {
        if (y + item.mHeight > usable)
        {
            ++columns;
            y = 0;
        }
        y += item.mHeight;
    }
    const int target = std::min(usable, (total + columns - 1) / columns);
    y = 0;
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
    {
        y += items[i].mHeight;
        const int next = items[i + 1].mHeight;
        if (y + next > usable || (y >= target && y + next > target))
        {
            items[i].mItem->shouldBreakAfter = true;
            y = 0;
        }
    }
    return true;
}

// The options of a menu that would leave the window of the component it
// opens for (the target, else the one under the pointer): a place inside the
// window, under the target or beside the pointer where it fits, above the
// target or against the window's bottom where it does not, and far enough
// from the window's right edge that its submenus open beside it inside the
// window too (a menu above its target goes up as far as they need). A list taller than the window is laid out in columns first
// (ioMenu gets the breaks). A menu still larger than the window, or one shown
// inside a component, is left where the toolkit puts it.
juce::PopupMenu::Options InsideWindow(juce::PopupMenu& ioMenu, const juce::PopupMenu::Options& inOptions)
{
    if (inOptions.getParentComponent() != nullptr)
        return inOptions;
    juce::Component* anchor = inOptions.getTargetComponent();
    if (anchor == nullptr)
        anchor = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    juce::Component* window = anchor != nullptr ? anchor->getTopLevelComponent() : nullptr;
    if (window == nullptr || !window->isOnDesktop())
        return inOptions;
    juce::LookAndFeel& look = juce::LookAndFeel::getDefaultLookAndFeel();
    const float scale =
        inOptions.getTargetComponent() != nullptr && look.shouldPopupMenuScaleWithTargetComponent(inOptions)
            ? juce::Component::getApproximateScaleFactorForComponent(inOptions.getTargetComponent())
            : 1.0f;
    const juce::Rectangle<int> area = window->getScreenBounds();
    MenuExtent extent = Measure(ioMenu, inOptions, look);
    if (juce::roundToInt(static_cast<float>(extent.mHeight) * scale) > area.getHeight() &&
        BreakIntoColumns(ioMenu, inOptions, look, static_cast<int>(static_cast<float>(area.getHeight()) / scale)))
        extent = Measure(ioMenu, inOptions, look);
    const int w = juce::roundToInt(static_cast<float>(extent.mWidth) * scale);
    const int h = juce::roundToInt(static_cast<float>(extent.mHeight) * scale);
    const int reach = juce::roundToInt(static_cast<float>(extent.mReach) * scale);
    const int wide = juce::roundToInt(static_cast<float>(extent.mWidth + extent.mSide) * scale);
    const juce::Rectangle<int> target = inOptions.getTargetScreenArea();
    const int top = target.isEmpty() ? target.getY() : target.getBottom();
    // The submenus are kept in when the window is wide enough for the chain.
    const int span = wide <= area.getWidth() ? wide : w;
    if (area.contains(juce::Rectangle<int>(target.getX(), top, span, std::min(reach, area.getHeight()))) ||
        w > area.getWidth() || h > area.getHeight())
        return inOptions;
    const int x = std::clamp(target.getX(), area.getX(), area.getRight() - span);
    const int tall = std::min(reach, area.getHeight());
    int y = top;
    // Above the target, and as high again as its submenus need to open
    // beside their items inside the window.
    if (y + tall > area.getBottom())
        y = !target.isEmpty() && target.getY() - h >= area.getY() ? std::min(target.getY() - h, area.getBottom() - tall)
                                                                  : area.getBottom() - tall;
    y = std::max(y, area.getY());
    // Aligned to a rectangle one pixel high just above the place: the
    // toolkit opens the menu right under it.
    return inOptions.withTargetScreenArea({x, y - 1, 1, 1});
}
} // namespace

void SetPopupMenuProvider(PopupMenuProvider inProvider)
{
    Provider() = std::move(inProvider);
}

int ShowPopupMenu(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions)
{
    juce::PopupMenu menu(inMenu);
    const juce::PopupMenu::Options options = InsideWindow(menu, inOptions);
    // Copied first: a provider that replaces itself while answering keeps
    // running on its own copy.
    if (const PopupMenuProvider provider = Provider())
        return provider(menu, options);
#if JUCE_MODAL_LOOPS_PERMITTED
    return menu.showMenu(options);
#else
    return 0;
#endif
}

} // namespace Vorlake::JuceVorlakeLib
