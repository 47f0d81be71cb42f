// The abstract message client, its error codes and its notification callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Vorlake::IPC
{

enum IPCError : int
{
    Success = 0,
    Failure = 1,   // a reply read ended with the buffer stream failed
    IoError = 2,   // the pipe could not be opened, or a write or read failed
    Timeout = 3,   // a write or read was still incomplete at the time-out
    Busy = 4,      // another request is outstanding
    NoRequest = 5, // WaitReply without a request
    BadReply = 6,  // the reply failed the header parse
};

class IPCErrorCode
{
public:
    IPCErrorCode() = default;
    IPCErrorCode(int inCode) : code(inCode) {}
    virtual ~IPCErrorCode() = default;

    bool operator==(const IPCErrorCode& inOther) const { return code == inOther.code; }
    bool operator==(IPCError inCode) const { return code == inCode; }

    int code = Failure;
    std::string message;
};

inline const IPCErrorCode kIPCSuccess{Success};

struct ConnectionCheck
{
    IPCErrorCode error;
    bool reconnected = false;
};

using NotificationHandler = std::function<void(const std::string& inBody)>;

class IMessageClient
{
public:
    IMessageClient(std::string inName, std::string inServerName)
        : mName(std::move(inName)), mServerName(std::move(inServerName))
    {
    }
    virtual ~IMessageClient() = default;

    virtual void SetName(const std::string& inName)
    {
        if (&inName != &mName)
            mName = inName;
    }
    // A message that expects no reply, written before it returns.
    virtual IPCErrorCode Send(const std::string& inText, bool inCheckConnection) = 0;
    // A request that expects a reply; WaitReply collects it.
    virtual IPCErrorCode SendRequest(const std::string& inText, bool inCheckConnection) = 0;
    virtual IPCErrorCode WaitReply(std::string& outReply) = 0;
    virtual ConnectionCheck CheckConnection() = 0;
    virtual IPCErrorCode Connect() = 0;

    const std::string& GetName() const { return mName; }
    const std::string& GetServerName() const { return mServerName; }

protected:
    std::string mName;
    const std::string mServerName;
};

} // namespace Vorlake::IPC
