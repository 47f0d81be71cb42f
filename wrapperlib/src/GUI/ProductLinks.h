// Web pages of the product: the addresses its product information names
// ("ResourcesUrl", "FAQUrl"), and the one way the editor opens a page in the
// system's browser, which tests replace to see what would be opened.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>

namespace Vorlake::WrapperLib
{

// The product information is a JSON object; the named member, when it is a
// non-empty text, is the address.
std::optional<std::string> GetUrlFromProductInfo(const juce::var& inProductInfo, const std::string& inKey);

// Reads the product information file (a JSON object); a void value when the
// file is missing or is not a JSON object (logged with the file's path).
juce::var ReadProductInfoFile(const std::string& inPath);

class UrlLauncher
{
public:
    using Handler = std::function<void(const std::string& inUrl)>;
    // Opens the page in the default browser, or hands it to the handler set.
    static void Open(const std::string& inUrl);
    // Null puts the system's browser back.
    static void SetHandler(Handler inHandler);
};

} // namespace Vorlake::WrapperLib
