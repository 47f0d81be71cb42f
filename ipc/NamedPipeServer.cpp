/*
 * Serves one pipe name from a single worker thread, which makes the instances, waits on their
 * events and runs the handler. Start launches the worker and returns once its first set-up pass is
 * over; Stop ends the loop and collects it. Other threads only queue notifications and posted
 * messages or read the session states, so a queued item waits for the worker's next pass. Slot i
 * of the sessions and entry i of the events belong together until both lists are cleared, and the
 * sessions mutex guards the slots.
 */
#include "ipc/NamedPipeServer.h"

#include "basictools/Log.h"
#include "basictools/WorkerThread.h"
#include "ipc/MessageFormat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/stat.h>

namespace Vorlake::IPC
{

NamedPipeServer::NamedPipeServer(std::string inName) : IMessageServer(std::move(inName))
{
    mSessions.reserve(5);
}

NamedPipeServer::~NamedPipeServer()
{
    Stop();
}

void NamedPipeServer::SetThreadName(const std::string& inName)
{
    // The worker reads the name without a lock, so a change is ignored while the server runs.
    if (!IsRunning())
        mThreadName = inName;
}

bool NamedPipeServer::Start(MessageHandler inHandler)
{
    // A second Start changes nothing: the new handler is dropped and the first stays in use.
    if (IsRunning())
        return true;
    {
        std::lock_guard<std::mutex> lock(mSessionsMutex);
        mSessions.clear();
        // Two instances are kept waiting for clients, so a second client finds one while the first
        // is being served. Sessions in state Connecting plus this count stay at two.
        mInstancesToCreate = 2;
    }
    // Everything the worker reads is reset before it is launched; a stop flag left set would end
    // its loop at once.
    mStarted = 0;
    mRefusalReported = false;
    mEvents.clear();
    mStop = false;
    mHandler = std::move(inHandler);
    mNextId = 0;
    mWorker = std::async(std::launch::async, [this] { Run(); });
    mRunning = true;
    // The worker says it started; a worker that ended first (its set-up
    // threw) never will, and the start fails instead of waiting for it.
    while (mStarted.load() == 0)
        if (mWorker.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready)
            break;
    // Looked at again because the worker may have set the flag just before the loop saw it end.
    if (mStarted.load() != 0)
        return true;
    try
    {
        mWorker.get();
    }
    catch (...)
    {
        // The failure is the answer: the server did not start.
    }
    // A worker that threw during set-up never reached its own release. It has been collected by
    // now, so its events can be touched from here.
    ReleaseInstances();
    mRunning = false;
    return false;
}

bool NamedPipeServer::Stop()
{
    // The worker sees the flag at the end of its pass, so Stop blocks for up to one wait (50 ms)
    // plus any handler call in progress. It must not be called from the handler, as the worker
    // would then wait for itself.
    mStop = true;
    if (mWorker.valid())
    {
        try
        {
            mWorker.get();
        }
        catch (...)
        {
            // The worker's own failure ends the server like a stop.
        }
    }
    mRunning = false;
    // True only for the call that ended a started server; a repeated Stop, such as the
    // destructor's, gives false.
    return mStarted.exchange(0) != 0;
}

void NamedPipeServer::SendNotification(const std::weak_ptr<Session>& inSession, const std::string& inText)
{
    if (!IsRunning() || inSession.expired())
        return;
    std::lock_guard<std::mutex> lock(mNotificationsMutex);
    // Queuing does not wake the worker: with no pipe activity the entry can wait out the 50 ms.
    mNotifications.emplace_back(inSession, inText);
}

bool NamedPipeServer::HasPendingNotifications() const
{
    std::lock_guard<std::mutex> lock(mNotificationsMutex);
    return !mNotifications.empty();
}

bool NamedPipeServer::IsListening() const
{
    std::lock_guard<std::mutex> lock(mSessionsMutex);
    // An instance still owed counts as listening, which covers the gap between a client taking one
    // and the worker making its successor.
    return mInstancesToCreate > 0 || std::any_of(mSessions.begin(), mSessions.end(), [](const auto& inSession) {
               return inSession && inSession->GetState() == Connecting;
           });
}

std::uint32_t NamedPipeServer::GetConnectedSessionCount() const
{
    std::lock_guard<std::mutex> lock(mSessionsMutex);
    return static_cast<std::uint32_t>(std::count_if(mSessions.begin(), mSessions.end(), [](const auto& inSession) {
        const PipeState state = inSession ? inSession->GetState() : Closed;
        return state == Reading || state == Writing || state == Answered;
    }));
}

void NamedPipeServer::PostLocalMessage(const std::string& inSource, const std::string& inText)
{
    if (!IsRunning())
        return;
    std::lock_guard<std::mutex> lock(mPostedMutex);
    mPosted.emplace_back(inSource, inText);
}

void NamedPipeServer::CloseStaleSessions()
{
    const auto now = NamedPipeSession::Clock::now();
    // A closed session stays in its slot, which CreateInstance then finds and reuses.
    for (const auto& session : mSessions)
        if (session && session->MissedDeadline(now))
            session->Close();
}

std::vector<std::shared_ptr<NamedPipeSession>>::iterator NamedPipeServer::FreeOldestIdle()
{
    const auto now = NamedPipeSession::Clock::now();
    // With idle sessions last active at 3 s, 1 s and 2 s, the second is closed; were it still owed
    // a reply, it would be passed over and the third chosen.
    auto oldest = mSessions.end();
    for (auto it = mSessions.begin(); it != mSessions.end(); ++it)
        if (*it && (*it)->IsIdle(now) &&
            (oldest == mSessions.end() || (*it)->LastActivity() < (*oldest)->LastActivity()))
            oldest = it;
    if (oldest != mSessions.end())
        (*oldest)->Close();
    return oldest;
}

void NamedPipeServer::CreateInstance()
{
    std::lock_guard<std::mutex> lock(mSessionsMutex);
    std::shared_ptr<NamedPipeSession> created;
    auto freeSlot = std::find_if(mSessions.begin(), mSessions.end(),
                                 [](const auto& inSession) { return !inSession || inSession->GetState() == Closed; });
    // A live session is given up only when no slot is free and all 64 are in use; below that the
    // list grows instead.
    if (freeSlot == mSessions.end() && mSessions.size() >= kMaxSessions)
        freeSlot = FreeOldestIdle();
    if (freeSlot != mSessions.end())
    {
        // The new session inherits the event of its slot, so the index from the wait still leads
        // to the right session.
        const auto index = static_cast<std::size_t>(freeSlot - mSessions.begin());
        *freeSlot = nullptr;
        created =
            std::make_shared<NamedPipeSession>(static_cast<std::int64_t>(++mNextId), mName, mHandler, mEvents[index]);
        *freeSlot = created;
    }
    else if (mSessions.size() < kMaxSessions)
    {
        // Manual-reset: the wait in Run leaves the signal standing until the session's next
        // operation or a ResetEvent clears it.
        HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
        if (event == nullptr)
            return;
        mEvents.push_back(event);
        created = std::make_shared<NamedPipeSession>(static_cast<std::int64_t>(++mNextId), mName, mHandler, event);
        mSessions.push_back(created);
    }
    // Only an instance that is waiting settles the debt. If a client connected during construction
    // the state is already Reading, so the count stays and another instance follows on the next
    // pass.
    if (created && created->GetState() == Connecting)
        --mInstancesToCreate;
    else if (created && created->GetState() == Closed && !mRefusalReported)
    {
        // The pipe cannot be made (the folder is refused): said once per start.
        mRefusalReported = true;
        ReportRefusal(GetLastError());
    }
}

void NamedPipeServer::FlushNotifications()
{
    // The sessions first, as a message handler that sends a notification
    // holds them when it takes the queue: one order for the two locks.
    std::lock_guard<std::mutex> lock(mSessionsMutex);
    std::lock_guard<std::mutex> queueLock(mNotificationsMutex);
    for (auto entry = mNotifications.begin(); entry != mNotifications.end();)
    {
        const std::shared_ptr<Session> session = entry->first.lock();
        const auto pipeSession = std::dynamic_pointer_cast<NamedPipeSession>(session);
        // A handler may hold a session after its slot has gone to another, so being alive is not
        // enough: it must still be in the list.
        const bool listed =
            pipeSession && std::find(mSessions.begin(), mSessions.end(), pipeSession) != mSessions.end();
        if (!listed || !pipeSession->IsConnected() || pipeSession->GetState() == Closed)
        {
            entry = mNotifications.erase(entry);
            continue;
        }
        // Answered is reached only by a finished write, so a client that has had no reply yet
        // keeps its entries queued. While one notification's write is pending, the next for that
        // session waits for a later pass.
        if (pipeSession->GetState() == Answered && pipeSession->WriteNotification(entry->second))
        {
            entry = mNotifications.erase(entry);
            continue;
        }
        ++entry;
    }
}

void NamedPipeServer::HandlePosted()
{
    std::lock_guard<std::mutex> lock(mPostedMutex);
    // Posted messages reach the handler in posting order, with no reply expected; without a
    // handler they are discarded.
    for (const auto& [source, text] : mPosted)
        if (mHandler)
            mHandler(std::make_shared<DummySession>(source), text, false);
    mPosted.clear();
}

void NamedPipeServer::ServiceSlot(std::size_t inIndex)
{
    std::lock_guard<std::mutex> lock(mSessionsMutex);
    if (inIndex >= mSessions.size() || !mSessions[inIndex])
        return;
    NamedPipeSession& session = *mSessions[inIndex];
    const PipeState before = session.GetState();
    // The finished operation is collected before the next starts, as both use the session's one
    // OVERLAPPED. The state is read again afterwards because collecting can close the session.
    if (session.GetState() != Closed)
        session.CompletePending();
    if (session.GetState() != Closed)
        session.StartNextOperation();
    // A waiting instance was taken or failed, so one more is owed: from two waiting and none owed
    // to one and one.
    if (before == Connecting && session.GetState() != before)
        ++mInstancesToCreate;
}

namespace
{
// What takes the place of a pipe's socket ("a file of user 0", "a socket of
// user 1000"), empty when nothing is there.
std::string DescribeSocketPlace(const std::string& inSocket)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a link is described as itself even when its target is
    // missing.
    if (inSocket.empty() || ::lstat(inSocket.c_str(), &info) != 0)
        return {};
    const char* kind = S_ISSOCK(info.st_mode)  ? "a socket"
                       : S_ISLNK(info.st_mode) ? "a link"
                       : S_ISDIR(info.st_mode) ? "a folder"
                       : S_ISREG(info.st_mode) ? "a file"
                                               : "a special file";
    return std::string(kind) + " of user " + std::to_string(info.st_uid);
}
} // namespace

