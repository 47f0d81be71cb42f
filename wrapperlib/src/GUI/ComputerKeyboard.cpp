#include "GUI/ComputerKeyboard.h"

#include "Params/EditSource.h"
#include "Params/ParamId.h"
#include "VST3/BaseController.h"

#include <optional>

namespace Vorlake::WrapperLib
{

namespace
{
struct TableEntry
{
    int mScanCode;
    int mNote;
};
// Physical positions of the note keys (PC scan codes): A W S E D F T G Y H U J
// K O L on a US QWERTY layout.
constexpr TableEntry kTable[] = {{30, 48}, {17, 49}, {31, 50}, {18, 51}, {32, 52}, {33, 53}, {20, 54}, {34, 55},
                                 {21, 56}, {35, 57}, {22, 58}, {36, 59}, {37, 60}, {24, 61}, {38, 62}};
constexpr int kTimerMs = 50;
// "KeyboardNote1" among the per-slot reserved parameters; the notes follow it.
constexpr std::uint32_t kReservedKeyboardNote = 0;

bool OnMessageThread()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}
} // namespace

void SetNoteParameter(BaseController& ioController, int inNote, bool inOn, bool inForce)
{
    const std::optional<std::uint32_t> first = ioController.GetReservedGlobalParamId(kReservedKeyboardNote, 0);
    if (!first || inNote < 0 || inNote > 127)
        return;
    const std::uint32_t id = *first + static_cast<std::uint32_t>(inNote);
    BaseParameter* param = ioController.FindParamInSlot(id);
    if (param == nullptr)
        return;
    const ParamValue value(inOn ? ComputerKeyboard::kNoteOnValue : 0.0f);
    if (!inOn && !inForce && *param->GetValue() == value)
        return;
    // The edit pipeline drops a value the parameter already holds; a forced
    // release must reach the engine even so, or a note whose parameter was
    // cleared without the engine hearing of it would keep sounding.
    if (!OnMessageThread())
    {
        ioController.PerformEditOnMessageThread(kSourceGesture, id, value);
        return;
    }
    ioController.performEdit(kSourceGesture, id, value, param, GetSlotOfParamId(id));
}

ComputerKeyboard::ComputerKeyboard(bool inEnabled, NoteSink inSink)
    : mEnabled(inEnabled), mSink(std::move(inSink)),
      mKeyDownTest([](int inKeyCode) { return juce::KeyPress::isKeyCurrentlyDown(inKeyCode); })
{
    for (const TableEntry& entry : kTable)
        mKeys.push_back(Key{entry.mScanCode, entry.mNote});
    juce::Desktop::getInstance().addFocusChangeListener(this);
    startTimer(kTimerMs);
}

ComputerKeyboard::~ComputerKeyboard()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

bool ComputerKeyboard::Guard(const juce::ModifierKeys& inHeldModifiers) const
{
    return mEnabled && !inHeldModifiers.isShiftDown() && !inHeldModifiers.isCtrlDown() && !inHeldModifiers.isAltDown();
}

void ComputerKeyboard::Play(const Key& inKey, bool inOn)
{
    if (mSink)
        mSink(inKey.mNote + 12 * mOctave, inOn);
}

bool ComputerKeyboard::HandleKey(int inScanCode, int inKeyCode, const juce::ModifierKeys& inHeldModifiers)
{
    if (!Guard(inHeldModifiers))
        return false;
    if (inScanCode == kOctaveDownScanCode)
        return ShiftOctave(-1);
    if (inScanCode == kOctaveUpScanCode)
        return ShiftOctave(+1);
    for (Key& key : mKeys)
        if (key.mScanCode == inScanCode)
        {
            // Auto-repeat of a held key plays nothing more.
            if (!key.mHeld)
                NoteOn(key, inKeyCode);
            return true;
        }
    return false;
}

void ComputerKeyboard::NoteOn(Key& ioKey, int inKeyCode)
{
    ioKey.mHeld = true;
    ioKey.mKeyCode = inKeyCode;
    Play(ioKey, true);
}

void ComputerKeyboard::ReleaseUpKeys(const juce::ModifierKeys& inHeldModifiers, int inKeyCodeUp)
{
    if (!Guard(inHeldModifiers))
        return;
    for (Key& key : mKeys)
        if (key.mHeld && (key.mKeyCode == inKeyCodeUp || !mKeyDownTest(key.mKeyCode)))
        {
            key.mHeld = false;
            Play(key, false);
        }
}

void ComputerKeyboard::AllNotesOff()
{
    // No modifier test here, unlike the keys: focus lost while Shift, Ctrl or
    // Alt is held would otherwise leave the held notes sounding with no key-up
    // left to release them.
    if (!mEnabled)
        return;
    for (Key& key : mKeys)
        if (key.mHeld)
        {
            key.mHeld = false;
            Play(key, false);
        }
}

bool ComputerKeyboard::ShiftOctave(int inStep)
{
    const int target = mOctave + inStep;
    if (target < kLowestOctave || target > kHighestOctave)
        return false;
    AllNotesOff();
    mOctave = target;
    return true;
}

void ComputerKeyboard::timerCallback()
{
    // Behind a modal window the editor gets no key-up: the poll releases the keys.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        ReleaseUpKeys(juce::ModifierKeys::getCurrentModifiersRealtime());
}

void ComputerKeyboard::globalFocusChanged(juce::Component* inFocused)
{
    // A pop-up menu took the keys: nothing would release the held notes.
    // The toolkit's menu windows are components named "menu".
    if (inFocused != nullptr && inFocused->getTopLevelComponent()->getName() == "menu")
        AllNotesOff();
}

} // namespace Vorlake::WrapperLib
