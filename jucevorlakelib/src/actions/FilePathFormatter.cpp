#include "actions/FilePathFormatter.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

// Paths are UTF-8 in std::string: the native encoding of the platforms built here.

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
std::string WithSlashes(std::string inText)
{
    std::replace(inText.begin(), inText.end(), '\\', '/');
    return inText;
}
} // namespace

std::unique_ptr<FilePathFormatter> FilePathFormatter::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    std::vector<int> ids;
    if (inNode.first_attribute("param") != nullptr)
        ids.push_back(ReadParametersAttributes(&inNode, inTitle, shared).mParamId);
    auto formatter = std::make_unique<FilePathFormatter>(inTitle, &ioBuilder, ids);
    if (const XmlAttribute* name = inNode.first_attribute("empty-path-file-name"))
        formatter->mEmptyPathFileName = shared.ExpandConstants(std::string(XmlValue(name)));
    if (const XmlAttribute* folder = inNode.first_attribute("empty-path-parent-folder-name"))
        formatter->mEmptyPathParentFolderName = shared.ExpandConstants(std::string(XmlValue(folder)));
    if (const XmlAttribute* check = inNode.first_attribute("check-if-path-exists"))
        formatter->mCheckIfPathExists = XMLUtils::ParseBoolAttributeWithConstants(
            check, inTitle, shared.mDoubleConstants, shared.mStringConstants, false);
    return formatter;
}

FilePathFormatter::FilePathFormatter(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inParamIds)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr), mBound(!inParamIds.empty())
{
    RegisterSignal<void(const std::string&)>("FilePath", &mFilePath);
    RegisterSignal<void(const std::string&)>("FileNameWithExt", &mFileNameWithExt);
    RegisterSignal<void(const std::string&)>("FileName", &mFileName);
    RegisterSignal<void(const std::string&)>("ParentFolderName", &mParentFolderName);
    if (mBound)
    {
        IBoundParameterController& controller = GetParameterController(inParamIds.front());
        auto* data = dynamic_cast<IDataParameterController*>(&controller);
        if (data == nullptr || data->GetDataSize() == 0)
            KYV_THROW("[FilePathFormatter] Parameter ", controller.GetTitle(), " is not a data.");
    }
    else
        RegisterSlot<void(const std::string&)>("FormatFilePath", [this](const std::string& inPath) { Format(inPath); });
}

void FilePathFormatter::OnAllGUILoaded()
{
    if (mBound)
        FormatParameter();
}

void FilePathFormatter::UpdateViewFromModel(int /*inParamId*/)
{
    FormatParameter();
}

void FilePathFormatter::FormatParameter()
{
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(-1));
    if (data == nullptr)
        return;
    const std::vector<std::uint8_t> block = data->GetData();
    // The block is a zero-terminated text padded to the parameter's size.
    const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
    Format(std::string(block.begin(), end));
}

void FilePathFormatter::Format(const std::string& inPath)
{
    // Stored paths may carry the other platform's separators.
    fs::path path;
    try
    {
        const fs::path input = fs::path(WithSlashes(inPath));
        if (!input.empty())
        {
            std::error_code error;
            path = fs::weakly_canonical(input, error);
            if (error)
            {
                CLog::Write("gui", kLogError, "[FilePathFormatter] ", GetListenerName(), ": path ", inPath,
                            " rejected: ", error.message(), "; shown as empty");
                path.clear();
            }
            else if (mCheckIfPathExists)
            {
                const fs::file_status status = fs::status(path, error);
                if (error || status.type() == fs::file_type::not_found)
                    path.clear();
            }
        }
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "[FilePathFormatter] ", GetListenerName(), ": path ", inPath,
                    " rejected: ", inError.what(), "; shown as empty");
        path.clear();
    }
    mFilePath(WithSlashes(path.string()));
    const fs::path name = path.filename();
    mFileNameWithExt(!name.empty() ? WithSlashes(name.string()) : mEmptyPathFileName);
    mFileName(!name.empty() ? WithSlashes(name.stem().string()) : mEmptyPathFileName);
    const fs::path parent = path.parent_path();
    mParentFolderName(!parent.empty() ? WithSlashes(parent.filename().string()) : mEmptyPathParentFolderName);
}

} // namespace Vorlake::JuceVorlakeLib
