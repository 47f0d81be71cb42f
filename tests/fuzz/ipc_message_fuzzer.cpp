// libFuzzer target of the IPC server's message reader (the console's lines
// come from other processes): any input either fails the header parse or
// gives a header and body that a writer's form carries unchanged, read whole
// or gathered from 1024-byte pieces as a session gathers them.
#include "ipc/MessageFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace Vorlake::IPC;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string message(reinterpret_cast<const char*>(inData), inSize);
    std::istringstream whole(message);
    MessageHeader header;
    const bool parsed = ParseHeader(whole, header);

    // The pieces of a session's reads make the same message.
    std::stringstream gathered;
    for (std::size_t at = 0; at < message.size(); at += 1024)
        gathered.write(message.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(1024, inSize - at)));
    MessageHeader again;
    if (ParseHeader(gathered, again) != parsed)
        std::abort();
    if (!parsed)
        return 0;
    const std::string body = ReadBody(whole);
    if (ReadBody(gathered) != body || again.mSource != header.mSource ||
        again.mReplyExpected != header.mReplyExpected || again.mNotification != header.mNotification)
        std::abort();
    if (header.mSource.find('\n') != std::string::npos)
        std::abort();
    // The body rule drops the empty lines before the first one with text.
    if (!body.empty() && body.front() == '\n')
        std::abort();
    // It also drops one final line feed, so only a body without one comes back
    // as it was from what a client or a session writes.
    if (!body.empty() && body.back() == '\n')
        return 0;
    for (const std::string& form :
         {ComposeRequest(header.mSource, header.mReplyExpected, body),
          header.mNotification ? ComposeNotification(header.mSource, body) : ComposeReply(header.mSource, body)})
    {
        std::istringstream stream(form);
        MessageHeader written;
        if (!ParseHeader(stream, written) || written.mSource != header.mSource || ReadBody(stream) != body)
            std::abort();
    }
    return 0;
}
