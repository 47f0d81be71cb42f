#include "basictools/Exception.h"

#include "basictools/Log.h"

#include <chrono>

namespace Vorlake
{

CException::CException(std::string_view inMessage, const char* inFile, int inLine) : mMessageLength(inMessage.size())
{
    mMessage.reserve(inMessage.size() + 32);
    mMessage.append(inMessage);
    mMessage += '(';
    mMessage += inFile ? inFile : "";
    mMessage += ':';
    mMessage += std::to_string(inLine);
    mMessage += ')';
}

const char* CException::what() const noexcept
{
    return mMessage.c_str();
}

std::string_view CException::GetText() const noexcept
{
    return std::string_view(mMessage).substr(0, mMessageLength);
}

std::string CException::GetPosition() const
{
    // "(path:line)" after the message: the path's base name and the line.
    const std::string_view located = std::string_view(mMessage).substr(mMessageLength + 1);
    return std::string(LogFileBaseName(located.substr(0, located.size() - 1)));
}

std::string ReadableMessage(const std::exception& inError)
{
    if (const auto* located = dynamic_cast<const CException*>(&inError))
        return std::string(located->GetText()) + " [" + located->GetPosition() + "]";
    return inError.what();
}

namespace
{
std::int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

CTiming::CTiming(std::string inLabel, int inLevel, std::string inCategory, bool inMilliseconds)
    : mLabel(std::move(inLabel)), mCategory(std::move(inCategory)), mLevel(inLevel), mMilliseconds(inMilliseconds),
      mStart(SteadyNowNs())
{
}

CTiming::~CTiming()
{
    try
    {
        const int elapsed = GetElapsed();
        if (const CLog::Use log; log && log->IsEnabled(mCategory, mLevel))
        {
            std::ostringstream text;
            text << mLabel << " : " << elapsed << " " << UnitName();
            log->WriteLine(mCategory, mLevel, text);
        }
    }
    catch (...)
    {
        // A timer never throws from its destructor.
    }
}

int CTiming::GetElapsed()
{
    if (mStop == 0)
        mStop = SteadyNowNs();
    const std::int64_t span = mStop - mStart;
    return static_cast<int>(mMilliseconds ? span / 1000000 : span / 1000);
}

const char* CTiming::UnitName() const
{
    return mMilliseconds ? "ms" : "micros";
}

} // namespace Vorlake
