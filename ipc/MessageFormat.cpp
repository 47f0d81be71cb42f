#include "ipc/MessageFormat.h"

namespace Vorlake::IPC
{
namespace
{

// The text up to the next colon (consumed); false when there is no colon.
bool ReadKey(std::istream& ioStream, std::string& outKey)
{
    return std::getline(ioStream, outKey, ':') && !ioStream.eof();
}

} // namespace

bool ParseHeader(std::istream& ioStream, MessageHeader& outHeader)
{
    outHeader = MessageHeader{};
    std::string line;
    if (!std::getline(ioStream, line) || line.size() < 7 || line.compare(0, 6, "source") != 0)
        return false;
    outHeader.mSource = line.substr(7);
    std::string key;
    if (!ReadKey(ioStream, key))
        return false;
    if (key == "reply")
    {
        std::string value;
        if (!std::getline(ioStream, value))
            return false;
        if (value == "1")
            outHeader.mReplyExpected = true;
        else if (value != "0")
            return false;
        if (!ReadKey(ioStream, key))
            return false;
    }
    if (key == "notif")
    {
        // A notification that asks for a reply is taken as it comes: the
        // handler sees the flag and may answer it like a request.
        outHeader.mNotification = true;
        return true;
    }
    return key == "message";
}

std::string ReadBody(std::istream& ioStream)
{
    std::string body;
    std::string line;
    while (std::getline(ioStream, line))
    {
        if (!body.empty())
            body += '\n';
        body += line;
    }
    return body;
}

std::string ComposeRequest(const std::string& inSource, bool inReplyExpected, const std::string& inText)
{
    return "source:" + inSource + "\nreply:" + (inReplyExpected ? "1" : "0") + "\nmessage:" + inText;
}

std::string ComposeReply(const std::string& inServer, const std::string& inText)
{
    return "source:" + inServer + "\nmessage:" + inText;
}

std::string ComposeNotification(const std::string& inServer, const std::string& inText)
{
    return "source:" + inServer + "\nnotif:" + inText;
}

} // namespace Vorlake::IPC
