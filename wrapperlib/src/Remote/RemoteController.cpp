/*
 * Takes text lines from IPC clients, runs them as console commands on JUCE's message thread and
 * sends the replies back. OnMessage queues a line in mPendingCalls and posts it; RunPosted passes
 * it through ProcessMessage and ExecuteLine to the command table, and PendingCall::Finish hands
 * the reply to the client's session. A watch thread answers lines held up too long by a running
 * command. Posted lines hold the Link instead of the console, so they can outlive it. Where locks
 * nest, mPendingMutex is taken before the mutex of the Link or of a PendingCall; the reverse order
 * could deadlock.
 */
#include "Remote/RemoteController.h"

#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <boost/tokenizer.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace Vorlake::WrapperLib
{

// One line on its way to the message thread, shared by the pending list, the posted lambda and,
// while it answers, the watch. Whoever ends it first through Finish decides its reply; later
// attempts get false.
struct RemoteController::PendingCall
{
    // Waiting becomes Running when the message thread takes the line, or goes straight to Done
    // when the watch answers that the console is busy. Done and Abandoned are final.
    enum State
    {
        Waiting,
        Running,
        Done,
        Abandoned
    };
    // Guards mState and mSession. mLine and mArrived are set before the call is shared and just
    // read afterwards, so they are read without it.
    std::mutex mMutex;
    State mState = Waiting;
    std::string mLine;
    std::chrono::steady_clock::time_point mArrived = std::chrono::steady_clock::now();
    // The session owed the reply (none when no reply is expected).
    std::shared_ptr<IPC::IMessageServer::Session> mSession;

    // Ends the call once (only while it waits with inOnlyWaiting); a reply
    // given goes to its session. False when it was not ended here.
    bool Finish(State inState, const std::string* inReply = nullptr, bool inOnlyWaiting = false)
    {
        // Declared outside the locked block so that Send runs, and this reference to the session
        // is dropped, with the mutex free.
        std::shared_ptr<IPC::IMessageServer::Session> session;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // The watch passes inOnlyWaiting, so its busy answer cannot end a line that is already
            // Running. RunPosted leaves it false, since it has set Running itself.
            if (mState == Done || mState == Abandoned || (inOnlyWaiting && mState != Waiting))
                return false;
            mState = inState;
            session = std::move(mSession);
        }
        if (session && inReply != nullptr)
            session->Send(*inReply);
        return true;
    }
    // Waiting for the message thread, with a client waiting for the reply.
    bool AwaitsReply()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mState == Waiting && mSession;
    }
};

// State shared by the console and its posted lines. A line that runs after the console is gone can
// still lock mMutex here and find mConsole null. The mutex guards the fields other than mIdle.
struct RemoteController::Link
{
    std::mutex mMutex;
    std::condition_variable mIdle;
    RemoteController* mConsole = nullptr;
    // Goes above 1 when a command lets the message loop run and another posted line starts inside
    // it.
    int mRunning = 0;
    // Since when the outermost running command runs, and its line.
    std::chrono::steady_clock::time_point mRunningSince;
    std::string mRunningLine;
    std::function<void()> mWhenReturns;
};

namespace
{

constexpr const char* kLogCategory = "zel";
constexpr const char* kCompleteFlag = "--complete";
// Tokens::At returns a reference to it, so it has to outlive the call.
const std::string kEmpty;

std::string Join(const std::vector<std::string>& inItems, const std::string& inSeparator)
{
    std::string joined;
    for (std::size_t i = 0; i < inItems.size(); ++i)
    {
        if (i > 0)
            joined += inSeparator;
        joined += inItems[i];
    }
    return joined;
}

std::string NotFound(const std::string& inName)
{
    return "Error: command '" + inName + "' not found. Type 'help' for a list of commands.";
}

// The answer to a line that the message thread cannot take: it names the
// command that holds it (its first line, shortened).
std::string BusyReply(const std::string& inRunningLine)
{
    constexpr std::size_t kShown = 60;
    std::string shown = inRunningLine.substr(0, inRunningLine.find('\n'));
    if (const auto first = shown.find_first_not_of(' '); first != std::string::npos)
        shown = shown.substr(first, shown.find_last_not_of(' ') - first + 1);
    // A line of 75 characters is quoted as its first 60 followed by "...".
    if (shown.size() > kShown)
        shown = shown.substr(0, kShown) + "...";
    return "Error: busy: another console command is running (" + shown + "), try again";
}

} // namespace

