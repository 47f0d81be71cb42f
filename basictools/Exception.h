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
    // The message without the source position, and the position alone
    // ("File.cpp:42", the file's base name).
    std::string_view GetText() const noexcept;
    std::string GetPosition() const;

private:
    std::string mMessage;
    // Where the message ends and "(file:line)" begins.
    std::size_t mMessageLength = 0;
};

// An exception's text for a person (a host's console, a message): a
// CException's message with its source position set apart in brackets at the
// end ("message [File.cpp:42]"), any other exception's what().
std::string ReadableMessage(const std::exception& inError);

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
