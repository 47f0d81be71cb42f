/*
 * Turns what the product information says about a page into an address and opens it. The JSON file
 * is read into a value, a member of it gives a text, and that text is resolved to a web address or
 * to the file URL of a page in the resource folder. Opening goes through one static entry point,
 * which checks the characters and then uses either the handler set or the default browser.
 * Failures are logged and come back as a void value or an empty string, so callers test for those
 * instead of catching anything.
 */
#include "GUI/ProductLinks.h"

#include "PresetBrowser/PresetBrowserHelpers.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"

#include <filesystem>
#include <iterator>
#include <mutex>

namespace Vorlake::WrapperLib
{

namespace
{
// A local static is built at the first call, so the mutex exists even when a handler is set during
// another file's static initialisation.
std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}
UrlLauncher::Handler& CurrentHandler()
{
    static UrlLauncher::Handler handler;
    return handler;
}
bool StartsWithNoCase(const std::string& inText, const std::string& inPrefix)
{
    return inText.size() >= inPrefix.size() &&
           juce::String(inText.substr(0, inPrefix.size())).equalsIgnoreCase(juce::String(inPrefix));
}

bool IsWebAddress(const std::string& inText)
{
    return StartsWithNoCase(inText, "https://") || StartsWithNoCase(inText, "http://");
}

// The toolkit opens a page with "/bin/sh -c" and the address in double
// quotes, where these characters would end the quotes or run a command.
bool IsSafeForTheShell(const std::string& inUrl)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // count as below 0x20 and have the whole address refused.
    for (const char c : inUrl)
        if (c == '"' || c == '$' || c == '`' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}
} // namespace

std::optional<std::string> GetUrlFromProductInfo(const juce::var& inProductInfo, const std::string& inKey)
{
    return JuceVorlakeLib::GetProductInfoText(inProductInfo, inKey);
}

juce::var ReadProductInfoFile(const std::string& inPath)
{
    const std::optional<std::string> read =
        ReadDataFile(std::filesystem::u8path(inPath), kMaxDataFileBytes, "description");
    if (!read)
        return {};
    const std::string& text = *read;
    juce::var value;
    // Parsing can succeed without giving an object: "[1, 2]" is valid JSON but has no dynamic
    // object, so both conditions are tested and the log tells them apart.
    const juce::Result parsed = juce::JSON::parse(juce::String::fromUTF8(text.c_str()), value);
    if (parsed.failed() || value.getDynamicObject() == nullptr)
    {
        CLog::Write("description", kLogError, "The product information ", inPath, " is not a JSON object: ",
                    parsed.failed() ? parsed.getErrorMessage().toStdString() : std::string("another JSON value"));
        return {};
    }
    return value;
}

std::string ResolveProductPage(const std::string& inText, const std::string& inResourceFolder)
{
    if (IsWebAddress(inText))
        return inText;
    // Without a '#', find gives npos and substr takes the whole text. "manual.html#setup" splits
    // into the name "manual.html" and the section "setup".
    const std::size_t hash = inText.find('#');
    const std::string name = inText.substr(0, hash);
    const std::filesystem::path relative(name);
    // Only a page inside the resource folder: any other path would have the
    // desktop's opener open whatever file it names, a program among them.
    bool inside = !inResourceFolder.empty() && !name.empty() && relative.is_relative() && !relative.has_root_name() &&
                  name.find(':') == std::string::npos;
    // A ".." is refused wherever it stands, even in "a/../b.html", which would end up inside the
    // folder again.
    for (const std::filesystem::path& part : relative)
        inside = inside && part != "..";
    // Lower case for the comparison only, so "Manual.HTML" passes and keeps its spelling in the
    // path.
    const std::string extension = juce::String(relative.extension().string()).toLowerCase().toStdString();
    if (!inside || (extension != ".html" && extension != ".htm"))
    {
        CLog::Write("gui", kLogError, "The product page ", inText, " is no page of the resource folder ",
                    inResourceFolder);
        return {};
    }
    std::error_code error;
    const std::filesystem::path page =
        std::filesystem::absolute(std::filesystem::path(inResourceFolder), error) / relative;
    if (error || !std::filesystem::is_regular_file(page, error))
    {
        CLog::Write("gui", kLogError, "The product page ", page.string(), " is missing");
        return {};
    }
    juce::URL url(juce::File(juce::String::fromUTF8(page.lexically_normal().c_str())));
    // A text that ends in a bare '#' gets no anchor.
    if (hash != std::string::npos && hash + 1 < inText.size())
        url = url.withAnchor(juce::String::fromUTF8(inText.substr(hash + 1).c_str()));
    return url.toString(true).toStdString();
}

void UrlLauncher::Open(const std::string& inUrl)
{
    if (!IsSafeForTheShell(inUrl))
    {
        CLog::Write("gui", kLogError,
                    "Not opened (a character of the address would change the opener's command): ", inUrl);
        return;
    }
    // The handler is copied under the lock and called after it is released. Called under the lock,
    // a handler that itself calls SetHandler would block on this non-recursive mutex.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = CurrentHandler();
    }
    if (handler)
        handler(inUrl);
    else if (!juce::URL(juce::String(inUrl)).launchInDefaultBrowser())
        CLog::Write("gui", kLogError, "Cannot open ", inUrl, " in the web browser");
}

void UrlLauncher::SetHandler(Handler inHandler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    CurrentHandler() = std::move(inHandler);
}

} // namespace Vorlake::WrapperLib