// Keeps the candidates that start with the prefix, ignoring case, in their own spelling and order,
// one per line. An empty prefix keeps them all.
std::string FilterCompletions(const std::vector<std::string>& inCandidates, const std::string& inPrefix,
                              bool inFallBack)
{
    // The cast matters where char is signed: std::tolower is undefined for negative values other
    // than EOF.
    const auto lower = [](char inChar) { return static_cast<char>(std::tolower(static_cast<unsigned char>(inChar))); };
    std::vector<std::string> kept;
    for (const std::string& candidate : inCandidates)
    {
        // std::equal below reads as many characters from the candidate as the prefix has, so
        // shorter candidates must be gone by then.
        if (candidate.size() < inPrefix.size())
            continue;
        if (std::equal(inPrefix.begin(), inPrefix.end(), candidate.begin(),
                       [&](char inA, char inB) { return lower(inA) == lower(inB); }))
            kept.push_back(candidate);
    }
    if (kept.empty() && inFallBack)
        return Join(inCandidates, "\n");
    return Join(kept, "\n");
}

// Lets a command read an optional argument without checking the count. A missing token and an
// empty one look the same to the caller.
const std::string& RemoteController::Tokens::At(std::size_t inIndex) const
{
    return inIndex < size() ? (*this)[inIndex] : kEmpty;
}

RemoteController::RemoteController(BaseController* inController, std::string inServerName)
    : mController(inController), mServerName(inServerName), mLink(std::make_shared<Link>()),
      mServer(std::move(inServerName))
{
    mLink->mConsole = this;
    FillCommandTable();
    mWatcher = std::thread([this] { WatchWaitingLines(); });
    // Started last: a message may arrive on another thread at once, and it needs the Link, the
    // filled table and the watch.
    mServer.Start([this](std::shared_ptr<IPC::IMessageServer::Session> inSession, const std::string& inText,
                         bool inReplyExpected) { OnMessage(std::move(inSession), inText, inReplyExpected); });
}

RemoteController::~RemoteController()
{
    // No line posted from now on reaches this console; a line still waiting
    // gets no reply, and its session closes as the server stops.
    {
        std::unique_lock<std::mutex> lock(mLink->mMutex);
        mLink->mConsole = nullptr;
        mLink->mWhenReturns = nullptr;
        // Another thread must not free the console under a running command.
        const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        // On the message thread, a command that is still running lies further up this same stack,
        // so waiting for it here would never end.
        if (manager == nullptr || !manager->isThisTheMessageThread())
            mLink->mIdle.wait(lock, [this] { return mLink->mRunning == 0; });
    }
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        // Set under the mutex that OnMessage holds while it queues: a line either got in before
        // and is abandoned below, or sees mStopping and is dropped. A line being run is abandoned
        // too, so its later Finish sends nothing.
        mStopping = true;
        for (const auto& call : mPendingCalls)
            call->Finish(PendingCall::Abandoned);
        mPendingCalls.clear();
    }
    // mPendingMutex is free again here, as the watch needs it to wake up and see mStopping;
    // joining inside the block above would deadlock.
    mWatch.notify_all();
    if (mWatcher.joinable())
        mWatcher.join();
    mServer.Stop();
}

// Keys outside 0 to kKeyCount - 1 are ignored here and read as not held by IsKeyHeld.
void RemoteController::SetKeyHeld(int inKey, bool inHeld)
{
    if (inKey >= 0 && static_cast<std::size_t>(inKey) < kKeyCount)
        mPlayedNotes.set(static_cast<std::size_t>(inKey), inHeld);
}

bool RemoteController::IsKeyHeld(int inKey) const
{
    return inKey >= 0 && static_cast<std::size_t>(inKey) < kKeyCount &&
           mPlayedNotes.test(static_cast<std::size_t>(inKey));
}

// --- Messages -----------------------------------------------------------------------

