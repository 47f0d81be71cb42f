#include "actions/FilePathFormatter.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

std::unique_ptr<FilePathFormatter> FilePathFormatter::Create(const XmlNode& inNode, const std::string& inTitle,
                                                             SShared& ioShared, IViewControllerGenerator* inGenerator)
{
    std::vector<int> ids;
    if (XMLUtils::GetAttribute("param", &inNode, nullptr) != nullptr)
        ids.push_back(ReadParametersAttributes(&inNode, inTitle, ioShared).mParamId);
    auto formatter = std::make_unique<FilePathFormatter>(inTitle, ids.empty() ? nullptr : inGenerator, ids);
    formatter->ReadAttributes(inNode, ioShared);
    return formatter;
}

FilePathFormatter::FilePathFormatter(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inParamIds)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr)
{
    RegisterSignal<void(const std::string&)>("FilePath", &mFilePath);
    RegisterSignal<void(const std::string&)>("FileNameWithExt", &mFileNameWithExt);
    RegisterSignal<void(const std::string&)>("FileName", &mFileName);
    RegisterSignal<void(const std::string&)>("ParentFolderName", &mParentFolderName);
    if (HasController())
    {
        IBoundParameterController& controller = GetParameterController(-1);
        // A data parameter whose block is still empty (no path chosen yet)
        // is a data parameter all the same: its size is not the test.
        const auto* data = dynamic_cast<const IDataParameterController*>(&controller);
        if (data == nullptr || !data->IsDataParameter())
            KYV_THROW("[FilePathFormatter] Parameter ", GetDisplayName(-1), " is not a data.");
    }
    else
        RegisterSlot<void(const std::string&)>("FormatFilePath", [this](const std::string& inPath) { Format(inPath); });
}

FilePathFormatter::~FilePathFormatter()
{
    DisconnectIncomingConnections();
}

void FilePathFormatter::ReadAttributes(const XmlNode& inNode, SShared& ioShared)
{
    if (const XmlAttribute* name = XMLUtils::GetAttribute("empty-path-file-name", &inNode, nullptr))
        mEmptyPathFileName = ioShared.ExpandBase(std::string(XmlValue(name)));
    if (const XmlAttribute* folder = XMLUtils::GetAttribute("empty-path-parent-folder-name", &inNode, nullptr))
        mEmptyPathParentFolderName = ioShared.ExpandBase(std::string(XmlValue(folder)));
    mCheckIfPathExists =
        XMLUtils::GetBoolAttributeOrConstant("check-if-path-exists", &inNode, nullptr, true, ioShared.mDoubleConstants);
}

void FilePathFormatter::OnAllGUILoaded()
{
    if (HasController())
        FormatParameter();
}

void FilePathFormatter::UpdateViewFromModel(int /*inParamId*/)
{
    FormatParameter();
}

void FilePathFormatter::FormatParameter()
{
    const auto* data = dynamic_cast<const IDataParameterController*>(&GetParameterController(-1));
    if (data == nullptr)
        return;
    const std::vector<std::uint8_t> bytes = data->GetData();
    // The block is a zero-padded text: with its padding the path would fail
    // to resolve and no path would be shown for a file that exists.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    Format(std::string(bytes.begin(), end));
}

void FilePathFormatter::Format(const std::string& inPath)
{
    // Both separators count, as in the paths the presets store.
    fs::path path = fs::path(WithSlashes(inPath));
    if (!path.empty())
    {
        std::error_code error;
        fs::path canonical = fs::weakly_canonical(path, error);
        // A path the file system refuses is shown as no path at all: the
        // call comes from a slot or a parameter change, where an exception
        // would escape into the event loop and end the host.
        if (error)
        {
            CLog::Write("gui", kLogError, "[FilePathFormatter] ", GetListenerName(), ": can't read the path ", inPath,
                        ": ", error.message());
            path.clear();
        }
        else
            path = canonical;
    }
    if (mCheckIfPathExists && !path.empty())
    {
        std::error_code error;
        if (!fs::exists(path, error) || error)
            path.clear();
    }
    mFilePath(WithSlashes(path.generic_string()));
    const fs::path name = path.filename();
    mFileNameWithExt(name.empty() ? mEmptyPathFileName : WithSlashes(name.string()));
    mFileName(name.empty() ? mEmptyPathFileName : WithSlashes(name.stem().string()));
    const fs::path parent = path.parent_path();
    mParentFolderName(parent.empty() ? mEmptyPathParentFolderName : WithSlashes(parent.filename().string()));
}

} // namespace Vorlake::JuceVorlakeLib
