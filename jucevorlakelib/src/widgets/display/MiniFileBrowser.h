// A small file picker shaped as a combo box: the closed box shows the current
// file's name, a click lists the files of the configured folders with
// optional Save, Save As, Delete and Open entries. It writes no file itself:
// saving tells the connected actions where to save ("SaveFile"). The
// controlled variant keeps the current path and name in two data parameters.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/Combobox.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
class MessagePopup;
} // namespace DeclarativeUI
class TextInputPopup;

class MiniFileBrowser : public ComboboxView
{
public:
    enum Kind
    {
        kFolder = 0,
        kSeparator,
        kSave,
        kSaveAs,
        kDelete,
        kOpen
    };
    enum FolderFlags
    {
        kReadOnly = 1,
        kCreateIfMissing = 2,
        kHidden = 4
    };
    struct Entry
    {
        int mKind = kFolder;
        std::string mText;
        std::string mExtension;
        int mFlags = 0;
    };
    // Answers the "Open" file chooser (title, filter) with a path, or nothing
    // when dismissed; null restores the toolkit's chooser.
    using FileChooserProvider = std::function<std::optional<std::string>(const std::string&, const std::string&)>;
    static void SetFileChooserProvider(FileChooserProvider inProvider);

    static constexpr int kNameLengthLimit = 32;
    static constexpr const char* kAllowedNameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

    explicit MiniFileBrowser(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // ".vel" from "*.VEL"; empty without a dot.
    static std::string ReduceExtension(const std::string& inPiece);
    // Why a typed Save As name is refused; empty when it names a file of the
    // target folder. The name rules refuse a separator, a colon and a name of
    // dots only, so an accepted name never writes outside the folder; dots
    // inside a name ("Pad..v2") are a file's own.
    static std::string SaveAsRefusal(const std::string& inName);
    static bool IsPlainFileName(const std::string& inName) { return SaveAsRefusal(inName).empty(); }
    static constexpr const char* kRefusedPathText =
        "A file name cannot hold \"/\", \"\\\" or \":\", nor be only dots: choose another name.";

    virtual void Save();
    virtual void SaveAs(const std::string& inExtension);
    virtual void SelectFile(const std::string& inPath);
    virtual void DeleteCurrentFile();
    virtual void OpenFile();
    virtual void ShowFileName(const std::string& inText);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintOverlay(juce::Graphics& /*ioGraphics*/) override {}

    void RescanFiles();
    // Adds each counted file of the folder to the known files and, with a
    // menu, an item (the "Default" file first); item ids index ioActions.
    void ScanFolder(const std::string& inFolder, juce::PopupMenu* ioMenu,
                    std::vector<std::function<void()>>* ioActions);
    juce::PopupMenu BuildMenu(std::vector<std::function<void()>>& outActions);
    void ApplySelectedFile(const std::string& inPath);
    void StepOrFindFile(const std::string& inText);
    // The validation of the Save As popup: true closes it.
    bool ConfirmSaveAs(const std::string& inName, const std::string& inExtension, const std::string& inFolder);

    const std::string& GetCurrentFile() const { return mCurrentFile; }
    const std::set<std::string>& GetKnownFiles() const { return mKnownFiles; }
    const std::vector<Entry>& GetEntries() const { return mEntries; }

    std::vector<Entry> mEntries;
    std::vector<std::string> mExtensions;
    std::string mEmptySelectionText;

protected:
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    void Emit(std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>>& ioSignal, const std::string& inText);

    std::string mCurrentFile;

private:
    bool AddFolderToMenu(const Entry& inEntry, juce::PopupMenu& ioMenu, std::vector<std::function<void()>>& ioActions);

    std::set<std::string> mKnownFiles;
    TextInputPopup* mTextInputPopup = nullptr;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mFileNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mFileNameWithExtensionChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mFilePathChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mSaveFile;
};

class MiniFileBrowserControlled : public MiniFileBrowser, public DeclarativeUI::ViewControlledWithParamList
{
public:
    MiniFileBrowserControlled(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                              const DeclarativeUI::ParametersAttributes& inRecord);
    void SelectFile(const std::string& inPath) override;
    void ShowFileName(const std::string& inText) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    std::string ReadText(int inParamId);
    void WriteText(int inParamId, const std::string& inText);

    int mPathParam;
    int mNameParam;
};

void RegisterMiniFileBrowserWidget();

} // namespace Vorlake::JuceVorlakeLib
