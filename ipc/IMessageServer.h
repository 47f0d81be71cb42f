// The abstract message server and its connections. The one transport is the
// named pipe (NamedPipeServer); IPCServer is the public face.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vorlake::IPC
{

class IMessageServer
{
public:
    class Session
    {
    public:
        virtual ~Session() = default;
        // The reply to the message being handled: true only for the first call
        // on a message that asked for a reply. Safe from any thread.
        virtual bool Send(const std::string& inText) = 0;
        // Called by the handler: the reply to the message being handled comes
        // after the handler returns, by Send from any thread, and the session
        // reads nothing more from its client until then (replies stay in
        // order). False, and nothing changes, when no reply is due.
        virtual bool DeferReply() { return false; }
        virtual bool IsConnected() const = 0;
        virtual std::string GetSource() const = 0;
        virtual std::int64_t GetId() const = 0;
    };

    // The session of a locally posted message: it sends nothing.
    class DummySession : public Session
    {
    public:
        explicit DummySession(std::string inSource) : mSource(std::move(inSource)) {}
        bool Send(const std::string&) override { return false; }
        bool IsConnected() const override { return false; }
        std::string GetSource() const override { return mSource; }
        std::int64_t GetId() const override { return -1; }

    private:
        std::string mSource;
    };

    // (session, body, reply expected): called on the server's worker thread,
    // one message at a time; a reply is given by Send before it returns, or
    // later once the handler has called DeferReply. A handler that waited
    // for its reply would leave every other client unheard meanwhile.
    using MessageHandler = std::function<void(std::shared_ptr<Session>, const std::string&, bool)>;

    explicit IMessageServer(std::string inName) : mName(std::move(inName)) {}
    virtual ~IMessageServer() = default;

    virtual void SetThreadName(const std::string& inName) = 0;
    virtual bool Start(MessageHandler inHandler) = 0;
    virtual bool IsRunning() const = 0;
    virtual bool Stop() = 0;
    virtual void SendNotification(const std::weak_ptr<Session>& inSession, const std::string& inText) = 0;
    virtual bool HasPendingNotifications() const = 0;
    virtual bool IsListening() const = 0;
    virtual std::uint32_t GetConnectedSessionCount() const = 0;
    virtual void PostLocalMessage(const std::string& inSource, const std::string& inText) = 0;

    const std::string& GetName() const { return mName; }

protected:
    const std::string mName;
};

using MessageHandler = IMessageServer::MessageHandler;

} // namespace Vorlake::IPC
