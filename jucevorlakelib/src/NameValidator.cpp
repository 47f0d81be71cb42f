#include "NameValidator.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr std::string_view kAllowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
constexpr const char* kCharacterMessage = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
} // namespace

bool ValidateName(const std::string& inName, int inMaxLength, std::string& outMessage)
{
    if (static_cast<long long>(inName.size()) > static_cast<long long>(inMaxLength))
    {
        outMessage = "The name's length cannot exceed " + std::to_string(inMaxLength) + " characters";
        return false;
    }
    if (inName.empty())
    {
        outMessage = "Please enter a name for this config";
        return false;
    }
    for (const char c : inName)
        if (kAllowed.find(c) == std::string_view::npos)
        {
            outMessage = kCharacterMessage;
            return false;
        }
    // Names become file and folder names: "." and ".." (and any run of full
    // stops) would name the folder itself or its parent.
    if (inName.find_first_not_of('.') == std::string::npos)
    {
        outMessage = kCharacterMessage;
        return false;
    }
    return true;
}

bool IsIntegerText(const std::string& inText)
{
    if (inText.empty())
        return false;
    const char first = inText.front();
    if (!(first >= '0' && first <= '9') && first != '+' && first != '-')
        return false;
    char* end = nullptr;
    errno = 0;
    std::strtoll(inText.c_str(), &end, 10);
    return end != inText.c_str() && end == inText.c_str() + inText.size();
}
} // namespace Vorlake::JuceVorlakeLib
