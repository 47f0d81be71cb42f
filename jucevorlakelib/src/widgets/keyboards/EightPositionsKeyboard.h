// The photographic keyboard ("eight-positions-keyboard"): every key is drawn
// from pre-rendered images found on disk (one folder per key), and a white
// key has up to eight images, one per combination of its own state and the
// states of its two left-hand neighbours, so that shadows between pressed
// keys look right. A press writes the velocity / 127 to the key's parameter,
// the release writes 0.
#pragma once

#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Button.h"
#include "widgets/keyboards/KeyboardBases.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class EightPositionsKeyboardKey : public ButtonControlled
{
public:
    EightPositionsKeyboardKey(const std::string& inName, int inNote,
                              DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);

    // (on ? 1 : 0) + 2 (left black down) + 4 (left white down).
    int ComputePosition() const;
    // Recomputes the position; true when it changed.
    bool UpdatePosition();
    void SendVelocity(int inVelocity);
    std::string GetKeyPositionImagePath(int inPosition) const;
    void LoadPositionImage();
    bool hitTest(int inX, int inY) override;
    // A release away from the key (after a glide) still tells the keyboard,
    // so the note sounding last is released.
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    int GetNote() const { return mNote; }
    int GetPosition() const { return mPosition; }
    const juce::Image& GetCurrentImage() const { return mCurrentImage; }

    bool mLeftWhitePressed = false;
    bool mLeftBlackPressed = false;
    std::vector<std::string> mPositionPaths;

private:
    int mNote;
    int mPosition = 0;
    juce::Image mCurrentImage;
};

class EightPositionsKeyboard : public DeclarativeUI::SmartComponent,
                               public DeclarativeUI::ISmartComponentListener,
                               public IKeyboard
{
public:
    struct KeysInfos
    {
        std::array<std::string, 8> mLowerPaths;
        std::array<std::string, 8> mUpperPaths;
        std::array<int, 8> mX{};
        std::array<int, 8> mWidth{};
        std::array<int, 8> mLowerHeights{};
        std::array<int, 8> mUpperHeights{};
        EightPositionsKeyboardKey* mLowerKey = nullptr;
        EightPositionsKeyboardKey* mUpperKey = nullptr;
    };

    EightPositionsKeyboard(const std::string& inName, const std::string& inImageFolder, int inFirstParamIndex,
                           int inFirstMidiNote, int inNumberOfKeys,
                           DeclarativeUI::IViewControllerGenerator* inGenerator, float inPositionScale,
                           bool inTransparency);
    ~EightPositionsKeyboard() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void FillMapKeysInfos(const std::string& inFolder, int inNumberOfKeys, int inFirstMidiNote);
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override { LayoutKeys(); }
    // A refresh (a new size folder) reloads every key image at its place.
    void RefreshLayout() override { LayoutKeys(); }
    void LayoutKeys();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnToggleStateChanged(DeclarativeUI::SmartComponent* inComponent) override;
    int GetVelocity(bool inIsBlackKey, bool inLowerPart, float inPosition, float inHeight) override;

    const std::map<int, KeysInfos>& GetKeys() const { return mKeys; }
    DeclarativeUI::SmartComponent* GetContainer() const { return mContainer.get(); }
    int GetTotalImageWidth() const { return mTotalImageWidth; }
    float GetBlackKeyRatio() const { return mBlackKeyRatio; }

    int mBlackKeyHeight = 0;

private:
    struct Gesture
    {
        int mSoundingNote = -1;
        int mLastX = 0;
        int mLastY = 0;
    };
    void CreateKeys();
    void UpdateKeyBounds(int inNote);
    void NoteOnMouse(int inNote, int inVelocity, int inGestureNote);
    void NoteOffMouse(int inGestureNote);
    void MeasureBlackKeyRatio(const EightPositionsKeyboardKey& inKey);
    float ContainerScale() const { return mFitScale * mPositionScale; }

    DeclarativeUI::IViewControllerGenerator* mGenerator;
    std::map<int, KeysInfos> mKeys;
    std::unordered_map<int, Gesture> mGestures;
    int mFirstParamIndex;
    int mFirstMidiNote;
    bool mTransparency;
    float mFitScale = 1.0f;
    float mPositionScale;
    int mTotalImageWidth = -1;
    std::unique_ptr<DeclarativeUI::SmartComponent> mContainer;
    float mBlackKeyRatio = 1.0f;
    bool mBlackKeyRatioKnown = false;
};

} // namespace Vorlake::JuceVorlakeLib
