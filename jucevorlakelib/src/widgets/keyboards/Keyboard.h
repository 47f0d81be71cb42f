// The bitmap keyboard ("keyboard"): a piano keyboard drawn entirely from a
// folder of key images whose file names carry the note and the x position of
// each image. Every key is its own button bound to one parameter of a
// consecutive block: a press writes velocity / 127, the release writes 0, and
// a key shows its pressed image and bounds while its parameter is above 0, so
// notes from the host or the engine light the keys as well. Keyboards whose
// images overlap split each key into a top and a bottom part; they fix the
// stacking order of the keys and glide from key to key with a hysteresis
// margin.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Button.h"
#include "widgets/keyboards/KeyboardBases.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// One key (or the bottom part of one) of the bitmap keyboard. It never
// toggles or writes on its own: the keyboard, listening to it, does both.
class KeyboardKey : public ButtonControlled
{
public:
    // Throws when the parameter is discrete: the small velocities of the top
    // of a key would read as "off".
    KeyboardKey(const std::string& inName, int inNote, DeclarativeUI::IViewControllerGenerator* inGenerator,
                int inParamIndex);

    void mouseDown(const juce::MouseEvent& inEvent) override { SmartMouseDown(inEvent); }
    void mouseUp(const juce::MouseEvent& inEvent) override { SmartMouseUp(inEvent); }
    // The keyboard hears every setting of the state from the parameter, also
    // one that keeps it: a layout gives every key its released bounds, and
    // the next value of a held key's parameter gives it its pressed bounds back.
    void UpdateViewFromModel(int inParamId) override;

    // Sets the key's parameter to inVelocity / 127 in one edit gesture.
    void SendVelocity(unsigned inVelocity);
    int GetNote() const { return mNote; }

private:
    int mNote;
};

class Keyboard : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener, public IKeyboard
{
public:
    struct Attributes
    {
        // "img-path" with the GUI constants expanded ("__SIZE__" kept).
        std::string mImagePath;
        int mMidiFirst = 0;
        int mNbKeys = 0;
        float mScaleKeysPosX = 1.0f;
        bool mTransparency = false;
        bool mAdjustSpacing = false;
        int mMinimalSpacing = 0;
        int mDragMargin = 10;
        bool mOnly200pImages = true;
    };

    // What the image files say of one note.
    struct KeyInfo
    {
        std::string mDownImage;
        std::string mBottomDownImage;
        int mDownX = -1;
        std::string mUpImage;
        std::string mBottomUpImage;
        int mUpX = -1;
        KeyboardKey* mTopKey = nullptr;
        KeyboardKey* mBottomKey = nullptr;
        int mDownLeft = 0;
        int mUpLeft = 0;
        int mDownWidth = 0;
        int mDownHeight = 0;
        int mUpWidth = 0;
        int mUpHeight = 0;
    };

    // A key pressed with the mouse: the note it sounds now (a glide changes
    // it) and, on split keyboards, where that note last changed.
    struct HeldNote
    {
        int mSoundingNote = 0;
        int mX = -1;
        int mY = -1;
    };

    // Reads the key images; throws when the folder is missing or the images
    // do not match "nb-keys" and "midi-first".
    Keyboard(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inFirstParamIndex,
             const Attributes& inAttributes);
    ~Keyboard() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The drag log lines, shared by the other keyboards.
    static void LogDragRelease(std::string_view inCategory, int inNote);
    static void LogDragEvent(std::string_view inCategory, int inFromNote, int inToNote, int inVelocity);

    void LoadKeyImages(const std::string& inFolder, const std::string& inPrefix, int inNbKeys, int inMidiFirst);
    // Deletes the keys of an earlier build and builds them again.
    void BuildKeys();

    // The keys exist once the whole GUI is built.
    void InitAsynchronouslyAtTheEnd() override { BuildKeys(); }
    void LayoutChildren() override;
    int GetVelocity(bool inIsBlackKey, bool inNoBlackScaling, float inPosition, float inHeight) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnToggleStateChanged(DeclarativeUI::SmartComponent* inComponent) override;

    void NoteOnMouse(unsigned inNote, int inVelocity, unsigned inPressedKeyNote);
    void NoteOffMouse(unsigned inPressedKeyNote);
    void SetKeyBounds(unsigned inNote, bool inPressed);

    const std::map<unsigned, KeyInfo>& GetKeys() const { return mKeys; }
    const std::map<unsigned, HeldNote>& GetHeldNotes() const { return mHeldNotes; }
    KeyboardKey* GetTopKey(unsigned inNote) const;
    bool HasTopBottomKeys() const { return mHasTopBottomKeys; }

private:
    std::unique_ptr<KeyboardKey> MakeKey(const std::string& inName, int inNote, int inParamIndex,
                                         const std::string& inOnImage, const std::string& inOffImage);
    // Watches the key, adds it as a child at the z-order and records its
    // unscaled bounds from its released image.
    void PlaceKey(std::unique_ptr<KeyboardKey> inKey, int inZOrder, int inX);
    void BringToFront(KeyboardKey* ioKey);
    void UpdateKeySizes();
    void AdjustSpacing();
    void SwitchDraggedNote(KeyboardKey& ioPressed, KeyboardKey& ioTarget, int inSoundingNote,
                           const juce::MouseEvent& inEvent);
    void ForgetKeys();

    DeclarativeUI::IViewControllerGenerator* mParamControllerGenerator;
    std::map<unsigned, KeyInfo> mKeys;
    std::map<unsigned, HeldNote> mHeldNotes;
    int mFirstParamIndex;
    int mMidiFirst;
    int mPositionOffset = 0;
    bool mTransparency;
    bool mAdjustSpacing;
    int mMinimalSpacing;
    float mScaleKeysPosX;
    bool mHasTopBottomKeys = false;
    int mDragMargin;
};

} // namespace Vorlake::JuceVorlakeLib