void RemoteController::OnMessage(std::shared_ptr<IPC::IMessageServer::Session> inSession, const std::string& inText,
                                 bool inReplyExpected)
{
    if (mController == nullptr)
        return;
    // Does not create the manager: JUCE takes the thread that creates it for the message thread,
    // and this may be a server thread.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
    {
        if (inReplyExpected)
            inSession->Send("Error: Can't execute command: message manager not created.");
        return;
    }
    if (manager->isThisTheMessageThread())
    {
        const std::string reply = ProcessMessage(inText);
        if (inReplyExpected)
            inSession->Send(reply);
        return;
    }
    // The reply is sent when the message thread has run the line: this thread
    // goes on reading the other clients meanwhile (waiting here left them all
    // unheard for as long as one command ran, minutes for a large import).
    auto call = std::make_shared<PendingCall>();
    call->mLine = inText;
    if (inReplyExpected)
        call->mSession = inSession;
    {
        // Queued before it is posted. In the other order the message thread could run and Forget
        // the line first, and the entry added afterwards would stay in the list.
        std::lock_guard<std::mutex> lock(mPendingMutex);
        if (mStopping)
            return;
        mPendingCalls.push_back(call);
    }
    // The lambda captures the Link and not this, because the console may be destroyed before the
    // message loop gets to the line.
    std::shared_ptr<Link> link = mLink;
    if (!juce::MessageManager::callAsync([call, link] { RunPosted(call, link); }))
    {
        // An abandoned line (the console is going) gets no reply.
        call->Finish(PendingCall::Abandoned);
        Forget(call);
        return;
    }
    // After the post: a reply given meanwhile is still taken by the session.
    if (inReplyExpected)
        inSession->DeferReply();
    // The new line may be due before the time the watch is sleeping until, so it has to look
    // again.
    mWatch.notify_all();
}

// Does nothing when the call is no longer in the list, for example after the destructor has
// cleared it.
void RemoteController::Forget(const std::shared_ptr<PendingCall>& inCall)
{
    std::lock_guard<std::mutex> lock(mPendingMutex);
    mPendingCalls.erase(std::remove(mPendingCalls.begin(), mPendingCalls.end(), inCall), mPendingCalls.end());
}

// RunPosted changes the running line under the Link's mutex, which does not hold back a watch that
// has just found nothing running and is about to wait.
void RemoteController::WakeWatch()
{
    // Taken once so that the watch, between its look and its wait, misses nothing.
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
    }
    mWatch.notify_all();
}

// Holds mPendingMutex except while it waits or sends, and works everything out afresh on each
// turn, so a spurious wake-up costs just one more look.
void RemoteController::WatchWaitingLines()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mPendingMutex);
    while (!mStopping)
    {
        // Stays empty while no posted command runs. Then no line is due and the watch sleeps
        // without a time limit until it is notified.
        std::optional<Clock::time_point> since;
        std::string runningLine;
        {
            std::lock_guard<std::mutex> linkLock(mLink->mMutex);
            if (mLink->mRunning > 0)
            {
                since = mLink->mRunningSince;
                runningLine = mLink->mRunningLine;
            }
        }
        const auto now = Clock::now();
        std::optional<Clock::time_point> next;
        std::vector<std::shared_ptr<PendingCall>> busy;
        for (const auto& call : mPendingCalls)
        {
            if (!since || !call->AwaitsReply())
                continue;
            // The later of two moments: a line that came in as the command started waits until
            // kBusyAfter has passed, and one that came in long after that still gets kBusyGrace,
            // in case the command is about to end.
            const auto due = std::max(*since + kBusyAfter, call->mArrived + kBusyGrace);
            if (due <= now)
                busy.push_back(call);
            else if (!next || due < *next)
                next = due;
        }
        if (!busy.empty())
        {
            const std::string reply = BusyReply(runningLine);
            // Sending may take time, and OnMessage and Forget need this mutex meanwhile. The
            // shared pointers in busy keep the calls alive even if the list is cleared.
            lock.unlock();
            std::vector<std::shared_ptr<PendingCall>> answered;
            for (const auto& call : busy)
                if (call->Finish(PendingCall::Done, &reply, true))
                    answered.push_back(call);
            lock.lock();
            // A line taken by the message thread meanwhile is its to forget.
            for (const auto& call : answered)
                mPendingCalls.erase(std::remove(mPendingCalls.begin(), mPendingCalls.end(), call), mPendingCalls.end());
            // The list, the running command and mStopping may have changed while the mutex was
            // free, so the next wait cannot be based on this turn's values.
            continue;
        }
        if (next)
            mWatch.wait_until(lock, *next);
        else
            mWatch.wait(lock);
    }
}

