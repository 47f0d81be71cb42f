/*
 * Offers parameter names in a floating list under a text field, filtered as the user types. A
 * mouse press rereads the candidates through the controller, and each text change narrows them
 * into matches that fill the popup, created on demand and dropped when nothing matches. The popup
 * is a desktop window of its own rather than a child of the field, so focus, key and mouse tests
 * have to look at both. While it is up, a global mouse listener and a timer watch for reasons to
 * close it.
 */
#include "SoundDesignManager/TypeaheadEditor.h"

#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <cctype>
#include <locale>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
// Lowers byte by byte with the global locale. In the classic locale the bytes of multibyte UTF-8
// letters stay as they are, so there only ASCII letters match regardless of case.
std::string Lowered(const std::string& inText)
{
    const std::locale locale;
    std::string lowered = inText;
    for (char& c : lowered)
        c = std::tolower(c, locale);
    return lowered;
}
} // namespace

// -- Popup ---------------------------------------------------------------------------------------

TypeaheadPopupMenu::TypeaheadPopupMenu(std::string inCheckMessage) : mCheckMessage(std::move(inCheckMessage))
{
    setOpaque(true);
    setAlwaysOnTop(true);
    mList.setModel(this);
    mList.setColour(juce::ListBox::backgroundColourId, juce::Colour(0x00000000));
    addAndMakeVisible(mList);
}

void TypeaheadPopupMenu::resized()
{
    mList.setBounds(getLocalBounds());
}

void TypeaheadPopupMenu::paintListBoxItem(int inRow, juce::Graphics& g, int inWidth, int inHeight, bool inSelected)
{
    // JUCE also asks for rows past the last item to fill the list's height; those are left
    // unpainted.
    if (inRow < 0 || inRow >= getNumRows())
        return;
    g.fillAll(inSelected ? juce::Colours::white : juce::Colours::black);
    g.setColour(inSelected ? juce::Colours::black : juce::Colours::white);
    g.drawText(juce::String::fromUTF8(mItems[static_cast<std::size_t>(inRow)].c_str()), 0, 0, inWidth, inHeight,
               juce::Justification::centredLeft, true);
}

void TypeaheadPopupMenu::listBoxItemClicked(int inRow, const juce::MouseEvent&)
{
    if (!mOnSelect || inRow < 0 || inRow >= getNumRows())
        return;
    // The check message is shown as a row but is an instruction, not a parameter name, so clicking
    // it must not put it into the field.
    const std::string text = mItems[static_cast<std::size_t>(inRow)];
    if (text != mCheckMessage)
        mOnSelect(text);
}

void TypeaheadPopupMenu::returnKeyPressed(int inLastRow)
{
    if (mOnSelect && inLastRow >= 0 && inLastRow < getNumRows())
        mOnSelect(mItems[static_cast<std::size_t>(inLastRow)]);
}

// -- Editor --------------------------------------------------------------------------------------

TypeaheadEditor::TypeaheadEditor(SoundDesignerModeController& inController) : mController(&inController)
{
    mController->AddObserver(this);
    addAndMakeVisible(mTextEditor);
    mTextEditor.addListener(this);
    // The text editor covers the whole component, so presses land on it and its children;
    // listening to them with the nested flag is what brings them to mouseDown.
    mTextEditor.addMouseListener(this, true);
    mTextEditor.addKeyListener(this);
    mTextEditor.setTextToShowWhenEmpty("Parameters", juce::Colour(0xFFFFFFFF));
}

TypeaheadEditor::~TypeaheadEditor()
{
    HidePopup();
    mTextEditor.removeKeyListener(this);
    mTextEditor.removeMouseListener(this);
    mTextEditor.removeListener(this);
}

void TypeaheadEditor::resized()
{
    mTextEditor.setBounds(getLocalBounds());
}

// Runs for presses on the field and, while the popup is up, for presses elsewhere in the
// application through the global listener.
void TypeaheadEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mController->IsAllSameInstrument())
    {
        mController->SetStatus("Retrieving parameters", StatusKind::Warning);
        // Cleared before the manager is checked: without a manager or wrapper the candidates stay
        // empty, and UpdateMatches then closes the popup instead of offering old names.
        mCandidates.clear();
        IPresetManager* manager = mController->GetPresetManager();
        if (manager != nullptr && manager->HasPresetParamWrapper())
        {
            IPresetParamWrapper& wrapper = manager->GetPresetParamWrapper();
            for (std::uint32_t id : wrapper.GetParamIds(static_cast<std::uint32_t>(mPartSelector), 0))
                mCandidates.push_back(wrapper.GetParamNameOfId(id));
        }
        UpdateMatches();
    }
    else
    {
        // No popup opens here. The message becomes the sole candidate, so it is matched at the
        // next text change: typing "check" finds it.
        mCandidates = {mCheckMessage};
        mController->SetStatus(mCheckMessage, StatusKind::Error);
        mController->UpdateInfoBar();
    }
    // A press on the popup counts as outside as well, since the popup is no child of this
    // component.
    if (inEvent.eventComponent == nullptr || !(inEvent.eventComponent == this || isParentOf(inEvent.eventComponent)))
        HidePopup();
}

void TypeaheadEditor::textEditorTextChanged(juce::TextEditor&)
{
    UpdateMatches();
}

