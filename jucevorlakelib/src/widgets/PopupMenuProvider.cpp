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

// The menu's window as the toolkit sizes it (one column): each item at its
// ideal size, the border around them; and how far below its top the lowest
// submenu reaches when it opens beside its item, and how far right of the
// menu's right edge its widest chain of submenus reaches.
struct MenuExtent
{
    int mWidth = 0;
    int mHeight = 0;
    int mReach = 0;
    int mSide = 0;
};

MenuExtent Measure(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions, juce::LookAndFeel& ioLook)
{
    const int border = ioLook.getPopupMenuBorderSizeWithOptions(inOptions);
    const int standard = inOptions.getStandardItemHeight();
    MenuExtent extent;
    int y = 0;
    int widest = standard;
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
        items.push_back(&it.getItem());
    // A separator that ends the menu is not shown.
    if (!items.empty() && items.back()->isSeparator)
        items.pop_back();
    for (const juce::PopupMenu::Item* item : items)
    {
        int w = 0, h = 0;
        if (item->customComponent != nullptr)
            item->customComponent->getIdealSize(w, h);
        else if (item->isSectionHeader)
        {
            ioLook.getIdealPopupMenuItemSizeWithOptions(item->text, false, -1, w, h, inOptions);
            h += h / 2;
            w += w / 4;
        }
        else
        {
            const juce::String text = item->shortcutKeyDescription.isNotEmpty()
                                          ? item->text + "   " + item->shortcutKeyDescription
                                          : item->text;
            ioLook.getIdealPopupMenuItemSizeWithOptions(text, item->isSeparator, standard, w, h, inOptions);
        }
        if (item->subMenu != nullptr)
        {
            const MenuExtent sub = Measure(*item->subMenu, inOptions, ioLook);
            extent.mReach = std::max(extent.mReach, y + sub.mHeight);
            extent.mSide = std::max(extent.mSide, sub.mWidth + sub.mSide);
        }
        y += h;
        widest = std::max(widest, w);
    }
    extent.mWidth = std::max(widest + 2 * border, inOptions.getMinimumWidth());
    extent.mHeight = y + 2 * border;
    extent.mReach = std::max(extent.mReach + 2 * border, extent.mHeight);
    return extent;
}

// The options of a menu that would leave the window of the component it
// opens for (the target, else the one under the pointer): a place inside the
// window, under the target or beside the pointer where it fits, above the
// target or against the window's bottom where it does not, and far enough
// from the window's right edge that its submenus open beside it inside the
// window too. A menu larger than the window, or one shown inside a
// component, is left as it was.
juce::PopupMenu::Options InsideWindow(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions)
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
    const MenuExtent extent = Measure(inMenu, inOptions, look);
    const int w = juce::roundToInt(static_cast<float>(extent.mWidth) * scale);
    const int h = juce::roundToInt(static_cast<float>(extent.mHeight) * scale);
    const int reach = juce::roundToInt(static_cast<float>(extent.mReach) * scale);
    const int wide = juce::roundToInt(static_cast<float>(extent.mWidth + extent.mSide) * scale);
    const juce::Rectangle<int> area = window->getScreenBounds();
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
    if (y + tall > area.getBottom())
        y = !target.isEmpty() && target.getY() - h >= area.getY() ? target.getY() - h : area.getBottom() - tall;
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
    const juce::PopupMenu::Options options = InsideWindow(inMenu, inOptions);
    // Copied first: a provider that replaces itself while answering keeps
    // running on its own copy.
    if (const PopupMenuProvider provider = Provider())
        return provider(inMenu, options);
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::PopupMenu menu(inMenu);
    return menu.showMenu(options);
#else
    return 0;
#endif
}

} // namespace Vorlake::JuceVorlakeLib