// Runs on the message thread. It reaches the console through the Link alone and holds no lock
// while the command runs, since the command may itself call IsRunningCommand or
// CallWhenCommandReturns.
void RemoteController::RunPosted(const std::shared_ptr<PendingCall>& inCall, const std::shared_ptr<Link>& inLink)
{
    {
        std::lock_guard<std::mutex> lock(inCall->mMutex);
        // A line already answered as busy must not run: its client was told to try again, and the
        // command could then be carried out twice.
        if (inCall->mState != PendingCall::Waiting)
            return;
        inCall->mState = PendingCall::Running;
    }
    RemoteController* console = nullptr;
    {
        std::lock_guard<std::mutex> lock(inLink->mMutex);
        console = inLink->mConsole;
        // The count goes up just when there is a console, which matches the early return below
        // that does not count down. A nested line finds it at 1 or more and leaves the outermost
        // command's time and text alone.
        if (console != nullptr && inLink->mRunning++ == 0)
        {
            inLink->mRunningSince = std::chrono::steady_clock::now();
            inLink->mRunningLine = inCall->mLine;
        }
    }
    if (console == nullptr)
    {
        inCall->Finish(PendingCall::Abandoned);
        return;
    }
    console->WakeWatch();
    const std::string reply = console->ProcessMessage(inCall->mLine);
    inCall->Finish(PendingCall::Done, &reply);
    // The command may have let the message loop run and the console been
    // destroyed meanwhile (on this thread, so without waiting for it): it is
    // looked up again. Another thread's destruction waits for mRunning.
    {
        std::lock_guard<std::mutex> lock(inLink->mMutex);
        console = inLink->mConsole;
    }
    if (console != nullptr)
        console->Forget(inCall);
    std::function<void()> afterwards;
    {
        std::lock_guard<std::mutex> lock(inLink->mMutex);
        if (--inLink->mRunning == 0)
            afterwards = std::move(inLink->mWhenReturns);
        inLink->mWhenReturns = nullptr;
    }
    // Wakes a destructor waiting on another thread. The posted lambda's own reference keeps the
    // Link alive even if that console is freed right away.
    inLink->mIdle.notify_all();
    // May destroy the console: nothing of it is touched after this.
    if (afterwards)
        afterwards();
}

bool RemoteController::IsRunningCommand() const
{
    std::lock_guard<std::mutex> lock(mLink->mMutex);
    return mLink->mRunning > 0;
}

// With no command running, inCall is made at once on the caller's thread, after the lock is
// released so that it may use the console again. There is one slot: a second call during a command
// replaces the first.
void RemoteController::CallWhenCommandReturns(std::function<void()> inCall)
{
    {
        std::lock_guard<std::mutex> lock(mLink->mMutex);
        if (mLink->mRunning > 0)
        {
            mLink->mWhenReturns = std::move(inCall);
            return;
        }
    }
    if (inCall)
        inCall();
}

// Counts the line being run as well, since RunPosted forgets it after its command has returned.
std::size_t RemoteController::GetWaitingLineCount() const
{
    std::lock_guard<std::mutex> lock(mPendingMutex);
    return mPendingCalls.size();
}

// Turns a std::exception from a command into an error reply, so that it does not escape into the
// message loop. An unknown name given to FindCommand, for instance, reads "Error: Command x not
// found."
std::string RemoteController::ProcessMessage(const std::string& inText)
{
    CLog::Write(kLogCategory, kLogInfo, "Received:\n", inText);
    std::string reply;
    try
    {
        reply = ExecuteLine(inText);
    }
    catch (const std::exception& error)
    {
        reply = std::string("Error: ") + error.what();
    }
    if (CLog::IsActive() && CLog::GetInstance()->IsEnabled(kLogCategory, kLogDebug))
        CLog::Write(kLogCategory, kLogDebug, "Replied:\n", reply);
    return reply;
}

// --- Lines -----------------------------------------------------------------------------

RemoteController::Tokens RemoteController::Tokenize(const std::string& inText, std::string& outError)
{
    using Separator = boost::escaped_list_separator<char>;
    Tokens tokens;
    try
    {
        // Backslash escapes, a space separates and double quotes group: set "Master Volume" -6
        // gives three tokens. Two spaces in a row give an empty token between them. An unknown
        // escape such as \U throws, and the caller gets the error text and no tokens.
        boost::tokenizer<Separator> tokenizer(inText, Separator("\\", " ", "\""));
        for (const std::string& token : tokenizer)
            tokens.push_back(token);
    }
    catch (const boost::escaped_list_error& error)
    {
        outError = error.what();
        return {};
    }
    return tokens;
}