// An empty field matches every candidate, because searching for an empty string succeeds at
// position 0. Typing "cut" keeps "Filter Cutoff" and drops "Volume".
void TypeaheadEditor::UpdateMatches()
{
    mMatches.clear();
    const std::string typed = Lowered(mTextEditor.getText().toStdString());
    for (const std::string& candidate : mCandidates)
        if (Lowered(candidate).find(typed) != std::string::npos)
            mMatches.push_back(candidate);
    if (mMatches.empty())
    {
        HidePopup();
        return;
    }
    if (mPopup == nullptr)
    {
        mPopup = std::make_unique<TypeaheadPopupMenu>(mCheckMessage);
        mPopup->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mPopup->setVisible(true);
        TypeaheadPopupMenu* shown = mPopup.get();
        // The callback may outlive the editor, so it holds a safe pointer and checks it before
        // use, again in the deferred part.
        juce::Component::SafePointer<TypeaheadEditor> self(this);
        mPopup->mOnSelect = [self, shown](const std::string& inText) {
            if (self == nullptr)
                return;
            // Set without a change notification; otherwise UpdateMatches would run and refill the
            // list that is about to close.
            self->mTextEditor.setText(juce::String::fromUTF8(inText.c_str()), false);
            // The list is inside the popup that calls here: it goes once the call returned.
            juce::MessageManager::callAsync([self, shown]() {
                if (self != nullptr && self->mPopup.get() == shown)
                    self->mPopup.reset();
            });
        };
        mPopup->addKeyListener(this);
        // focusLost and the deferred close drop the popup without unregistering the listener, so
        // the flag keeps a new popup from registering it twice.
        if (!mListening)
            juce::Desktop::getInstance().addGlobalMouseListener(this);
        mListening = true;
        startTimer(kTimerMs);
    }
    // A desktop window takes screen coordinates, hence the conversion.
    const juce::Point<int> corner = localPointToGlobal(juce::Point<int>(0, 0));
    // Twenty matches give 15 rows of 22, a height of 330, and the rest scroll; three give 66. The
    // list keeps JUCE's default row height, also 22, so a change to kRowHeight must be made on the
    // list too.
    const int rows = std::min(static_cast<int>(mMatches.size()), kMaxRows);
    mPopup->setBounds(corner.x, corner.y + getHeight(), static_cast<int>(getWidth() * 2.5), kRowHeight * rows);
    mPopup->mItems = mMatches;
    mPopup->GetList().updateContent();
    mPopup->repaint();
}

// Works with no popup present, so callers need not check first.
void TypeaheadEditor::HidePopup()
{
    mPopup.reset();
    stopTimer();
    if (mListening)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mListening = false;
}

bool TypeaheadEditor::keyPressed(const juce::KeyPress& inKey, juce::Component* inOrigin)
{
    if (inOrigin == &mTextEditor)
    {
        // A plain Down moves from the field into the list at its first row, and is consumed even
        // without a popup. Other keys go on to the text editor.
        const bool plainDown =
            inKey.getKeyCode() == juce::KeyPress::downKey && !inKey.getModifiers().isAnyModifierKeyDown();
        if (!plainDown)
            return false;
        if (mPopup != nullptr)
        {
            mPopup->GetList().grabKeyboardFocus();
            mPopup->GetList().selectRow(0);
        }
        return true;
    }
    // Keys the list does not use itself, such as letters, go back to the field, so typing
    // continues to filter while the list has focus.
    if (mPopup != nullptr && (inOrigin == mPopup.get() || mPopup->isParentOf(inOrigin)))
    {
        mTextEditor.grabKeyboardFocus();
        return mTextEditor.keyPressed(inKey);
    }
    return false;
}

bool TypeaheadEditor::HoldsFocus(juce::Component* inFocused) const
{
    if (inFocused == nullptr)
        return false;
    if (inFocused == this || isParentOf(inFocused))
        return true;
    return mPopup != nullptr && (inFocused == mPopup.get() || mPopup->isParentOf(inFocused));
}

void TypeaheadEditor::focusLost(FocusChangeType)
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus moving into the popup keeps it open. Otherwise just the popup goes here; the timer and
    // global listener stay until the next HidePopup.
    if (mPopup != nullptr && !(focused != nullptr && (focused == mPopup.get() || mPopup->isParentOf(focused))))
        mPopup.reset();
}

void TypeaheadEditor::timerCallback()
{
    // Another application came to the front: the popup goes with the focus.
    if (!juce::Process::isForegroundProcess())
    {
        HidePopup();
        return;
    }
    // Polled every 200 ms, which catches focus changes that reach this component through no
    // callback.
    if (!HoldsFocus(juce::Component::getCurrentlyFocusedComponent()))
        HidePopup();
}

void TypeaheadEditor::OnTaskFinished(int& ioCurrentTab)
{
    if (ioCurrentTab != 1 || !mController->IsAllSameInstrument())
        return;
    const std::vector<PresetDataId> presets = mController->GetSelectedPresets();
    if (presets.empty())
        return;
    PresetBrowserController& browser = mController->GetBrowserController();
    std::filesystem::path path;
    browser.GetPresetFilePath(path, presets.front(), true);
    IPresetManager* manager = mController->GetPresetManager();
    // Nothing is loaded without a path, without a manager, or when the first selected preset has
    // the current preset's name.
    if (path.empty() || manager == nullptr || presets.front().mName == manager->GetCurrentPreset().mId.mName)
        return;
    browser.LoadPresetFromPath(false, 0, PresetPathToUtf8(path), 3);
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
