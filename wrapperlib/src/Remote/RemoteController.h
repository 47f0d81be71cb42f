// The remote console of a controller: one-line text commands from a local
// process of the same user, each answered with one text reply, over the IPC
// server named after the product. Made only when the stand-alone host asks for
// it (its message of kind 2). Every command runs on the message thread, one at
// a time; the reply is sent when it returns, and the server goes on reading
// the other clients meanwhile. A line that a long command (an import) keeps
// from the message thread is answered busy instead of waiting for it. A
// command that lets the message loop run (a modal dialog) runs the lines that
// come meanwhile inside it, as it does the editor's own input.
#pragma once

#include "DeclarativeUI/Signals.h"
#include "ipc/IPCServer.h"

#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class SmartComponent;
}

namespace Vorlake::WrapperLib
{

class BaseController;

// What a macro mapping tree is printed from: display names, normalised values
// and the mapping targets of parameter ids.
struct MappingTreeSource
{
    std::function<std::string(std::int32_t)> mName;
    std::function<float(std::int32_t)> mValue;
    // The index-th target of an id; false when there is none.
    std::function<bool(std::int32_t, std::int32_t&, std::size_t)> mTarget;
};

// Appends the tree of inId to ioOut: its line "name (value n)", " -> empty"
// without targets, then one "  |-> " line per target and their own targets
// down to inDepth levels. The depth is capped at kMaxMappingTreeDepth and an id
// already on the path from the root is printed without its targets, so a wide
// or cyclic mapping still ends.
constexpr int kMaxMappingTreeDepth = 32;
void PrintMappingTree(const MappingTreeSource& inSource, std::int32_t inId, int inDepth, const std::string& inIndent,
                      std::string& ioOut);

// The candidates that begin with the prefix (ASCII case ignored), in their
// order, joined with "\n"; with nothing left and inFallBack, all of them.
std::string FilterCompletions(const std::vector<std::string>& inCandidates, const std::string& inPrefix,
                              bool inFallBack);

// A number as printf's "%f" writes it (the console's replies).
std::string FixedText(double inValue);

// Names compared character by character after tolower; a prefix sorts first.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& inLeft, const std::string& inRight) const;
};

class RemoteController : public JuceVorlakeLib::DeclarativeUI::Signals
{
public:
    static constexpr std::size_t kKeyCount = 128;
    // A line that asks for a reply is answered "Error: busy: ..." once a
    // command has held the message thread this long and the line has waited
    // kBusyGrace (a command that dispatches messages meanwhile, such as a
    // dialog's modal loop, runs it in that time), and that line never runs.
    // Left waiting, a line behind a command of minutes (a large import)
    // outlasted the client's 15 s time-out: the client was told it failed,
    // yet it ran once the import ended, and a client that sent it again had
    // it run twice (a second "next" stepped two presets). No client can tell
    // how long the command ahead of it will last, so the answer comes early.
    static constexpr std::chrono::milliseconds kBusyAfter{1000};
    static constexpr std::chrono::milliseconds kBusyGrace{200};

    // The tokens of one command line; token 0 is the command name.
    class Tokens : public std::vector<std::string>
    {
    public:
        using std::vector<std::string>::vector;
        // Token i, or the empty text beyond the last one.
        const std::string& At(std::size_t inIndex) const;
    };

    struct Command
    {
        std::string usage;
        std::string description;
        std::string help;
        std::function<std::string(const Tokens&)> run;
        std::function<std::string(const Tokens&, std::uint64_t)> complete;
    };

    RemoteController(BaseController* inController, std::string inServerName);
    ~RemoteController() override;
    RemoteController(const RemoteController&) = delete;
    RemoteController& operator=(const RemoteController&) = delete;

    BaseController* GetController() const { return mController; }
    const std::string& GetChannelName() const { return mServerName; }
    IPC::IMessageServer& GetServer() { return mServer; }

    // The keys the engine reports held, by MIDI note number (fed by the controller).
    void SetKeyHeld(int inKey, bool inHeld);
    bool IsKeyHeld(int inKey) const;
    std::size_t GetHeldKeyCount() const { return mPlayedNotes.count(); }

    // The server's handler (worker thread): hands the line to the message
    // thread and returns; the reply follows when it has run.
    void OnMessage(std::shared_ptr<IPC::IMessageServer::Session> inSession, const std::string& inText,
                   bool inReplyExpected);
    // One line on the message thread: logged, run, errors turned into replies.
    std::string ProcessMessage(const std::string& inText);
    std::string ExecuteLine(const std::string& inText);
    static Tokens Tokenize(const std::string& inText, std::string& outError);
    // Throws std::out_of_range "Command NAME not found." when there is none.
    const Command& FindCommand(const std::string& inName) const;
    std::string CompleteCommandName(const std::string& inPrefix) const;
    std::string Help(const Tokens& inTokens) const;
    const std::map<std::string, Command>& GetCommands() const { return mCommands; }