std::string RemoteController::ExecuteLine(const std::string& inText)
{
    std::string line = inText;
    // A leading space would make the first token, the command name, empty; a trailing one would
    // add an empty argument.
    if (const auto first = line.find_first_not_of(' '); first != std::string::npos)
        line = line.substr(first, line.find_last_not_of(' ') - first + 1);

    std::string error;
    Tokens tokens = Tokenize(line, error);
    if (!error.empty())
        return "Error: can't parse command: " + error;
    if (tokens.empty())
        return "Error: empty command";

    bool completing = false;
    std::uint64_t index = 0;
    // The flag may stand anywhere in the line and is followed by the index of the word to
    // complete. "help --complete 1 ge" becomes the tokens help and ge with index 1, and offers the
    // six names from get to get_preset2.
    if (const auto flag = std::find(tokens.begin(), tokens.end(), kCompleteFlag); flag != tokens.end())
    {
        completing = true;
        // erase returns the place after the flag, where the number stands, or end() when the flag
        // came last.
        const auto position = tokens.erase(flag);
        if (position == tokens.end())
            return "Error: internal autocompletion error.";
        int number = 0;
        try
        {
            number = std::stoi(*position);
        }
        catch (const std::exception&)
        {
            return "Error: internal autocompletion error.";
        }
        // The size still counts the number itself. "help --complete 1" passes, as 1 <= 2, though
        // help is then left alone: a new word is being started, and At(1) gives an empty prefix.
        if (number < 0 || static_cast<std::size_t>(number) > tokens.size())
            return "Error: internal autocompletion error.";
        tokens.erase(position);
        index = static_cast<std::uint64_t>(number);
    }

    // Comes before the controller check, since completing names needs just the table. A bare
    // "--complete 0" leaves no tokens and lists every name.
    if (completing && index == 0)
        return CompleteCommandName(tokens.At(0));
    // A completion reply is read as candidates, one per line, so from here on a failed completion
    // gives empty text instead of an error message.
    if (mController == nullptr)
        return completing ? std::string() : "Error: no access to controller.";
    const auto entry = mCommands.find(tokens.At(0));
    if (entry == mCommands.end())
        return completing ? std::string() : NotFound(tokens.At(0));
    const Command& command = entry->second;
    if (completing)
        return command.complete ? command.complete(tokens, index) : std::string();
    if (!command.run)
        return "Error: Command '" + entry->first + "' not implemented.";
    return command.run(tokens);
}

const RemoteController::Command& RemoteController::FindCommand(const std::string& inName) const
{
    const auto entry = mCommands.find(inName);
    if (entry == mCommands.end())
        throw std::out_of_range("Command " + inName + " not found.");
    return entry->second;
}

std::string RemoteController::CompleteCommandName(const std::string& inPrefix) const
{
    std::vector<std::string> names;
    names.reserve(mCommands.size());
    for (const auto& [name, command] : mCommands)
        names.push_back(name);
    // Without the fallback, a prefix that fits no command gives empty text and not the whole list.
    return FilterCompletions(names, inPrefix, false);
}

std::string RemoteController::Help(const Tokens& inTokens) const
{
    const std::string& name = inTokens.At(1);
    // No argument and an empty one ("") both lead to the listing.
    if (name.empty())
    {
        std::vector<std::string> items;
        for (const auto& [key, command] : mCommands)
            items.push_back(command.usage + "\n        " + command.description);
        return "Available commands: (type 'help <command>' for more info)\n    " + Join(items, "\n    ");
    }
    const auto entry = mCommands.find(name);
    if (entry == mCommands.end())
        return NotFound(name);
    const Command& command = entry->second;
    return command.usage + "\n    " + command.description + "\n" + command.help;
}

// --- Signal ------------------------------------------------------------------------------

bool RemoteController::CreateSignal(const std::string& inTypedKey)
{
    // The one key accepted is the name "__Internal_PreAction" with "void" added, which is how
    // RegisterSignalImpl builds it. Other names give false.
    if (inTypedKey != "__Internal_PreActionvoid")
        return false;
    // The registry keeps the first signal it was given: an existing one stays.
    if (!mConsoleSignal)
    {
        // mConsoleSignal owns the signal and RegisterSignal gets a bare pointer to it, so the
        // object must stay in place once registered. Further calls skip this block and still
        // return true.
        mConsoleSignal = std::make_unique<JuceVorlakeLib::DeclarativeUI::SignalOf<void()>>();
        RegisterSignal<void()>("__Internal_PreAction", mConsoleSignal.get());
    }
    return true;
}

bool RemoteController::RegisterSignalImpl(const std::string& inName)
{
    return CreateSignal(inName + "void");
}

} // namespace Vorlake::WrapperLib
