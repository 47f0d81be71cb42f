// The closed combo box through which the user works with the local presets
// of one target of a LocalPresetManager: a click opens a menu of the factory
// presets, the user presets (each with a delete glyph) and optionally "Save",
// "Save As" and a custom entry. The controlled variant follows a discrete
// parameter that selects the target.
#pragma once

#include "actions/LocalPresetManager.h"
#include "widgets/Combobox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
class UIBuilder;
} // namespace DeclarativeUI
class TextInputPopup;
class LocalPresetPopupItem;

// What one open menu shares with its rows.
struct LocalPresetPopupContext
{
    juce::PopupMenu mMenu;
    std::vector<std::unique_ptr<LocalPresetPopupItem>> mItems;
    bool mDeleteRequested = false;
    juce::Font mFont;
    juce::Colour mHighlightColour;
    juce::Colour mTextColour;
    juce::Colour mHighlightedTextColour;
    int mItemHeight = 0;
};

// One preset row of the menu; a press on its right end asks for deletion.
class LocalPresetPopupItem : public DeclarativeUI::SmartComponent
{
public:
    static constexpr juce::juce_wchar kDeleteGlyph = 0xE905;

    LocalPresetPopupItem(const std::string& inText, bool inDeletable, bool inCurrent,
                         LocalPresetPopupContext& ioContext);
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    bool IsDeletable() const { return mDeletable; }
    bool IsCurrent() const { return mCurrent; }

    juce::Colour mRowTextColour;

private:
    bool IsMenuHighlighted() const;

    juce::Font mGlyphFont;
    bool mDeletable;
    bool mCurrent;
    juce::Colour mHighlightedTextColour;
    LocalPresetPopupContext* mContext;
};

class LocalPresetComboboxBrowser : public ComboboxView, public LocalPresetManager::GuiHandler
{
public:
    static constexpr int kAbsentItem = 2147483647;
    static constexpr int kMaxNameLength = 256;

    explicit LocalPresetComboboxBrowser(const std::string& inName);
    ~LocalPresetComboboxBrowser() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The browser's own attributes (node, then its style).
    void ReadBrowserAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintOverlay(juce::Graphics& /*ioGraphics*/) override {}
    void OnPresetNameChanged(std::uint64_t inTarget, const std::string& inName) override;

    void RefreshDisplayedName(bool inKeepEmpty);
    void SetDisplayedName(const std::string& inName);
    bool SavePreset(const std::string& inName, bool inAsNew);
    // The "Ok" of the delete confirmation: removes the preset chosen by name,
    // wherever a rescan since has put it.
    bool DeletePendingPreset();
    void ShowManagerError();
    // Fills the menu; the ids of "Save", "Save As" and the custom entry come
    // back (kAbsentItem for an entry that is not there).
    void FillPopupMenu(LocalPresetPopupContext& ioContext, int& outSaveId, int& outSaveAsId, int& outCustomId);

    LocalPresetManager* GetManager() const { return mLocalPresetManager; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::string& GetCurrentName() const { return mCurrentName; }
    const std::string& GetPendingRemoval() const { return mPendingRemoval; }
    int GetTargetId() const { return mTargetId; }

    juce::Colour mBrowserTextColour{0};
    juce::Colour mBrowserHoverColour{0};
    std::string mHeader;
    bool mShowPresetName = false;
    bool mShowSave = false;
    std::string mNoneText = "None";
    std::string mCustomItem;
    bool mUseGlobal = false;

protected:
    bool RegisterSignalImpl(const std::string& inName) override;

    int mTargetId = 0;

private:
    void AddPresetEntry(LocalPresetPopupContext& ioContext, int inId, const std::string& inName, bool inUser,
                        std::string& ioLastFolder);
    void AddPresetItem(LocalPresetPopupContext& ioContext, int inId, const std::string& inText, bool inDeletable,
                       bool inCurrent);
    void OpenSaveAs();
    void AskForRemoval(int inIndex);
    // The position of the user preset named exactly inName, or -1.
    int UserIndexOf(const std::string& inName) const;

    std::string mCurrentName;
    int mCurrentIndex = -1;
    TextInputPopup* mSavePopup = nullptr;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    // The user preset whose removal waits for confirmation.
    std::string mPendingRemoval;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mCustomItemSignal;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mGlobalPresetSignal;
};

class LocalPresetComboboxBrowserControlled : public LocalPresetComboboxBrowser, public DeclarativeUI::IViewControlled
{
public:
    LocalPresetComboboxBrowserControlled(const std::string& inName,
                                         DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void UpdateViewFromModel(int inParamId) override;

    int mTargetIdOffset = 0;
};

void RegisterLocalPresetBrowserWidgets();

} // namespace Vorlake::JuceVorlakeLib
