// The "file-path-formatter" action: sends the parts of a file path (whole
// path, name with and without extension, parent folder name) as string
// signals, from a data parameter holding the path or from its slot.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class FilePathFormatter : public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::IViewControlled
{
public:
    static std::unique_ptr<FilePathFormatter> Create(const XmlNode& inNode, const std::string& inTitle,
                                                     DeclarativeUI::SShared& ioShared,
                                                     DeclarativeUI::IViewControllerGenerator* inGenerator);

    FilePathFormatter(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const std::vector<int>& inParamIds);
    ~FilePathFormatter() override;

    void ReadAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void OnAllGUILoaded() override;
    void UpdateViewFromModel(int inParamId) override;
    // Emits the four parts of the path (UTF-8), always all four, in order.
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
};

} // namespace Vorlake::JuceVorlakeLib
