// What a text box lets into its editor: characters kept from a set (or all but
// a set) and a length limit, in one pass over the text that stops at the
// limit. A text of millions of characters (a long comment read from a state)
// costs no more than reading it once.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class TextInputFilter : public juce::TextEditor::InputFilter
{
public:
    enum class Mode
    {
        // Only the characters of the set pass (all of them when it is empty).
        Keep,
        // Every character but those of the set passes.
        Remove
    };

    // inMaxLength 0: no limit.
    TextInputFilter(int inMaxLength, const juce::String& inCharacters, Mode inMode);

    // What of inNewInput fits into the editor in place of its selection.
    juce::String filterNewText(juce::TextEditor& ioEditor, const juce::String& inNewInput) override;
    // What of inText passes into room for inRoom characters (negative: none
    // left; no limit when the filter has none). Read from the text's own
    // bytes up to the limit: a long text is never copied whole.
    juce::String Filter(juce::CharPointer_UTF8 inText, int inRoom) const;
    int GetMaxLength() const { return mMaxLength; }

private:
    bool InSet(juce::juce_wchar inCharacter) const;

    int mMaxLength;
    Mode mMode;
    bool mEmptySet;
    std::bitset<128> mAscii;
    // The set's other characters, sorted.
    std::vector<juce::juce_wchar> mOthers;
};

// What the editor does to a text put in at its caret after the filter: a
// multi-line editor takes "\r\n" as "\n", a single-line one every '\r' and
// '\n' as a space.
juce::String EditorLineBreaks(const juce::String& inText, bool inMultiLine);

} // namespace Vorlake::JuceVorlakeLib
