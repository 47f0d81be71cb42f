#include "widgets/TextInputFilter.h"

#include <algorithm>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
using WideText = std::basic_string<juce::juce_wchar>;

juce::String FromWide(const WideText& inText)
{
    return juce::String(juce::CharPointer_UTF32(inText.c_str()));
}
} // namespace

TextInputFilter::TextInputFilter(int inMaxLength, const juce::String& inCharacters, Mode inMode)
    : mMaxLength(inMaxLength), mMode(inMode), mEmptySet(inCharacters.isEmpty())
{
    for (auto at = inCharacters.getCharPointer(); !at.isEmpty();)
    {
        const juce::juce_wchar character = at.getAndAdvance();
        if (character >= 0 && character < 128)
            mAscii.set(static_cast<std::size_t>(character));
        else
            mOthers.push_back(character);
    }
    std::sort(mOthers.begin(), mOthers.end());
}

bool TextInputFilter::InSet(juce::juce_wchar inCharacter) const
{
    if (inCharacter >= 0 && inCharacter < 128)
        return mAscii.test(static_cast<std::size_t>(inCharacter));
    return std::binary_search(mOthers.begin(), mOthers.end(), inCharacter);
}

juce::String TextInputFilter::Filter(juce::CharPointer_UTF8 inText, int inRoom) const
{
    // As the toolkit's own restriction: the set first, then the first
    // characters that fit (a room below zero keeps none).
    const bool limited = mMaxLength > 0;
    if (limited && inRoom <= 0)
        return {};
    // An empty set keeps everything in both modes.
    const bool keepAll = mEmptySet;
    WideText kept;
    for (auto at = inText; !at.isEmpty();)
    {
        if (limited && static_cast<int>(kept.size()) >= inRoom)
            break;
        // A byte that decodes to nothing ends the text, as it ends a string
        // made of these bytes.
        const juce::juce_wchar character = at.getAndAdvance();
        if (character == 0)
            break;
        const bool passes = keepAll || (mMode == Mode::Keep ? InSet(character) : !InSet(character));
        if (passes)
            kept.push_back(character);
    }
    return FromWide(kept);
}

juce::String TextInputFilter::filterNewText(juce::TextEditor& ioEditor, const juce::String& inNewInput)
{
    return Filter(inNewInput.getCharPointer(),
                  mMaxLength - (ioEditor.getTotalNumChars() - ioEditor.getHighlightedRegion().getLength()));
}

juce::String EditorLineBreaks(const juce::String& inText, bool inMultiLine)
{
    if (!inText.containsAnyOf("\r\n"))
        return inText;
    WideText text;
    for (auto at = inText.getCharPointer(); !at.isEmpty();)
    {
        const juce::juce_wchar character = at.getAndAdvance();
        text.push_back(!inMultiLine && (character == '\r' || character == '\n') ? ' ' : character);
    }
    if (!inMultiLine)
        return FromWide(text);
    // Twice, from the left: the editor replaces each "\r\n" as the text goes
    // in, then its line layout takes a "\r\n" that the replacement made (from
    // "\r\r\n") as one break again.
    for (int pass = 0; pass < 2; ++pass)
    {
        WideText joined;
        joined.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            joined.push_back(text[i]);
        }
        text = std::move(joined);
    }
    return FromWide(text);
}

} // namespace Vorlake::JuceVorlakeLib
