#include "GUI/ProductLinks.h"

#include "PresetBrowser/PresetBrowserHelpers.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"

#include <iterator>
#include <mutex>

namespace Vorlake::WrapperLib
{

namespace
{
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
    const juce::Result parsed = juce::JSON::parse(juce::String::fromUTF8(text.c_str()), value);
    if (parsed.failed() || value.getDynamicObject() == nullptr)
    {
        CLog::Write("description", kLogError, "The product information ", inPath, " is not a JSON object: ",
                    parsed.failed() ? parsed.getErrorMessage().toStdString() : std::string("another JSON value"));
        return {};
    }
    return value;
}

void UrlLauncher::Open(const std::string& inUrl)
{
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
