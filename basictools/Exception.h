// The system's exception type with a located message, and a scoped timer that
// logs the time a scope took.
#pragma once

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>

namespace Vorlake
{

// An exception whose message ends with the source location:
// message + "(" + file + ":" + line + ")".
class CException : public std::exception
{
public:
    CException(std::string_view inMessage, const char* inFile, int inLine);
    ~CException() override = default;
    const char* what() const noexcept override;

private:
    std::string mMessage;
};

// Builds one text from pieces inserted into a string stream (for messages).
template <typename... Pieces>
std::string MakeMessage(const Pieces&... inPieces)
{
    std::ostringstream stream;
    (stream << ... << inPieces);
    return stream.str();
}

// Measures the time from construction to the first GetElapsed (called by the
// destructor if nobody did) and logs "label : N ms" in its category and level.
class CTiming
{
public:
    CTiming(std::string inLabel, int inLevel, std::string inCategory, bool inMilliseconds = true);
    virtual ~CTiming();
    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;

    // Elapsed time in the timer's unit, truncated; the first call freezes it.
    int GetElapsed();
    // "ms" or "micros".
    virtual const char* UnitName() const;

protected:
    std::string mLabel;
    std::string mCategory;
    int mLevel;
    bool mMilliseconds;
    std::int64_t mStart;
    std::int64_t mStop = 0;
};

} // namespace Vorlake

// Throws a CException located at the throwing line. The message is a text or
// several pieces: KYV_THROW("Attribute (", name, ") required not defined").
#define KYV_THROW(...) throw ::Vorlake::CException(::Vorlake::MakeMessage(__VA_ARGS__), __FILE__, __LINE__)
