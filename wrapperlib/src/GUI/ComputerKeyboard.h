// Playing notes on the computer keyboard while the editor has the focus (in
// the maker's standalone host only): two rows of keys from A to L play the
// notes 48 to 62, Z and X shift by octaves (the keys where a US QWERTY layout
// prints these letters, whatever the layout in use), and every held note is
// released when its key comes up, when the focus moves away or before an
// octave change.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;

// Plays (100/127) or releases (0) a note through the controller's
// keyboard-note parameter of that note, as one host edit gesture. A release
// that is not forced is skipped while the note already reads off; a forced
// one is sent all the same. Notes outside 0..127 play nothing.
void SetNoteParameter(BaseController& ioController, int inNote, bool inOn, bool inForce);

class ComputerKeyboard : private juce::Timer, private juce::FocusChangeListener
{
public:
    static constexpr int kOctaveDownScanCode = 44;
    static constexpr int kOctaveUpScanCode = 45;
    static constexpr int kLowestOctave = -3;
    static constexpr int kHighestOctave = 2;
    // 100/127: the velocity of a note played from the keyboard.
    static constexpr float kNoteOnValue = 100.0f / 127.0f;
    // The key code of a key not pressed yet.
    static constexpr int kNoKeyCode = -1;

    struct Key
    {
        int mScanCode;
        int mNote;
        bool mHeld = false;
        int mKeyCode = kNoKeyCode;
    };
    // Plays (true) or releases (false) a MIDI note.
    using NoteSink = std::function<void(int inNote, bool inOn)>;
    // Whether the key of a key code is still down (the toolkit's test by default).
    using KeyDownTest = std::function<bool(int inKeyCode)>;

    ComputerKeyboard(bool inEnabled, NoteSink inSink);
    ~ComputerKeyboard() override;

    bool IsEnabled() const { return mEnabled; }
    int GetOctave() const { return mOctave; }
    void SetKeyDownTest(KeyDownTest inTest) { mKeyDownTest = std::move(inTest); }

    // The key rule of the editor: octave keys and note keys by the key's scan
    // code (ScanCodeOfKeyEvent), only while no Shift, Ctrl or Alt is held.
    // True when the key was used; an octave key at its limit is not.
    bool HandleKey(int inScanCode, int inKeyCode, const juce::ModifierKeys& inHeldModifiers);
    void NoteOn(Key& ioKey, int inKeyCode);
    // Releases the held keys that are no longer down, and the key of
    // inKeyCodeUp (a key-up the host passed on: the toolkit may not know that
    // key at all).
    void ReleaseUpKeys(const juce::ModifierKeys& inHeldModifiers, int inKeyCodeUp = kNoKeyCode);
    void AllNotesOff();
    bool ShiftOctave(int inStep);

private:
    void timerCallback() override;
    void globalFocusChanged(juce::Component* inFocused) override;
    bool Guard(const juce::ModifierKeys& inHeldModifiers) const;
    void Play(const Key& inKey, bool inOn);

    int mOctave = 0;
    std::vector<Key> mKeys;
    bool mEnabled;
    NoteSink mSink;
    KeyDownTest mKeyDownTest;
};

} // namespace Vorlake::WrapperLib
