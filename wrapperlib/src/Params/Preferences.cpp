#include "Params/Preferences.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/TextEncoding.h"
#include "basictools/XmlTools.h"
#include "platform/win32/Win32.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace Vorlake::WrapperLib
{

void LogPreferenceFileError(std::string_view inCategory, const char* inMessage, const std::string& inPath,
                            const char* inException)
{
    if (!CLog::GetInstance()->IsEnabled(inCategory, kLogError))
        return;
    std::string line = std::string(inMessage) + inPath;
    if (inException != nullptr)
        line += std::string(" : ") + inException;
    CLog::Write(inCategory, kLogError, line);
}

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char inChar)
{
    if (inChar >= 'A' && inChar <= 'Z')
        return inChar - 'A';
    if (inChar >= 'a' && inChar <= 'z')
        return inChar - 'a' + 26;
    if (inChar >= '0' && inChar <= '9')
        return inChar - '0' + 52;
    if (inChar == '+')
        return 62;
    if (inChar == '/')
        return 63;
    return -1;
}

// "%f" of the float widened to double (0.5 -> "0.500000"), always with a
// '.': the reader below takes '.' whatever the locale, so a host running with
// a decimal comma would otherwise save "0,500000" and every value would read
// back cut at the comma.
std::string FormatValue(float inValue)
{
    return FormatFixed(static_cast<double>(inValue));
}

// The value of an entry; nullopt (logged) for one that is not a finite number,
// which would otherwise be applied and written back as read.
std::optional<float> ParseValue(std::string_view inText, const std::string& inName, const std::string& inSource)
{
    const float value = static_cast<float>(ParseDoubleLikeStrtod(inText));
    if (std::isfinite(value))
        return value;
    CLog::Write("gui", kLogError, " Error while reading preferences ", inSource, " : ", inName, " skipped: \"",
                inText.substr(0, 40), "\" is not a finite number ", KYV_LOG_HERE);
    return std::nullopt;
}

// Renames an unreadable file to NAME.broken, replacing an older one, so that
// one copy is kept for the user and the next start begins with defaults.
void SetBrokenFileAside(const std::filesystem::path& inPath)
{
    std::filesystem::path aside = inPath;
    aside += ".broken";
    std::error_code error;
    std::filesystem::rename(inPath, aside, error);
    if (error)
        CLog::Write("gui", kLogError, " The unreadable preferences file ", PathToGenericUtf8(inPath),
                    " could not be set aside: ", error.message(), " ", KYV_LOG_HERE);
    else
        CLog::Write("gui", kLogWarning, " The unreadable preferences file ", PathToGenericUtf8(inPath),
                    " was renamed to ", PathToGenericUtf8(aside), "; the defaults are used ", KYV_LOG_HERE);
}

// A character reference to code 0 ("&#0;", "&#;") reads as a NUL byte, which no
// XML file can hold: it is dropped here, so that what is saved reads back.
std::string TextWithoutNul(std::string_view inText, const std::string& inSource)
{
    std::string text(inText);
    const auto end = std::remove(text.begin(), text.end(), '\0');
    if (end != text.end())
    {
        text.erase(end, text.end());
        CLog::Write("gui", kLogWarning, " Preferences file ", inSource,
                    ": a character reference to code 0 was dropped from \"", text, "\" ", KYV_LOG_HERE);
    }
    return text;
}

// A name or text that is not valid UTF-8 could be read but never written back:
// every later save of the preferences would fail. Its entry is skipped.
bool IsSavableText(std::string_view inText, const std::string& inSource, std::string_view inElement)
{
    if (utf8::is_valid(inText.begin(), inText.end()))
        return true;
    CLog::Write("gui", kLogError, " Error while reading preferences ", inSource, " : element ", inElement,
                " skipped: its name or value is not valid UTF-8 ", KYV_LOG_HERE);
    return false;
}

} // namespace

