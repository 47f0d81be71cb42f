// Pages of the product: the addresses its product information names
// ("ResourcesUrl", "UserManualUrl", "FAQUrl"), and the one way the editor
// opens a page in the system's browser, which tests replace to see what would
// be opened.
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

// The address of a product page as the product information writes it: a web
// address as it is; the name of a page of the resource folder inResourceFolder
// (a relative ".html" path, optionally with "#section") as the file:// URL of
// that page. Empty, and logged, for a page that is missing or that is no page
// of that folder.
std::string ResolveProductPage(const std::string& inText, const std::string& inResourceFolder);

class UrlLauncher
{
public:
    using Handler = std::function<void(const std::string& inUrl)>;
    // Opens the page in the default browser, or hands it to the handler set.
    // An address with a character that a shell reads inside double quotes
    // reaches neither: it is logged and dropped.
    static void Open(const std::string& inUrl);
    // Null puts the system's browser back.
    static void SetHandler(Handler inHandler);
};

} // namespace Vorlake::WrapperLib
