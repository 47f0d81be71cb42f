// The on-screen piano keyboard ("soft-keyboard"): every key is a button
// cloned from a white and a black template child and bound by index to one
// parameter of a consecutive block; a press writes the velocity / 127 to the
// key's parameter, the release writes 0, and a drag glides from key to key.
// The older form ("white-pressed" and its three sister attributes) builds the
// two templates from four images.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/keyboards/KeyboardBases.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class IButton;

class SoftKeyboard : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public IKeyboard
{
public:
    SoftKeyboard(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds, int inNumberOfKeys);
    ~SoftKeyboard() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Refuses keys that would index past the bound block, then clones the
    // keys from the templates.
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;
    virtual void SetAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, DeclarativeUI::SShared& ioShared);

    void OnMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void UpdateViewFromModel(int inParamId) override;
    int GetVelocity(bool inIsBlackKey, bool inLowerPart, float inPosition, float inHeight) override;

    void SetStartNoteOffset(int inOffset);
    int GetStartNoteOffset() const { return mStartNoteOffset; }
    int GetNumberOfKeys() const { return mNumberOfKeys; }
    int GetFirstMidiNote() const { return mFirstMidiNote; }
    // The key button of index inIndex (0 = leftmost), null before the build.
    IButton* GetKey(int inIndex) const;
    DeclarativeUI::SmartComponent* GetKeysContainer() const { return mKeysContainer.get(); }
    // White notes among the keys shown.
    int CountWhiteKeys() const;

protected:
    DeclarativeUI::SmartComponent* mWhiteTemplate = nullptr;
    DeclarativeUI::SmartComponent* mBlackTemplate = nullptr;

private:
    // The colour key inIndex was built with: a later start note offset moves
    // the parameters, not the keys.
    bool IsBlackKey(int inIndex) const { return mBlackKeys[static_cast<std::size_t>(inIndex)]; }
    // The key index under a point of the container, black keys first; -1 for none.
    int FindKeyAt(juce::Point<int> inPoint) const;
    // What one mouse gesture sounds: the key (-1 for none) and the list index
    // of the parameter its press wrote. The release zeroes that list index,
    // not the key's current one: a start note offset changed while the key
    // is held would otherwise zero another parameter and leave the pressed
    // note sounding for good.
    struct SoundingKey
    {
        int mKey = -1;
        int mListIndex = -1;
    };
    // Writes the parameter of list index inListIndex in one gesture; an index
    // outside the bound list is logged and writes nothing.
    void WriteParameter(int inListIndex, float inValue);
    // Makes inKey the sounding key of the gesture and writes its parameter.
    void Sound(SoundingKey& ioGesture, int inKey, float inValue);
    // Zeroes the parameter the gesture wrote, if it sounds, and clears it.
    void Silence(SoundingKey& ioGesture);
    DeclarativeUI::IBoundParameterController* ListController(int inListIndex) const;
    void ShowKeyState(int inIndex);
    // Describes the first key that would index outside the bound list with
    // start note offset inOffset; empty when every key is inside it.
    std::string FirstKeyOutsideList(int inOffset) const;

    std::unique_ptr<DeclarativeUI::SmartComponent> mKeysContainer;
    std::map<DeclarativeUI::SmartComponent*, int> mKeys;
    std::vector<IButton*> mKeyButtons;
    std::vector<bool> mBlackKeys;
    int mFirstMidiNote = 0;
    int mStartNoteOffset = 0;
    int mNumberOfKeys;
    bool mStretch = true;
    // Per gesture, keyed by the key it started on.
    std::map<int, SoundingKey> mSoundingKeys;
};

class SoftKeyboardWithImages : public SoftKeyboard
{
public:
    using SoftKeyboard::SoftKeyboard;
    void UpdateAfterChildrenLoading() override;
    void SetAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, DeclarativeUI::SShared& ioShared) override;

private:
    int mWhiteMargin = 0;
};

} // namespace Vorlake::JuceVorlakeLib
