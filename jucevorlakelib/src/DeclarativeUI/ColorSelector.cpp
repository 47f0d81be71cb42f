/*
 * Keeps a list of named colours and one colour picker in step. A key press moves mIndex and loads
 * that entry's colour into the picker; a change in the picker comes back through the message loop
 * to changeListenerCallback, which stores it in the entry at mIndex, rewrites the colour file and
 * raises mColorChanged. Loading a different colour from code takes the same way back, so opening
 * the window or stepping can also lead to a file write.
 */
#include "DeclarativeUI/ColorSelector.h"

#include "basictools/Resources.h"
#include "basictools/XmlTools.h"

#include <sstream>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

ColorSelector::ColorSelector()
    : juce::DocumentWindow("Color Selector", juce::Colour(0xFFFFFFFFu), juce::DocumentWindow::allButtons, true),
      mPicker(new juce::ColourSelector(juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                                       juce::ColourSelector::showColourspace))
{
    // The window owns the picker from the start, shown or not.
    setContentOwned(mPicker, false);
    mPicker->addChangeListener(this);
    RegisterSignal<void()>("ColorChanged", &mColorChanged);
}

ColorSelector::~ColorSelector()
{
    // The base class deletes the owned picker only after this body has run, so mPicker is still
    // valid here.
    mPicker->removeChangeListener(this);
}

std::unique_ptr<ColorSelector> ColorSelector::Open()
{
    auto window = std::make_unique<ColorSelector>();
    window->mEntries = {{0xFFFF0000u, "MyColor"}};
    window->mIndex = 0;
    window->setVisible(true);
    window->setResizable(true, true);
    // Resizing the window lays out its content again, so this must come before the picker's height
    // is doubled, or the doubled height would be overwritten.
    window->setSize(400, 200);
    // The picker reaches below the window's content area.
    window->mPicker->setSize(window->mPicker->getWidth(), 2 * window->mPicker->getHeight());
    window->ShowCurrentEntry();
    return window;
}

void ColorSelector::ShowCurrentEntry()
{
    if (mIndex < 0 || mIndex >= static_cast<int>(mEntries.size()))
        return;
    const Entry& entry = mEntries[static_cast<std::size_t>(mIndex)];
    setName("Color Selector : " + juce::String::fromUTF8(entry.mName.c_str()));
    if (mPicker->getCurrentColour().getARGB() != entry.mColour)
        mPicker->setCurrentColour(juce::Colour(entry.mColour));
}

void ColorSelector::SelectPreviousEntry()
{
    const int count = static_cast<int>(mEntries.size());
    if (count == 0)
        return;
    // Adding count keeps the remainder from going negative: with three entries, index 0 gives (0 -
    // 1 + 3) % 3 = 2, the last one.
    mIndex = (mIndex - 1 + count) % count;
    ShowCurrentEntry();
}

void ColorSelector::SelectNextEntry()
{
    const int count = static_cast<int>(mEntries.size());
    if (count == 0)
        return;
    mIndex = (mIndex + 1) % count;
    ShowCurrentEntry();
}

std::string ColorSelector::GetColorFilePath()
{
    return GetKnownFolderPath(FOLDERID_Desktop) + "/color.txt";
}

void ColorSelector::WriteColorFile() const
{
    std::ostringstream file;
    // An opaque red entry gives the line "MyColor : ffff0000".
    for (const Entry& entry : mEntries)
        file << entry.mName << " : " << juce::String::toHexString(static_cast<int>(entry.mColour)).toStdString()
             << "\n";
    WriteFileAtomically(GetColorFilePath(), file.str());
}

void ColorSelector::changeListenerCallback(juce::ChangeBroadcaster* inSource)
{
    // With no valid index the change has no entry to go to, yet the file is still written and the
    // signal still raised.
    if (inSource == mPicker && mIndex >= 0 && mIndex < static_cast<int>(mEntries.size()))
        mEntries[static_cast<std::size_t>(mIndex)].mColour =
            mPicker->getCurrentColour().withAlpha(static_cast<juce::uint8>(255)).getARGB();
    WriteColorFile();
    mColorChanged();
}

bool ColorSelector::keyStateChanged(bool /*inIsKeyDown*/)
{
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::backspaceKey))
        SelectPreviousEntry();
    else if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey))
        SelectNextEntry();
    else
        ShowCurrentEntry();
    return true;
}

void ColorSelector::closeButtonPressed()
{
    // The builder owns the window; closing only hides it until the next build.
    setVisible(false);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
