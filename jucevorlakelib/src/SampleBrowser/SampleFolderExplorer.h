// A sample list turned into a folder tree: sub-folders before sample files,
// folders opened and closed in place (their content inserted under them,
// indented by depth), the open path remembered so that a refill opens it
// again, and a keyboard cursor of its own. A folder that cannot be listed
// when it is opened is logged and stays closed.
#pragma once

#include "SampleBrowser/NewSampleBrowserList.h"

namespace Vorlake::JuceVorlakeLib
{

class SampleFolderExplorer : public NewSampleList
{
public:
    explicit SampleFolderExplorer(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void FillItems(bool inFactory, bool inWithDefault) override;
    void ItemClicked(NewSampleBrowserItem* inItem, bool inNotify) override;
    int LayoutItems() override;
    bool keyPressed(const juce::KeyPress& inKey) override;

    std::int64_t GetCursor() const { return mCursor; }
    const std::vector<std::string>& GetOpenPath() const { return mOpenPath; }
    float GetIndent() const { return mIndent; }

private:
    // Inserts the folder's content as rows from inIndex; false (nothing
    // inserted) when the folder cannot be listed.
    bool ListFolderInto(const std::string& inFolder, std::int64_t inIndex, std::int64_t inDepth, bool inFactory);
    void InsertRow(const std::string& inName, std::int64_t inIndex, bool inFolder, std::int64_t inDepth,
                   bool inFactory);
    void RestoreOpenFolders();
    void ApplyToggles();
    void SetCursorToRow(NewSampleBrowserItem* inItem);
    void RememberOpenPath(NewSampleBrowserItem* inItem);
    // The cue row (row 0 without a cue) chosen, with the selection flag given.
    void ChooseCueRow(bool inFlag);

    float mIndent = 20.0f;
    std::int64_t mCursor = -1;
    std::vector<std::string> mOpenPath;
};

} // namespace Vorlake::JuceVorlakeLib
