// The preset browser's filter lists, as far as the bank filters need them:
// `SimpleFilledComponent` lists the entries of one filter category (one child
// per entry), a `SmartFilledController` pushes its entry list to the lists
// registered with it, and `SmartFilledBankImage` / `SmartFilledBankList` show
// the preset banks, with images or as a list.
//
// The browser's own filtering, menus and queries build on these later; only
// the entry lists, their accessibility and the reaction to a changed bank are
// here.
#pragma once

#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/SmartFilledController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// The texts the filter widgets read from their node.
struct SmartFilledWidgetAttributes
{
    std::string mCategory;
    std::string mEntryStyle;
    int mEntryHeight = 20;
};

class SimpleFilledComponent : public DeclarativeUI::SmartComponent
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

protected:
    SmartFilledWidgetAttributes mAttributes;

private:
    std::vector<std::string> mEntries;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mEntryComponents;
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
    void SetupEntry(DeclarativeUI::SmartComponent& ioEntry, const std::string& inName) override;
    std::string GetImageName(const std::string& inEntry) const { return inEntry + mImageExtension; }

private:
    std::string mImageExtension;
};

// The bank item logic shared by the two bank filters.
template <class T>
class ISmartFilledBank : public T
{
public:
    using T::T;
};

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
