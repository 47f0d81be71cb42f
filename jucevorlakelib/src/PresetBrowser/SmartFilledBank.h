// The bank filters of the preset browser: SmartFilledBankImage and
// SmartFilledBankList show the preset banks, with images or as a list, over
// the filter entry list.
//
// The bank filters add the right-click bank menu of user banks: delete,
// rename and export the bank, import or delete its square image.
#pragma once

#include "PresetBrowser/SmartFilledComponent.h"
#include "PresetBrowser/SmartFilledController.h"
#include "PresetBrowser/SmartFilledImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
} // namespace DeclarativeUI

// -- Bank images ------------------------------------------------------------------------------
// A bank name as a file name: the name itself when it is a plain file name,
// else every character that could leave or confuse the folder ("/", "\",
// control characters, a name of dots only) replaced by "_". The result never
// names anything outside the folder it is joined to.
std::string BankImageFileStem(const std::string& inBankName);
// The packs image folder + the bank's file stem + ".png". Throws
// std::runtime_error when there is no shared folder.
std::filesystem::path BankImagePath(const std::string& inBankName);
// BankImagePath when that file exists; empty otherwise (and without a shared folder).
std::string ExistingBankImagePath(const std::string& inBankName);
// "Factory", "Vintage Factory" and the companion product's factory bank.
bool IsFactoryBankName(const std::string& inBankName);

// The bank menu shared by the two bank filters (T: SmartFilledWithImage or
// SmartFilledComponent). Only user banks of the browser controller get it.
template <class T>
class ISmartFilledBank : public T
{
public:
    // Picks the image file to import ("" when cancelled): title, pattern.
    using ImageFileChooser = std::function<std::string(const std::string& inTitle, const std::string& inPattern)>;
    // Null restores the system's file chooser.
    static void SetImageFileChooser(ImageFileChooser inChooser);

    using T::T;
    ~ISmartFilledBank() override = default;

    // A right click on a user bank's entry runs the bank menu; any other
    // click selects as the filter does.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    // Replaces the bank image with inImage (none: removes it). The new file is
    // written beside the old one and renamed over it, so a failed write keeps
    // the old image; false (logged) on failure.
    bool SetBankImage(const std::string& inBankName, const std::filesystem::path& inPath,
                      const std::optional<juce::Image>& inImage);
    // The "Ok" of the delete confirmation: false without a browser controller.
    bool DeleteBank();
    void RenameBank(const std::string& inOldName, const std::string& inNewName);
    void ShowBankMessage(const std::string& inTitle, const std::string& inText);
    const std::string& GetBankToDelete() const { return mBankToDelete; }
    // The image file changed: the lists show it.
    virtual void OnBankImageChanged(const std::string& inImagePath) { OnBankChanged(inImagePath); }
    // A bank (or its image, by name) changed: the lists show it again.
    virtual void OnBankChanged(const std::string& inImageName) = 0;

    static constexpr int kMaxBankNameLength = 24;

private:
    IPresetBrowserBanks* GetBrowser() const;
    void ImportImage(const std::string& inBankName, const std::filesystem::path& inPath);
    juce::PopupMenu::Item MenuItem(int inId, const std::string& inText, juce::juce_wchar inGlyph);

    std::string mBankToDelete;
};

extern template class ISmartFilledBank<SmartFilledWithImage>;
extern template class ISmartFilledBank<SmartFilledComponent>;

class SmartFilledBankImage : public ISmartFilledBank<SmartFilledWithImage>
{
public:
    class SmartFilledBankImageAH : public juce::AccessibilityHandler
    {
    public:
        explicit SmartFilledBankImageAH(juce::Component& inComponent)
            : juce::AccessibilityHandler(inComponent, juce::AccessibilityRole::ignored)
        {
        }
    };
    static constexpr const char* kHelpText =
        ": preset bank. Navigate through banks with Tab, Press Enter to select one or Escape to stop browsing.";

    using ISmartFilledBank<SmartFilledWithImage>::ISmartFilledBank;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);

    // The entry set up as a list with images shows it (its picture from the
    // controller's image of the bank), then the bank list's help text.
    void OnElementUpdated(EditableButton& ioElement, const std::string& inName, bool inSelected,
                          bool inMatching) override;
    // The image of that name is read again from its file and the lists show it.
    void OnBankChanged(const std::string& inImageName) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

class SmartFilledBankList : public ISmartFilledBank<SmartFilledComponent>
{
public:
    using ISmartFilledBank<SmartFilledComponent>::ISmartFilledBank;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);
    void OnBankChanged(const std::string& inImageName) override;
};

void RegisterSmartFilledBankWidgets();

} // namespace Vorlake::JuceVorlakeLib
