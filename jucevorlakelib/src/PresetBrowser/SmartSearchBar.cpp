#include "PresetBrowser/SmartSearchBar.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"

#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

SmartSearchBar::SmartSearchBar(const std::string& inName, const TextBoxAttribute& inAttributes)
    : TextBox(inName, inAttributes)
{
    RegisterSignal<void()>("SearchChanged", &mSearchChanged);
    RegisterSignal<void(const std::string&)>("SearchChangedString", &mSearchChangedString);
    RegisterSignal<void(int)>("IsEmpty", &mIsEmpty);
    RegisterSlot<void()>("ClearSearchBar", [this] { ClearSearchBar(); });
    mEditor.addKeyListener(this);
    // Typed or pasted characters outside the set are dropped, and the text is
    // cut at the length limit.
    SetInputFilter(kMaxSearchLength, kFileNameCharacters);
}

SmartSearchBar::~SmartSearchBar()
{
    stopTimer(kSearchTimer);
    stopTimer(kReturnTimer);
    mEditor.removeKeyListener(this);
}

std::unique_ptr<SmartComponent> SmartSearchBar::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    // A search bar is typed into, whatever the node or its style says.
    TextBoxAttribute attributes = TextBoxAttribute::Read(inNode, ioBuilder.GetShared(), "smartsearchbar");
    attributes.mEditable = true;
    auto bar = std::make_unique<SmartSearchBar>(inName, attributes);
    // The node's own attribute only: a style does not set the delay.
    bar->SetSearchDelay(XMLUtils::GetAttributeWithMax<int>("refresh-delay", &inNode, nullptr, kDefaultSearchDelayMs,
                                                           ioBuilder.GetShared().mDoubleConstants,
                                                           std::numeric_limits<int>::max()));
    return bar;
}

void SmartSearchBar::OnTextChanged()
{
    TextBox::OnTextChanged();
    // Every keystroke starts the delay again.
    stopTimer(kSearchTimer);
    startTimer(kSearchTimer, mSearchDelay);
    mIsEmpty(GetText().empty() ? 1 : 0);
}

void SmartSearchBar::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    // 5 ms after the search of the same text.
    startTimer(kReturnTimer, mSearchDelay + 5);
    TextBox::textEditorReturnKeyPressed(ioEditor);
}

void SmartSearchBar::timerCallback(int inTimerId)
{
    stopTimer(inTimerId);
    if (inTimerId == kSearchTimer)
    {
        OnSearchTimer();
        mSearchChanged();
        mSearchChangedString(GetText());
    }
    else if (inTimerId == kReturnTimer)
        OnReturnTimer();
}

bool SmartSearchBar::keyPressed(const juce::KeyPress& inKey, juce::Component* inOrigin)
{
    // Return typed in the field stays the field's: handed to the bar's key
    // handling first, it was taken as a click on the bar and used up, so the
    // field never saw it: its Return hook never started the validation and a
    // Return in the search field loaded nothing. The bar's own Return
    // handling is for the focus on the bar.
    if (inOrigin == &mEditor && inKey.getKeyCode() == juce::KeyPress::returnKey)
        return false;
    // The widget's own handling, a derived bar's included.
    return keyPressed(inKey);
}

void SmartSearchBar::EmptyText()
{
    const bool wasEmpty = GetText().empty();
    SetText({});
    if (wasEmpty)
        mIsEmpty(1);
}

void SmartSearchBar::ClearSearchBar()
{
    SetText({});
    mIsEmpty(1);
    startTimer(kSearchTimer, mSearchDelay);
}

void RegisterSmartSearchBarWidget()
{
    UIBuilder::RegisterWidgetCreator("smartsearchbar",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool&) { return SmartSearchBar::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
