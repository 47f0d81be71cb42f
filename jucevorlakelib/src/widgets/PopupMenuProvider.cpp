#include "widgets/PopupMenuProvider.h"

namespace Vorlake::JuceVorlakeLib
{

namespace
{
PopupMenuProvider& Provider()
{
    static PopupMenuProvider provider;
    return provider;
}
} // namespace

void SetPopupMenuProvider(PopupMenuProvider inProvider)
{
    Provider() = std::move(inProvider);
}

int ShowPopupMenu(const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions)
{
    // Copied first: a provider that replaces itself while answering keeps
    // running on its own copy.
    if (const PopupMenuProvider provider = Provider())
        return provider(inMenu, inOptions);
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::PopupMenu menu(inMenu);
    return menu.showMenu(inOptions);
#else
    return 0;
#endif
}

} // namespace Vorlake::JuceVorlakeLib
