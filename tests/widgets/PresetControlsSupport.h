// Helpers of the local preset browser and bank menu tests: a sandboxed shared
// data folder, GUI files with components and actions, the GUI's message and
// text input popups, and a scripted answer to popup menus.
#pragma once

#include "WidgetTestSupport.h"
#include "preset_log_capture.h"
#include "tests/support/MessagePopupParts.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "dialogs/XmlPopups.h"
#include "widgets/LocalPresetComboboxBrowser.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"

#include "basictools/Resources.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace presetcontrols
{
using namespace widgettest;

// A fresh resources instance whose program-data folder (and so the shared
// folder "Vorlake/Shared") lies in a temporary folder of its own. Comes first
// among the fixture's bases, before the widget fixture adds its paths.
struct SharedFolderSandbox
{
    SharedFolderSandbox()
        : mSandbox(fs::temp_directory_path() / ("kyv_presetcontrols_" + std::to_string(::getpid()))),
          mShared(mSandbox / "Vorlake" / "Shared")
    {
        fs::remove_all(mSandbox);
        fs::create_directories(mShared);
        const char* previous = std::getenv("KYV_PROGRAMDATA_DIR");
        mHadPrevious = previous != nullptr;
        if (mHadPrevious)
            mPrevious = previous;
        ::setenv("KYV_PROGRAMDATA_DIR", mSandbox.string().c_str(), 1);
        Vorlake::Resources::DestroyInstance();
    }
    ~SharedFolderSandbox()
    {
        if (mHadPrevious)
            ::setenv("KYV_PROGRAMDATA_DIR", mPrevious.c_str(), 1);
        else
            ::unsetenv("KYV_PROGRAMDATA_DIR");
        Vorlake::Resources::DestroyInstance();
        std::error_code ignored;
        fs::remove_all(mSandbox, ignored);
    }
    fs::path mSandbox;
    fs::path mShared;
    bool mHadPrevious = false;
    std::string mPrevious;
};

// One entry of a menu as the provider saw it.
struct MenuEntry
{
    int mId = 0;
    std::string mText;
    bool mEnabled = true;
    bool mSeparator = false;
    bool mHeader = false;
    // The row component of a preset row; valid only while the menu is shown.
    juce::Component* mRow = nullptr;
    bool mDeletable = false;
    bool mCurrent = false;
};

inline std::vector<MenuEntry> Entries(const juce::PopupMenu& inMenu)
{
    std::vector<MenuEntry> entries;
    juce::PopupMenu::MenuItemIterator it(inMenu);
    while (it.next())
    {
        const juce::PopupMenu::Item& item = it.getItem();
        MenuEntry entry{item.itemID, item.text.toStdString(), item.isEnabled, item.isSeparator, item.isSectionHeader};
        if (item.customComponent != nullptr && item.customComponent->getNumChildComponents() > 0)
        {
            entry.mRow = item.customComponent->getChildComponent(0);
            entry.mText = entry.mRow->getName().toStdString();
            if (const auto* row = dynamic_cast<const LocalPresetPopupItem*>(entry.mRow))
            {
                entry.mDeletable = row->IsDeletable();
                entry.mCurrent = row->IsCurrent();
            }
        }
        entries.push_back(entry);
    }
    return entries;
}

// The menu as a line: "A|B(current)|--|Global|--|Save(off)|Save As".
inline std::string Describe(const std::vector<MenuEntry>& inEntries)
{
    std::string text;
    for (const MenuEntry& entry : inEntries)
    {
        if (!text.empty())
            text += "|";
        text += entry.mSeparator ? std::string("--")
                                 : entry.mText + (entry.mEnabled ? "" : "(off)") + (entry.mCurrent ? "(current)" : "");
    }
    return text;
}

inline const MenuEntry* FindEntry(const std::vector<MenuEntry>& inEntries, const std::string& inText)
{
    for (const MenuEntry& entry : inEntries)
        if (!entry.mSeparator && entry.mText == inText)
            return &entry;
    return nullptr;
}

inline const std::string kPopups = R"(
    <message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">)" +
                                   kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup>
    <text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150" hide="1">
      <smartcomponent title="TextInputPopup Title" x="10" y="10" w="280" h="30"/>
      <smartcomponent title="TextInputPopup Message" x="10" y="45" w="280" h="20"/>
      <textbox title="TextInputPopup Text Entry" editable="1" x="10" y="75" w="280" h="30"/>
      <button title="TextInputPopup Buttons 1" x="190" y="110" w="100" h="30"/>
      <button title="TextInputPopup Buttons 2" x="80" y="110" w="100" h="30"/>
    </text-input-popup>)";

class PresetControlsTest : public SharedFolderSandbox, public WidgetBuildTest
{
protected:
    PresetControlsTest() { mLog.SetCategoryLevel("gui"); }
    ~PresetControlsTest() override { SetPopupMenuProvider(nullptr); }

    // Builds a GUI file with the popups, these components and these actions.
    bool BuildGui(const std::string& inComponents, const std::string& inActions)
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(600, 400);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << kPopups << inComponents
                            << "</components><actions>" << inActions << "</actions></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }

    // Answers every menu with the id inChoose gives for its entries (0: dismissed).
    void AnswerMenus(std::function<int(const std::vector<MenuEntry>&)> inChoose)
    {
        SetPopupMenuProvider([this, inChoose](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
            mMenus.push_back(Entries(inMenu));
            return inChoose(mMenus.back());
        });
    }
    // Answers with the entry of that text.
    void Choose(const std::string& inText)
    {
        AnswerMenus([inText](const std::vector<MenuEntry>& inEntries) {
            const MenuEntry* entry = FindEntry(inEntries, inText);
            return entry != nullptr ? entry->mId : 0;
        });
    }

    MessagePopup& Message() { return Get<MessagePopup>("MessagePopup"); }
    Vorlake::JuceVorlakeLib::TextInputPopup& TextInput()
    {
        return Get<Vorlake::JuceVorlakeLib::TextInputPopup>("TextInputPopup");
    }
    // Types the text into the text input popup and presses its "Ok".
    void EnterText(const std::string& inText)
    {
        auto& popup = TextInput();
        popup.GetTextEntry()->SetText(inText);
        popup.OnButtonClicked(popup.GetButtonSlot(0).mButton);
    }

    struct GuiLog : presettest::LogCapture
    {
        void SetCategoryLevel(const char* inCategory) { CLog::GetInstance()->SetCategoryLevel(inCategory, kLogDebug); }
    } mLog;
    std::vector<std::vector<MenuEntry>> mMenus;
};

} // namespace presetcontrols