    // -- Parameter commands (RemoteParamCommands.cpp) -------------------------------------
    // The id of a parameter name in a slot (0 main, 1 and 2 the parts).
    std::optional<std::uint32_t> ResolveParam(std::uint32_t inSlot, const std::string& inName) const;
    std::string SetParam(std::uint32_t inSlot, const std::string& inName, const std::string& inValue);
    std::string GetParam(std::uint32_t inSlot, const std::string& inName) const;
    std::string CompleteParamName(std::uint32_t inSlot, const std::string& inPrefix);
    std::string CompleteParamValue(std::uint32_t inSlot, const std::string& inName) const;

    // -- Preset commands (RemotePresetCommands.cpp) ------------------------------------------
    std::string LoadPreset(std::uint32_t inSlot, const std::string& inName, const std::string& inBank,
                           const std::string& inInstrument);
    std::string ListPresets(int inTypeFilter, const std::string& inBank, std::uint32_t inInstrument);
    std::string ImportFile(const std::string& inPath);
    std::string ExportBank(const std::string& inBank, const std::string& inPath);
    // The current preset written to a file inside the presets root.
    std::string SavePresetTo(const std::string& inPath);

    // -- MIDI commands (RemoteMidiCommands.cpp) ---------------------------------------------
    std::string SendMidiHex(const std::string& inHex);
    std::string SendMidiMessages(const std::vector<std::uint8_t>& inBytes);
    std::string SendNotes(const Tokens& inTokens);
    std::string SendControlChanges(const Tokens& inTokens);

    // -- UI simulation commands (RemoteUICommands.cpp) --------------------------------------
    JuceVorlakeLib::DeclarativeUI::SmartComponent* FindComponent(const std::string& inTitle) const;
    std::string ClickComponent(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent);
    std::string ClickSmartFilledItem(const std::string& inTitle, const std::string& inIndex);
    std::string ClickSmartFilledChild(const std::string& inTitle, const std::string& inIndex);
    JuceVorlakeLib::DeclarativeUI::SmartComponent* FindSmartFilledItem(const std::string& inTitle,
                                                                       const std::string& inIndex,
                                                                       const std::string& inIndexError,
                                                                       std::string& outError) const;
    std::string SendSignal(const std::string& inSlotName, const std::string& inComponentName);

    // -- Diagnostics commands (RemoteDiagnosticsCommands.cpp) --------------------------------
    std::vector<std::string> GetMacroParamNames() const;
    std::string GetParamDisplayName(std::int32_t inId) const;
    // The folder "perf dump" writes into: the log file's folder, else the
    // folder a bare log file name goes to (empty when there is none).
    static std::string GetPerfDumpFolder();

    // The console's own signal "__Internal_PreAction" (key: name and "void").
    bool CreateSignal(const std::string& inTypedKey);

    // Whether one of this console's commands is running now (message thread).
    bool IsRunningCommand() const;
    // Runs once the command running now has returned, on the message thread
    // (the console may be destroyed by it). Calls it at once when none runs.
    void CallWhenCommandReturns(std::function<void()> inCall);
    // Lines handed to the message thread whose command is still running.
    std::size_t GetWaitingLineCount() const;

protected:
    bool RegisterSignalImpl(const std::string& inName) override;

private:
    // A line handed to the message thread, and the session owed its reply.
    struct PendingCall;
    // What posted lines share with the console; cleared when it goes.
    struct Link;

    void FillCommandTable();
    void AddParamCommands();
    void AddMidiCommands();
    void AddPresetCommands();
    void AddUICommands();
    void AddDiagnosticsCommands();
    // "Error: incorrect number of arguments in command 'NAME'.\nusage: " and its usage.
    std::string UsageError(const std::string& inName, const std::string& inBeforeUsage = "\nusage: ") const;
    static void RunPosted(const std::shared_ptr<PendingCall>& inCall, const std::shared_ptr<Link>& inLink);
    void Forget(const std::shared_ptr<PendingCall>& inCall);
    // A command began: the watch times it.
    void WakeWatch();
    // The watch's thread: answers busy the lines that wait for the message
    // thread while a command holds it (kBusyAfter).
    void WatchWaitingLines();

    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SignalOf<void()>> mConsoleSignal;
    std::map<std::string, Command> mCommands;
    BaseController* mController;
    const std::string mServerName;
    std::shared_ptr<Link> mLink;
    mutable std::mutex mPendingMutex;
    std::vector<std::shared_ptr<PendingCall>> mPendingCalls;
    bool mStopping = false;
    // Woken (under mPendingMutex) by a new line, a command's start and the end.
    std::condition_variable mWatch;
    std::thread mWatcher;
    IPC::IPCServer mServer;

protected:
    // Filled on first use by the commands that need them.
    std::multiset<std::string, CaseInsensitiveLess> mParamNames[3];
    std::bitset<kKeyCount> mPlayedNotes;
};

} // namespace Vorlake::WrapperLib
