// Picks a file, several files or a folder through the platform's file dialog,
// stores the chosen path in a data parameter (256 bytes, zero-padded) and
// announces it through named signals. Opens on a slot call or a click on a
// named child. Dialog answers come from a replaceable provider so that tests
// and the UI probe choose instead of a person.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class FileNavigator : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr std::size_t kPathBlockSize = 256;

    // What a dialog is asked: title, start location, patterns and the
    // toolkit's file-browser flags.
    struct DialogRequest
    {
        std::string mTitle;
        juce::File mStart;
        std::string mPatterns;
        int mFlags = 0;
    };
    // The chosen files in the dialog's order; empty when cancelled.
    using DialogProvider = std::function<juce::Array<juce::File>(const DialogRequest&)>;
    // Null restores the platform's modal dialog.
    static void SetDialogProvider(DialogProvider inProvider);

    FileNavigator(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId,
                  const std::string& inWildcard);
    ~FileNavigator() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    virtual bool OpenFile(bool inNotify);
    virtual bool OpenFiles(bool inNotify);
    virtual bool OpenFolder(bool inNotify);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    const juce::File& GetDefaultPath() const { return mDefaultPath; }
    const juce::File& GetLastPath() const { return mLastPath; }
    const std::string& GetChosenPath() const { return mChosenPath; }
    // The slot "UseDefaultPath": dialogs start in the default path instead of the last one.
    void SetUseDefaultPath(bool inUse) { mUseDefaultPath = inUse; }

private:
    juce::Array<juce::File> ShowDialog(const std::string& inTitle, int inFlags) const;
    void WritePathToParameter(int inParamId, const std::string& inUtf8Path);
    // The single-file and folder dialogs: the first result, written and signalled.
    bool OpenSingle(const std::string& inTitle, int inFlags, bool inFolder,
                    DeclarativeUI::SignalOf<void(const std::string&)>& ioSignal, bool inNotify);

    std::string mSelectorName;
    DeclarativeUI::SmartComponent* mSelector = nullptr;
    std::string mFileTitle = "Please select a file to load...";
    std::string mFilesTitle = "Please select one or multiple files to load...";
    std::string mFolderTitle = "Please select a folder to load...";
    juce::File mDefaultPath;
    juce::File mLastPath;
    std::string mWildcard = "*";
    std::string mChosenPath;
    bool mUseDefaultPath = false;
    DeclarativeUI::SignalOf<void(const std::string&)> mFileChanged;
    DeclarativeUI::SignalOf<void(const std::string&)> mMultiFileChanged;
    DeclarativeUI::SignalOf<void(const std::string&)> mFolderChanged;
    DeclarativeUI::SignalOf<void()> mFileChangedVoid;
};

void RegisterFileNavigatorWidget();

} // namespace Vorlake::JuceVorlakeLib
