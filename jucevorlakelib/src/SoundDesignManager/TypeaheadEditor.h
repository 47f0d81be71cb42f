// The parameter field of the Utilities tab: a one-line field that offers, in
// a popup list under it, the plug-in's parameter names containing what has
// been typed. Names are offered only once "Check" found one instrument for
// the whole working set; until then the only offer is the message saying so.
#pragma once

#include "SoundDesignManager/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

// The borderless, always-on-top list of matches; lives while they are shown.
class TypeaheadPopupMenu : public juce::Component, public juce::ListBoxModel
{
public:
    explicit TypeaheadPopupMenu(std::string inCheckMessage);
    void resized() override;
    int getNumRows() override { return static_cast<int>(mItems.size()); }
    void paintListBoxItem(int inRow, juce::Graphics& g, int inWidth, int inHeight, bool inSelected) override;
    void listBoxItemClicked(int inRow, const juce::MouseEvent& inEvent) override;
    void returnKeyPressed(int inLastRow) override;
    juce::ListBox& GetList() { return mList; }

    std::function<void(const std::string&)> mOnSelect;
    juce::ListBox mList;
    std::vector<std::string> mItems;

private:
    std::string mCheckMessage;
};

class TypeaheadEditor : public juce::Component,
                        public juce::TextEditor::Listener,
                        public juce::KeyListener,
                        public juce::Timer,
                        public ObserverSoundDesigner
{
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kMaxRows = 15;
    static constexpr int kTimerMs = 200;
    static constexpr const char* kCheckMessage = "Press Check ! The instrument must be the same for all presets";

    explicit TypeaheadEditor(SoundDesignerModeController& inController);
    ~TypeaheadEditor() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void focusLost(FocusChangeType inCause) override;
    void resized() override;
    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    bool keyPressed(const juce::KeyPress& inKey, juce::Component* inOrigin) override;
    bool keyStateChanged(bool, juce::Component*) override { return false; }
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    void timerCallback() override;
    void OnPackSelected() override {}
    void OnTaskFinished(int& ioCurrentTab) override;

    void UpdateMatches();
    void HidePopup();

    juce::TextEditor& GetTextEditor() { return mTextEditor; }
    TypeaheadPopupMenu* GetPopup() const { return mPopup.get(); }
    const std::vector<std::string>& GetMatches() const { return mMatches; }
    const std::vector<std::string>& GetCandidates() const { return mCandidates; }
    void SetPartSelector(std::int32_t inSelector) { mPartSelector = inSelector; }

private:
    bool HoldsFocus(juce::Component* inFocused) const;

    std::vector<std::string> mMatches;
    std::unique_ptr<TypeaheadPopupMenu> mPopup;
    std::vector<std::string> mCandidates;
    juce::TextEditor mTextEditor;
    SoundDesignerModeController* mController;
    std::string mCheckMessage = kCheckMessage;
    std::int32_t mPartSelector = 1;
    bool mListening = false;
};

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
