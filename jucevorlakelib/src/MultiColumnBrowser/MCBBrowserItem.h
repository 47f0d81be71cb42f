// The row of the multi-column browsers ("MCBBrowsertextitem"): shows the
// entry's text, and can show per-entry background images, an entry icon and
// a selected-state icon chosen through an item conversion file.
#pragma once

#include "MultiColumnBrowser/IMCBBrowserItem.h"

#include <tsl/robin_map.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class MCBBrowserItem : public IMCBBrowserItem
{
public:
    // The entry text of the declared item.
    static constexpr const char* kDeclaredText = "Declared_Template";

    MCBBrowserItem(const std::string& inName, DeclarativeUI::SShared* inShared, const std::string& inEntryText);
    ~MCBBrowserItem() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // -- Overrides, in this order -------------------------------------------------------
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    juce::Image GetStateImage(bool inOn) const override;
    void SetSelected(bool inSelected, bool inNotify) override;
    std::unique_ptr<IMCBBrowserItem> Clone(const std::string& inName) override;
    void ApplyState(const IMCBBrowserItem* inTemplate, int inState) override;
    // Shows the last path component of the text.
    void SetItemText(const std::string& inText) override;
    void CreateIcons(const IMCBBrowserItem* inTemplate, bool inIsLeaf, bool inDeletable) override;
    void ReadItemAttributes(const XmlNode& inNode) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    void OnItemShown() override {}
    void OnItemHidden() override {}

    const std::string& GetEntryText() const { return mEntryText; }
    // The icon file the entry's icon copy was given (empty without an icon).
    const std::string& GetItemIconPath() const { return mItemIconPath; }
    DeclarativeUI::SmartComponent* GetItemIcon() const { return mItemIcon; }

    std::string mImageFolder;
    std::string mImageExtension;
    bool mImageIsBackground = false;
    std::string mIconFolder;
    std::string mConversionFile;
    bool mUseDefaultFactoryIcon = true;

private:
    // Fills the image and icon names from "item-conversion-file".
    void ReadConversionFile();

    std::string mEntryText;
    std::string mItemIconPath;
    DeclarativeUI::SmartComponent* mSelectedIcon = nullptr;
    const DeclarativeUI::SmartComponent* mSelectedIconTemplate = nullptr;
    DeclarativeUI::SmartComponent* mItemIcon = nullptr;
    const DeclarativeUI::SmartComponent* mItemIconTemplate = nullptr;
    tsl::robin_map<std::string, std::string> mImageNames;
    tsl::robin_map<std::string, std::string> mIconNames;
};

} // namespace Vorlake::JuceVorlakeLib
