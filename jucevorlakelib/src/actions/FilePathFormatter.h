// The "file-path-formatter" action: turns a file path (from a data parameter
// or from its slot) into the whole path, the file name with and without
// extension and the name of the containing folder, sent as four signals.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

namespace DeclarativeUI
{
class UIBuilder;
} // namespace DeclarativeUI

class FilePathFormatter : public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<FilePathFormatter> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inTitle);
    // An empty list: the path comes from the slot "FormatFilePath".
    FilePathFormatter(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const std::vector<int>& inParamIds);

    void OnAllGUILoaded() override;
    void UpdateViewFromModel(int inParamId) override;
    // Formats a UTF-8 path and emits the four texts.
    void Format(const std::string& inPath);

    std::string mEmptyPathFileName;
    std::string mEmptyPathParentFolderName;
    bool mCheckIfPathExists = true;

private:
    void FormatParameter();

    DeclarativeUI::SignalOf<void(const std::string&)> mFilePath;
    DeclarativeUI::SignalOf<void(const std::string&)> mFileNameWithExt;
    DeclarativeUI::SignalOf<void(const std::string&)> mFileName;
    DeclarativeUI::SignalOf<void(const std::string&)> mParentFolderName;
    bool mBound;
};

} // namespace Vorlake::JuceVorlakeLib
