// The key-zone editor ("keyboardselector"): a keyboard drawn in code that
// shows and edits an active zone of notes (first and last note), optional low
// and high fading ramps inside it, a root note marker and the pressed notes.
// Dragging an edge, the whole zone, a fading edge or the root writes its
// parameter and emits a signal; with "is-real-kbd" it is a playable keyboard
// writing one parameter per key instead.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct KeyboardSelectorAttributes
{
    std::uint8_t mNumberOfKeys = 0;
    std::uint8_t mFirstKey = 0;
    float mBlackHeight = 0.5f;
    float mBlackWidth = 0.7f;
    std::uint8_t mBlackHeightReduction = 1;
    bool mFillBlackNotes = true;
    bool mBlackActiveContour = true;
    juce::Colour mWhiteInactive, mWhiteActive, mBlackInactive, mBlackActive;
    juce::Colour mWhitePressedActive, mWhitePressedInactive, mBlackPressedActive, mBlackPressedInactive;
    juce::Colour mRootInactive, mRootActive;
    juce::Colour mCBorderColour;
    juce::Colour mFadingColour, mFadingBarColour;
    bool mIsRealKeyboard = false;
    bool mHideWhenAllRangeAvailable = false;
    bool mSelectorMouseInteraction = true;
    bool mConstantSpacedNotes = false;

    // Reads the node (then its style node); the checks throw with the
    // component name first.
    static KeyboardSelectorAttributes ReadFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                                  const std::string& inName);
};

class KeyboardSelector : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ViewControlledWithParamList,
                         public KeyboardSelectorAttributes
{
public:
    enum ParamIndex
    {
        kFirstNote,
        kLastNote,
        kRootNote,
        kLowFading,
        kHighFading,
        kNotePressed,
        kParamCount
    };
    enum MouseMode
    {
        kZoneStart = 0,
        kZoneEnd = 1,
        kRoot = 2,
        kLowFade = 3,
        kHighFade = 4,
        kWholeZone = 7
    };
    static constexpr std::uint8_t kNoNote = 255;

    // Told after every mouse decision and every handled parameter change, with
    // whether a mouse button is down on the selector.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void KeyboardSelectorChanged(bool inButtonDown, KeyboardSelector& ioSelector) = 0;
    };
    void AddListener(Listener* inListener) { mListeners.add(inListener); }
    void RemoveListener(Listener* inListener) { mListeners.remove(inListener); }

    KeyboardSelector(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const DeclarativeUI::ParametersAttributes& inRecord,
                     const KeyboardSelectorAttributes& inAttributes);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    static int CountWhiteKeys(int inFirstNote, int inCount);

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    virtual void ComputeKeyRectangles();
    virtual void ComputeRootMarker();
    virtual void DrawWhiteKeys(juce::Graphics& ioGraphics);
    virtual void DrawBlackKeys(juce::Graphics& ioGraphics);
    virtual void DrawRootNote(juce::Graphics& ioGraphics);
    virtual void DrawFadingBars(juce::Graphics& ioGraphics);

    // Bit 7 set makes the first note 127 and the last note 0: the empty zone.
    void SetActiveZone(int inFirst, int inLast);
    // The key under x: the first key whose visible right edge reaches it
    // (127 past the end).
    int KeyAtX(int inX) const;

    int GetActiveFirst() const { return mActiveFirst; }
    int GetActiveLast() const { return mActiveLast; }
    int GetLowFade() const { return mLowFade; }
    int GetHighFade() const { return mHighFade; }
    int GetRoot() const { return mRoot; }
    int GetMouseMode() const { return mMouseMode; }
    bool IsPressed(int inNote) const { return inNote >= 0 && inNote < 128 && mPressed.test(std::size_t(inNote)); }
    const juce::Rectangle<int>& GetKeyRectangle(int inNote) const { return mKeyRects[std::size_t(inNote & 127)]; }
    const juce::Rectangle<int>& GetVisibleRectangle(int inNote) const
    {
        return mVisibleRects[std::size_t(inNote & 127)];
    }
    const juce::Rectangle<int>& GetRootMarker() const { return mRootMarker; }
    float GetFadingBandFraction() const { return mFadingFraction; }

private:
    bool IsBound(ParamIndex inIndex) const;
    DeclarativeUI::IBoundParameterController* Controller(ParamIndex inIndex);
    DeclarativeUI::IBoundParameterController* NoteController(int inNote);
    int NoteOf(ParamIndex inIndex, int inUnbound);
    void WriteParam(ParamIndex inIndex, float inValue, bool inNotify);
    // The zone and fading notes as the parameters give them (first 0 and
    // last 128 when unbound).
    struct ZoneNotes
    {
        int mFirst = 0;
        int mLast = 128;
        int mLowFadeEnd = 0;
        int mHighFadeStart = 128;
    };
    ZoneNotes ReadZoneNotes();
    void HandleLowFading();
    void HandleHighFading();
    bool InZone(int inNote) const { return inNote >= mActiveFirst && inNote <= mActiveLast; }
    int LastKey() const { return mFirstKey + mNumberOfKeys - 1; }
    void UpdateDragMode(const juce::MouseEvent& inEvent, bool inDragging);
    void SendZoneValue(int inIndex, int inNote, bool inDragging);
    void PlayNoteAt(const juce::MouseEvent& inEvent);
    void ReleaseSoundingNote();
    void DrawBlackKey(juce::Graphics& ioGraphics, int inNote, bool inActive);
    void DrawBlackKeyContour(juce::Graphics& ioGraphics, int inNote, bool inActive, bool inTowardsNext);
    void EmitZone(int inFirst, int inLast) { mActiveZoneDragged(inFirst, inLast); }
    int FadingBandHeight() const;

    std::uint8_t mActiveFirst = 0;
    std::uint8_t mActiveLast = 127;
    std::uint8_t mLowFade = 0;
    std::uint8_t mHighFade = 127;
    std::uint8_t mRoot = kNoNote;
    std::uint8_t mWhiteKeyCount = 0;
    int mMouseMode = kZoneStart;
    bool mZoneDragStarted = false;
    std::uint8_t mZoneDragAnchor = 0;
    float mFadingFraction = 0.0f;
    std::bitset<128> mPressed;
    std::uint8_t mSoundingNote = kNoNote;
    std::array<juce::Rectangle<int>, 128> mKeyRects;
    std::array<juce::Rectangle<int>, 128> mVisibleRects;
    juce::Rectangle<int> mRootMarker;
    int mUpdateGuard = -1;
    // Set while SetActiveZone writes both notes, so that the first write does
    // not correct the zone that the second completes.
    bool mSettingZone = false;
    int mNotePressedId = -1;
    DeclarativeUI::SignalOf<void(int, int)> mActiveZoneDragged;
    DeclarativeUI::SignalOf<void(int)> mRootNoteDragged;
    juce::ListenerList<Listener> mListeners;
};

} // namespace Vorlake::JuceVorlakeLib
