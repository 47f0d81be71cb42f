// The text format of the messages between the IPC server and its clients.
//
// One message is one pipe message, 8-bit text without terminator, lines ending
// with "\n":
//   source:NAME            the sender's name (any one character after "source")
//   reply:1 | reply:0      optional; without it no reply is expected
//   message:BODY | notif:BODY
// The body runs to the end of the message and may span lines. This file
// depends on the standard library only (the fuzz target builds it alone).
#pragma once

#include <istream>
#include <string>

namespace Vorlake::IPC
{

// "\\.\pipe\Vorlake." followed by a server name is the pipe of that server.
inline constexpr const char kPipeNamePrefix[] = "\\\\.\\pipe\\Vorlake.";

struct MessageHeader
{
    std::string mSource;
    bool mReplyExpected = false;
    bool mNotification = false;
};

// Reads the header from a stream at the start of a message; false when it is
// malformed. The stream is left at the first byte of the body.
bool ParseHeader(std::istream& ioStream, MessageHeader& outHeader);
// The rest of the stream, line by line: inner line breaks stay, a final line
// feed and empty lines before the first non-empty one are dropped.
std::string ReadBody(std::istream& ioStream);

std::string ComposeRequest(const std::string& inSource, bool inReplyExpected, const std::string& inText);
std::string ComposeReply(const std::string& inServer, const std::string& inText);
std::string ComposeNotification(const std::string& inServer, const std::string& inText);

} // namespace Vorlake::IPC