std::string EncodeBase64(const std::uint8_t* inBytes, std::size_t inSize)
{
    std::string text;
    text.reserve((inSize + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= inSize; i += 3)
    {
        const std::uint32_t group = (inBytes[i] << 16) | (inBytes[i + 1] << 8) | inBytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    if (i < inSize)
    {
        const bool two = i + 1 < inSize;
        const std::uint32_t group = (inBytes[i] << 16) | (two ? inBytes[i + 1] << 8 : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += two ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

bool DecodeBase64(std::string_view inText, std::vector<std::uint8_t>& outBytes)
{
    outBytes.clear();
    outBytes.reserve(inText.size() / 4 * 3);
    if (inText.size() % 4 != 0)
    {
        // Decode the complete groups for the caller's diagnostics, then fail.
        std::vector<std::uint8_t> partial;
        DecodeBase64(inText.substr(0, inText.size() / 4 * 4), partial);
        outBytes = std::move(partial);
        return false;
    }
    for (std::size_t i = 0; i < inText.size(); i += 4)
    {
        const bool last = i + 4 == inText.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k)
        {
            const char c = inText[i + static_cast<std::size_t>(k)];
            if (c == '=')
            {
                // Padding only fills the end of the last group: a "=" inside
                // the text, or a character after one, is a damaged entry, and
                // decoding on would store bytes of the wrong length and value
                // that the owner then applies as if they were the saved data.
                if (!last || k < 2)
                    return false;
                values[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0)
                return false;
            values[k] = Base64Value(c);
            if (values[k] < 0)
                return false;
        }
        const std::uint32_t group =
            (static_cast<std::uint32_t>(values[0]) << 18) | (static_cast<std::uint32_t>(values[1]) << 12) |
            (static_cast<std::uint32_t>(values[2]) << 6) | static_cast<std::uint32_t>(values[3]);
        outBytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2)
            outBytes.push_back(static_cast<std::uint8_t>((group >> 8) & 0xFF));
        if (padding < 1)
            outBytes.push_back(static_cast<std::uint8_t>(group & 0xFF));
    }
    return true;
}

// -- Location -------------------------------------------------------------------------

namespace
{
// The product an installation folder belongs to: the folder's own name, or for
// a plug-in bundle (NAME.vst3/Contents) the bundle's name without extension.
std::string ProductOfInstallation(const std::string& inInstallation)
{
    const std::string name = GetFileName(inInstallation);
    if (name != "Contents")
        return name;
    const std::string bundle = GetFileName(GetParentDirectory(inInstallation));
    return bundle.empty() ? name : RemoveFileExtension(bundle);
}
} // namespace

void Preferences::SetFolder(const std::string& inFolder)
{
    SetFolder(inFolder, Resources::GetInstance()->GetProductName());
}

void Preferences::SetFolder(const std::string& inFolder, const std::string& inProductName)
{
    const std::string installation = GetParentDirectory(inFolder);
    const std::string former = installation + "/tmp/" + kFileName;
    const std::string userFolder =
        GetUserPreferencesFolder(inProductName.empty() ? ProductOfInstallation(installation) : inProductName);
    if (userFolder.empty())
    {
        mFilePath = former;
        mFormerFilePath.clear();
        return;
    }
    mFilePath = userFolder + "/" + kFileName;
    mFormerFilePath = former;
    // Earlier versions named the user's folder after the installation folder
    // ("x64" in the flat layout): a file kept there is read until the
    // product's own exists.
    const std::string folderNamed = GetUserPreferencesFolder(ProductOfInstallation(installation)) + "/" + kFileName;
    std::error_code error;
    if (folderNamed != mFilePath && std::filesystem::is_regular_file(std::filesystem::u8path(folderNamed), error))
        mFormerFilePath = folderNamed;
}

std::string Preferences::GetUserPreferencesFolder(const std::string& inProductName)
{
    const std::string userFolder = GetKnownFolderPath(FOLDERID_RoamingAppData);
    if (userFolder.empty())
        return {};
    std::string folder = userFolder + "/" + kMakerFolderName;
    if (!inProductName.empty())
        folder += "/" + inProductName;
    return folder;
}

void Preferences::SetUserFolder(const std::string& inProductName)
{
    const std::string folder = GetUserPreferencesFolder(inProductName);
    if (folder.empty())
    {
        CLog::Write("gui", kLogError, " No user data folder for the preferences of ", inProductName, " ", KYV_LOG_HERE);
        mFilePath.clear();
        mFormerFilePath.clear();
        return;
    }
    mFilePath = folder + "/" + kFileName;
    mFormerFilePath.clear();
}

// -- Values ---------------------------------------------------------------------------

void Preferences::SetValue(const std::string& inName, float inValue)
{
    for (auto& entry : mParams)
    {
        if (entry.first == inName)
        {
            entry.second = inValue;
            return;
        }
    }
    mParams.emplace_back(inName, inValue);
}

void Preferences::SetData(const std::string& inName, const std::uint8_t* inBytes, std::size_t inSize)
{
    std::vector<std::uint8_t> bytes;
    if (inBytes != nullptr && inSize > 0)
        bytes.assign(inBytes, inBytes + inSize);
    for (auto& entry : mData)
    {
        if (entry.first == inName)
        {
            entry.second = std::move(bytes);
            return;
        }
    }
    mData.emplace_back(inName, std::move(bytes));
}

std::optional<float> Preferences::GetValue(std::string_view inName) const
{
    for (const auto& entry : mParams)
    {
        if (entry.first == inName)
            return entry.second;
    }
    return std::nullopt;
}

const std::vector<std::uint8_t>* Preferences::GetData(std::string_view inName) const
{
    for (const auto& entry : mData)
    {
        if (entry.first == inName)
            return &entry.second;
    }
    return nullptr;
}

void Preferences::Clear()
{
    mGuiStrings.clear();
    mParams.clear();
    mGuiValues.clear();
    mData.clear();
}

// -- File -----------------------------------------------------------------------------

bool Preferences::Load()
{
    Clear();
    std::string source = mFilePath;
    // Only looked at here: the read below takes regular files alone, and
    // opening anything else to see whether it is there could block.
    std::error_code error;
    if (!mFilePath.empty() && !std::filesystem::exists(std::filesystem::u8path(mFilePath), error) &&
        !mFormerFilePath.empty() && std::filesystem::exists(std::filesystem::u8path(mFormerFilePath), error))
    {
        CLog::Write("gui", kLogNotice, " reading preferences from their former location ", mFormerFilePath, " ",
                    KYV_LOG_HERE);
        source = mFormerFilePath;
    }
    const std::filesystem::path path = std::filesystem::u8path(source);
    if (source.empty() || !std::filesystem::exists(path, error))
    {
        CLog::Write("gui", kLogNotice, " xml pref file not found : ", mFilePath, " ", KYV_LOG_HERE);
        return false;
    }

    XmlRapidDocument document;
    std::string text;
    XmlNode* root = nullptr;
    try
    {
        if (const std::string refusal = CheckFileSizeLimit(path, kMaxPreferenceFileBytes); !refusal.empty())
            KYV_THROW(refusal);
        root = LoadXmlRootNode(path, document, text);
    }
    catch (const std::exception& exception)
    {
        // A file that cannot be read would fail the same way at every start:
        // it is set aside for the user to look at and the defaults stay in force.
        LogPreferenceFileError("gui", "[XML] Error on parse preferences file ", source, exception.what());
        SetBrokenFileAside(path);
        return false;
    }
    catch (...)
    {
        LogPreferenceFileError("gui", "[XML] Error on parse preferences file ", source, nullptr);
        SetBrokenFileAside(path);
        return false;
    }
    if (root == nullptr)
    {
        CLog::Write("gui", kLogError, " Error on opening preferences XML file : ", source, " ", KYV_LOG_HERE);
        return false;
    }

    for (XmlNode* node = root->first_node(); node != nullptr; node = node->next_sibling())
    {
        if (node->type() != rapidxml::node_element)
            continue;
        // An element without its required attributes is logged and skipped
        // rather than thrown: the exception would leave the controller's
        // initialisation (or the editor's loading) half done, and every entry
        // after it would be lost at each start.
        const XmlAttribute* name = FindXmlAttribute(node, "name");
        if (name == nullptr)
        {
            CLog::Write("gui", kLogError, " Error while reading preferences ", source, " : element ", XmlName(node),
                        " skipped: Attribute (name) required not defined ", KYV_LOG_HERE);
            continue;
        }
        const std::string entryName = TextWithoutNul(XmlValue(name), source);
        if (!IsSavableText(entryName, source, XmlName(node)))
            continue;
        if (const XmlAttribute* data = FindXmlAttribute(node, "data"))
        {
            std::vector<std::uint8_t> bytes;
            if (!DecodeBase64(XmlValue(data), bytes))
            {
                // Never apply half-decoded data: a data parameter given only
                // the bytes before the fault would hold a truncated, corrupt
                // block, which the next save would then make permanent. The
                // entry is dropped and the parameter keeps its own value.
                CLog::Write("Preferences ", kLogError, " Error while reading preference (bad data for data pref ",
                            entryName, ") ", KYV_LOG_HERE);
                continue;
            }
            mData.emplace_back(entryName, std::move(bytes));
            continue;
        }
        const XmlAttribute* value = FindXmlAttribute(node, "value");
        if (value == nullptr)
        {
            CLog::Write("gui", kLogError, " Error while reading preferences ", source, " : ", entryName,
                        " skipped: Attribute (value) required not defined ", KYV_LOG_HERE);
            continue;
        }
        const std::string_view element = XmlName(node);
        if (element == "guiStr")
        {
            std::string text = TextWithoutNul(XmlValue(value), source);
            if (IsSavableText(text, source, element))
                mGuiStrings[entryName] = std::move(text);
        }
        else if (element != "param" && element != "gui")
            continue;
        else if (const std::optional<float> number = ParseValue(XmlValue(value), entryName, source); !number)
            continue;
        else if (element == "param")
            mParams.emplace_back(entryName, *number);
        else
            mGuiValues[entryName] = *number;
    }
    return true;
}

bool Preferences::Save() const
{
    // A document that cannot be built or written is the save's failure, not
    // its callers': the preferences in memory stay as they are.
    try
    {
        return WriteFile();
    }
    catch (const std::exception& exception)
    {
        LogPreferenceFileError("gui", "[XML] Error on write preferences file ", mFilePath, exception.what());
    }
    catch (...)
    {
        LogPreferenceFileError("gui", "[XML] Error on write preferences file ", mFilePath, nullptr);
    }
    return false;
}

bool Preferences::WriteFile() const
{
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    if (root == nullptr)
    {
        CLog::Write("gui", kLogError, " Error on opening XML document. ", KYV_LOG_HERE);
        return false;
    }
    for (const auto& [name, value] : mParams)
        AddXmlChildNodeWithAttributes(document, "param", root, "name", name, "value", FormatValue(value));
    for (const auto& [name, value] : mGuiValues)
        AddXmlChildNodeWithAttributes(document, "gui", root, "name", name, "value", FormatValue(value));
    for (const auto& [name, value] : mGuiStrings)
        AddXmlChildNodeWithAttributes(document, "guiStr", root, "name", name, "value", value);
    for (const auto& [name, bytes] : mData)
        AddXmlChildNodeWithAttributes(document, "param", root, "name", name, "data",
                                      EncodeBase64(bytes.data(), bytes.size()));

    const std::filesystem::path path = std::filesystem::u8path(mFilePath);
    std::error_code error;
    if (!mFilePath.empty() && path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    if (mFilePath.empty() || error || !SaveXmlDocument(path, &document))
    {
        CLog::Write("gui", kLogError, " Failed to save preferences on file ", mFilePath,
                    error ? " : " + error.message() : std::string(), " ", KYV_LOG_HERE);
        return false;
    }
    return true;
}

} // namespace Vorlake::WrapperLib
