// The preset browser's filter lists, as far as the bank filters need them:
// `SimpleFilledComponent` lists the entries of one filter category (one child
// per entry), a `SmartFilledController` pushes its entry list to the lists
// registered with it, and `SmartFilledBankImage` / `SmartFilledBankList` show
// the preset banks, with images or as a list.
//
// The bank filters add the right-click bank menu of user banks: delete,
// rename and export the bank, import or delete its square image.
//
// The browser's own filtering and queries build on these later; only the
// entry lists, the selection click, their accessibility, the bank menu and
// the reaction to a changed bank are here.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/SmartFilledController.h"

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
class MessagePopup;
class UIBuilder;
} // namespace DeclarativeUI
class TextInputPopup;

// The texts the filter widgets read from their node.
struct SmartFilledWidgetAttributes
{
    std::string mCategory;
    std::string mEntryStyle;
    int mEntryHeight = 20;
};

// The entry button of the filter lists; its text is the entry name.
class EditableButton : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;
};

class SimpleFilledComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    class SimpleFilledComponentDefaultAH : public juce::AccessibilityHandler
    {
    public:
        explicit SimpleFilledComponentDefaultAH(juce::Component& inComponent)
            : juce::AccessibilityHandler(inComponent, juce::AccessibilityRole::button)
        {
        }
    };
    class SimpleFilledComponentIgnoredAH : public juce::AccessibilityHandler
    {
    public:
        explicit SimpleFilledComponentIgnoredAH(juce::Component& inComponent)
            : juce::AccessibilityHandler(inComponent, juce::AccessibilityRole::ignored)
        {
        }
    };

    SimpleFilledComponent(const std::string& inTitle, const SmartFilledWidgetAttributes& inAttributes);
    ~SimpleFilledComponent() override;

    // The name of the entry the lists keep last for adding an item.
    virtual std::string GetAddEntryName() const { return " + "; }
    // Called for each entry child with its name after the list changed.
    virtual void SetupEntry(DeclarativeUI::SmartComponent& ioEntry, const std::string& inName);
    virtual void OnBankChanged(const std::string& /*inImageName*/) {}

    // One child per entry, stacked from the top, each set up by SetupEntry.
    void SetEntries(const std::vector<std::string>& inEntries);
    const std::vector<std::string>& GetEntries() const { return mEntries; }
    DeclarativeUI::SmartComponent* GetEntryComponent(std::size_t inIndex) const;

    void SetController(SmartFilledController* inController);
    SmartFilledController* GetController() const { return mController; }
    // Set by the accessibility layers for lists the keyboard can reach.
    void SetAccessible(bool inAccessible);
    bool IsAccessible() const { return mAccessible; }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    // A click on an entry selects it in the filter, or deselects it.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

protected:
    SmartFilledWidgetAttributes mAttributes;

private:
    std::vector<std::string> mEntries;
    std::vector<std::unique_ptr<EditableButton>> mEntryComponents;
    SmartFilledController* mController = nullptr;
    bool mAccessible = false;
};

class SmartFilledComponent : public SimpleFilledComponent
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;
};

// Entries shown with an image each: the image named after the entry (its
// name followed by the image extension).
class SmartFilledWithImage : public SmartFilledComponent
{
public:
    SmartFilledWithImage(const std::string& inTitle, const SmartFilledWidgetAttributes& inAttributes,
                         std::string inImageExtension);
    // The entry's image: its file in the packs image folder when there is
    // one, else the image of that name found in the resources.
    void SetupEntry(DeclarativeUI::SmartComponent& ioEntry, const std::string& inName) override;
    std::string GetImageName(const std::string& inEntry) const;

private:
    std::string mImageExtension;
};

// -- Bank images ------------------------------------------------------------------------------
// A bank name as a file name: the name itself when it is a plain file name,
// else every character that could leave or confuse the folder ("/", "\",
// control characters, a name of dots only) replaced by "_". The result never
// names anything outside the folder it is joined to.
std::string BankImageFileStem(const std::string& inBankName);
// The packs image folder + the bank's file stem + ".png". Throws
// std::runtime_error when there is no shared folder.
std::filesystem::path BankImagePath(const std::string& inBankName);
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
    // The image file changed: the leaf shows it.
    virtual void OnBankImageChanged(const std::string& inImagePath) = 0;
    // Finds the GUI's "MessagePopup" and "TextInputPopup" (either may be absent).
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    static constexpr int kMaxBankNameLength = 24;

private:
    IPresetBrowserBanks* GetBrowser() const;
    void ImportImage(const std::string& inBankName, const std::filesystem::path& inPath);
    juce::PopupMenu::Item MenuItem(int inId, const std::string& inText, juce::juce_wchar inGlyph);

    std::string mBankToDelete;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;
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

    void SetupEntry(DeclarativeUI::SmartComponent& ioEntry, const std::string& inName) override;
    // The image of that name is read again from its file and the lists show it.
    void OnBankChanged(const std::string& inImageName) override;
    void OnBankImageChanged(const std::string& inImagePath) override { OnBankChanged(inImagePath); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

class SmartFilledBankList : public ISmartFilledBank<SmartFilledComponent>
{
public:
    using ISmartFilledBank<SmartFilledComponent>::ISmartFilledBank;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inTitle);
    void OnBankChanged(const std::string& inImageName) override;
    void OnBankImageChanged(const std::string& inImagePath) override { OnBankChanged(inImagePath); }
};

void RegisterSmartFilledBankWidgets();

} // namespace Vorlake::JuceVorlakeLib