void NamedPipeServer::ReportRefusal(DWORD inError)
{
    const std::string problem = Win32Layer::PipeFolderProblem();
    std::string cause;
    if (problem.empty())
    {
        // The folder is fit: something else holds the socket's place.
        const std::string socket = Win32Layer::PipeSocketPath(kPipeNamePrefix + mName);
        const std::string inTheWay = DescribeSocketPlace(socket);
        // Gives, for example, "its pipe P cannot be made: a file of user 0 is in its place (error
        // 5)"; the middle part drops out when nothing was found.
        cause = "its pipe " + socket + " cannot be made" +
                (inTheWay.empty() ? std::string() : ": " + inTheWay + " is in its place") + " (error " +
                std::to_string(inError) + ")";
    }
    else
        cause = problem + " (only a private folder of this user is used)";
    const std::string text = "The console \"" + mName + "\" is not open: " + cause;
    CLog::Write("ipc", kLogError, text);
    // Seen in the terminal of a host run by hand, whatever the log settings.
    std::fprintf(stderr, "KYV V: %s\n", text.c_str());
}

void NamedPipeServer::Run()
{
    if (!mThreadName.empty())
        SetCurrentThreadName(mThreadName);
    const auto createInstances = [this] {
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(mSessionsMutex);
            // The count is copied because CreateInstance takes the same mutex, and because a
            // failed attempt leaves it unchanged: looping until it reached zero might never end.
            count = mInstancesToCreate;
        }
        for (int i = 0; i < count; ++i)
            CreateInstance();
    };
    // Done before the started flag is set, so the first attempt at making instances is over when
    // Start returns.
    createInstances();
    mStarted = 1;
    while (!mStop.load())
    {
        {
            std::lock_guard<std::mutex> lock(mSessionsMutex);
            // Comes before the instances are made, so that slots freed here can be reused in the
            // same pass.
            CloseStaleSessions();
        }
        createInstances();
        FlushNotifications();
        HandlePosted();
        if (!mEvents.empty())
        {
            // Waits without the sessions mutex, leaving the state queries free to run. One
            // signalled slot is served per pass; a result of WAIT_OBJECT_0 + 3 means slot 3.
            const DWORD signalled =
                WaitForMultipleObjects(static_cast<DWORD>(mEvents.size()), mEvents.data(), FALSE, kWaitMilliseconds);
            if (signalled != WAIT_TIMEOUT && signalled != WAIT_FAILED && signalled - WAIT_OBJECT_0 < mEvents.size())
                ServiceSlot(signalled - WAIT_OBJECT_0);
        }
        else
        {
            // No instance could be made: retried after a pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMilliseconds));
        }
    }
    FlushNotifications();
    ReleaseInstances();
}

void NamedPipeServer::ReleaseInstances()
{
    {
        std::lock_guard<std::mutex> lock(mSessionsMutex);
        // The sessions go before the events, since closing an open session still resets the event
        // lent to it.
        mSessions.clear();
    }
    for (HANDLE event : mEvents)
        CloseHandle(event);
    mEvents.clear();
}

} // namespace Vorlake::IPC
