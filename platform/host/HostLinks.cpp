#include "platform/host/HostLinks.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "ipc/IPCClient.h"
#include "platform/host/EditorWindow.h"
#include "platform/host/HostError.h"
#include "platform/host/HostFiles.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/Renderer.h"
#include "platform/nks/nks.h"
#include "platform/standalone/istandalonehost.h"

namespace kyvhost
{

using namespace Steinberg;

namespace
{

// The stand-alone host's listener: prints each message with what the kind
// carries. The MIDI messages the plug-in sends for its own input (the
// console's "note" and "midi" commands) are played as a stand-alone
// application plays them: the notes they hold sound in the blocks of the next
// --play.
class PrintingListener : public standalone::IHostListener
{
public:
    explicit PrintingListener(std::ostream& out) : mOut(out) {}

    // The notes held now (pitch to velocity, by channel).
    const std::map<std::pair<int, int>, int>& heldNotes() const { return mHeld; }

    void PLUGIN_API onPluginMessage(int32 kind, const void* payload) override
    {
        mOut << "Message " << kind << ":";
        if (payload == nullptr)
        {
            mOut << " (none)\n";
            return;
        }
        const auto* bytes = static_cast<const unsigned char*>(payload);
        switch (kind)
        {
            case 1:
            case 2:
            case 5:
            case 6:
                mOut << " \"" << static_cast<const char*>(payload) << "\"";
                break;
            case 3:
            {
                // A MIDI message for the plug-in's input: its length and bytes, in hex.
                int64 length = 0;
                const unsigned char* data = nullptr;
                std::memcpy(&length, bytes, sizeof length);
                std::memcpy(&data, bytes + sizeof length, sizeof data);
                static const char digits[] = "0123456789abcdef";
                for (int64 i = 0; i < length && data != nullptr; ++i)
                    mOut << " " << digits[data[i] >> 4] << digits[data[i] & 15];
                if (data != nullptr && length >= 3)
                    hold(data[0], data[1], data[2]);
                break;
            }
            case 4:
                mOut << " " << int(bytes[0]);
                break;
            case 8:
                mOut << " " << int(bytes[0]) << " " << int(bytes[1]);
                break;
            case standalone::kPendingValues:
            {
                int64 count = 0;
                const void* first = nullptr;
                std::memcpy(&count, bytes, sizeof count);
                std::memcpy(&first, bytes + sizeof count, sizeof first);
                mOut << " " << count;
                for (int64 i = 0; i < count && first != nullptr; ++i)
                    mOut << " " << static_cast<const int32*>(first)[i];
                break;
            }
            case standalone::kSampleRateRange:
            {
                int32 range[2] = {0, 0};
                std::memcpy(range, bytes, sizeof range);
                mOut << " " << range[0] << " " << range[1];
                break;
            }
            case standalone::kSampleRateMaximum:
            {
                int32 maximum = 0;
                std::memcpy(&maximum, bytes, sizeof maximum);
                mOut << " " << maximum;
                break;
            }
            default:
                break;
        }
        mOut << "\n";
    }

private:
    void hold(unsigned char status, unsigned char first, unsigned char second)
    {
        const int channel = status & 0x0f;
        const int kind = status & 0xf0;
        if (kind == 0x90 && second > 0)
            mHeld[{channel, first & 0x7f}] = second & 0x7f;
        else if (kind == 0x80 || kind == 0x90)
            mHeld.erase({channel, first & 0x7f});
        else if (kind == 0xb0 && (first == 120 || first == 123))
            for (auto it = mHeld.begin(); it != mHeld.end();)
                it = it->first.first == channel ? mHeld.erase(it) : std::next(it);
    }

    std::ostream& mOut;
    std::map<std::pair<int, int>, int> mHeld;
};

// "KIND" or "KIND:DATA": device names as text (with the terminating zero),
// the tempo as "TEMPO,SYNC".
std::vector<unsigned char> messageData(int32 kind, const std::string& data, const std::string& spec)
{
    if (kind == standalone::kTempo)
    {
        const auto comma = data.find(',');
        if (comma == std::string::npos)
            throw HostError("--send 3 needs TEMPO,SYNC in " + spec);
        standalone::TempoRecord record{};
        try
        {
            record.tempo = std::stof(data.substr(0, comma));
            record.sync = static_cast<uint8>(std::stoi(data.substr(comma + 1)) != 0);
        }
        catch (const std::exception&)
        {
            throw HostError("--send 3 needs TEMPO,SYNC numbers in " + spec);
        }
        std::vector<unsigned char> bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        return bytes;
    }
    if (data.empty())
        return {};
    std::vector<unsigned char> bytes(data.begin(), data.end());
    bytes.push_back(0);
    return bytes;
}

template <class Interface>
Interface* queryController(PluginInstance& instance, const char* what)
{
    void* object = nullptr;
    if (instance.controller() == nullptr ||
        instance.controller()->queryInterface(Interface::iid.toTUID(), &object) != kResultOk || object == nullptr)
        throw HostError(std::string("The plug-in has no ") + what + " interface");
    return static_cast<Interface*>(object);
}

const char* errorName(int code)
{
    static const char* const names[] = {"Success", "Failure", "IoError", "Timeout", "Busy", "NoRequest", "BadReply"};
    return code >= 0 && code < 7 ? names[code] : "unknown error";
}

// One console line through the IPC client on a second thread, while this
// thread keeps the plug-in's run loop (and so its message thread) going.
std::string consoleLine(PluginInstance& instance, Vorlake::IPC::IPCClient& client, const std::string& line)
{
    auto exchange = std::async(std::launch::async, [&client, &line] {
        std::string reply;
        Vorlake::IPC::IPCErrorCode error = client.SendRequest(line, true);
        if (error == Vorlake::IPC::Success)
            error = client.WaitReply(reply);
        return std::make_pair(error, reply);
    });
    while (exchange.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        instance.runLoop().idle(1);
    const auto [error, reply] = exchange.get();
    if (error.code == Vorlake::IPC::Success)
        return reply;
    // The socket answered, but for another instance of this user (one whose
    // console opened first): this instance's own console did not open, and
    // the line is not sent to that one.
    if (!error.message.empty())
        throw HostError(std::string("This plug-in instance's console is not open (another instance's console "
                                    "answers): \"") +
                        line + "\" was not sent; " + error.message);
    throw HostError(std::string("The console did not answer \"") + line + "\": " + errorName(error.code) +
                    " (does the plug-in run a console? --send 2 asks for one)");
}

// S seconds of whole 512-sample blocks at 48 kHz (rounded up), back to back;
// the run loop (the plug-in's message thread) keeps going between blocks. The
// notes held start with the first block and end with the last (a note held
// over two plays sounds again from its start in the second).
void playBlocks(PluginInstance& instance, double seconds, const std::map<std::pair<int, int>, int>& held,
                const std::function<void()>& eachTurn, std::ostream& out)
{
    RenderOptions options;
    constexpr double kBlock = 512;
    options.seconds = std::ceil(seconds * options.sampleRate / kBlock) * kBlock / options.sampleRate;
    for (const auto& [key, velocity] : held)
    {
        NoteSpec note;
        note.channel = key.first;
        note.pitch = key.second;
        note.velocity = velocity;
        note.start = 0;
        note.length = options.seconds;
        options.notes.push_back(note);
    }
    const RenderSummary summary = render(instance, options, [&instance, &eachTurn](const float*, const float*, int32) {
        instance.runLoop().idle(0);
        eachTurn();
    });
    // What the plug-in's threads took from those blocks is handled before the next line.
    instance.runLoop().settle(50);
    out << "Played " << summary.frames << " frames\n";
}

volatile std::sig_atomic_t gStopHolding = 0;

extern "C" void stopHolding(int)
{
    gStopHolding = 1;
}

// The instance stays open S seconds, its run loop (the plug-in's message
// thread) working, so that kyv-console and other clients reach its console;
// Ctrl+C or a TERM signal ends the wait early and the session closes as usual.
void holdOpen(PluginInstance& instance, double seconds, const std::function<void()>& eachTurn, std::ostream& out)
{
    gStopHolding = 0;
    struct sigaction stop = {};
    stop.sa_handler = stopHolding;
    sigemptyset(&stop.sa_mask);
    struct sigaction previousInt = {};
    struct sigaction previousTerm = {};
    sigaction(SIGINT, &stop, &previousInt);
    sigaction(SIGTERM, &stop, &previousTerm);
    out << "Holding the instance open for " << seconds << " s (Ctrl+C ends it)\n";
    out.flush();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (gStopHolding == 0 && std::chrono::steady_clock::now() < end)
    {
        instance.runLoop().idle(10);
        eachTurn();
    }
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    out << (gStopHolding != 0 ? "Stopped holding on a signal\n" : "Held for the whole time\n");
}

} // namespace

struct PrivateConsole::State
{
    std::string folder;
    std::string previous;
    bool hadPrevious = false;
    std::unique_ptr<Vorlake::IPC::IPCClient> client;
};

PrivateConsole::PrivateConsole() : mState(std::make_unique<State>())
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/kyv-host-console-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw HostError("Cannot make a folder for the plug-in's console in " + pattern + ": " + std::strerror(errno));
    mState->folder = pattern;
    if (const char* previous = std::getenv("KYV_PIPE_DIR"))
    {
        mState->previous = previous;
        mState->hadPrevious = true;
    }
    ::setenv("KYV_PIPE_DIR", mState->folder.c_str(), 1);
}

PrivateConsole::~PrivateConsole()
{
    mState->client.reset();
    if (mState->hadPrevious)
        ::setenv("KYV_PIPE_DIR", mState->previous.c_str(), 1);
    else
        ::unsetenv("KYV_PIPE_DIR");
    std::error_code error;
    std::filesystem::remove_all(mState->folder, error);
}

std::string PrivateConsole::loadPreset(PluginInstance& instance, const std::string& name)
{
    if (!mState->client)
    {
        // The link goes at once: a reference kept would keep the controller
        // past the module's unloading.
        auto* link = queryController<standalone::IStandaloneHostLink>(instance, "stand-alone host");
        const tresult opened = link->onHostMessage(standalone::kNewRemote, nullptr, 0);
        link->release();
        if (opened != kResultOk)
            throw HostError("The plug-in opened no console to load presets by name");
        instance.runLoop().settle(0);
        mState->client = std::make_unique<Vorlake::IPC::IPCClient>("kyv-host", nullptr);
    }
    // Quoted as the console reads names: a space or a quote in it ends no field.
    std::string line = "load \"";
    for (const char c : name)
    {
        if (c == '"' || c == '\\')
            line += '\\';
        line += c;
    }
    line += '"';
    return consoleLine(instance, *mState->client, line);
}

int standaloneSession(const std::string& plugin, const std::vector<std::string>& args, std::ostream& out)
{
    std::string hostName = "Standalone Vorlake";
    int settle = 0;
    bool editor = false;
    std::string pngPath;
    enum StepKind
    {
        kSend,
        kLine,
        kPlay,
        kHold
    };
    // The --send messages, --console lines and --play runs, in the order given.
    std::vector<std::pair<StepKind, std::string>> steps;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--editor")
        {
            editor = true;
            continue;
        }
        if (i + 1 >= args.size())
            throw HostError("option " + args[i] + " needs a value");
        if (args[i] == "--host")
            hostName = args[++i];
        else if (args[i] == "--settle")
        {
            try
            {
                settle = std::stoi(args[++i]);
            }
            catch (const std::exception&)
            {
                throw HostError("--settle needs a number of milliseconds, not " + args[i]);
            }
            if (settle < 0 || settle > 600000)
                throw HostError("--settle must be from 0 to 600000 milliseconds");
        }
        else if (args[i] == "--send")
            steps.emplace_back(kSend, args[++i]);
        else if (args[i] == "--console")
            steps.emplace_back(kLine, args[++i]);
        else if (args[i] == "--play")
        {
            const double seconds = parseNumber(args[++i], "--play");
            if (!(seconds > 0 && seconds <= 600))
                throw HostError("--play needs 0 to 600 seconds, not " + args[i]);
            steps.emplace_back(kPlay, args[i]);
        }
        else if (args[i] == "--hold")
        {
            const double seconds = parseNumber(args[++i], "--hold");
            if (!(seconds > 0 && seconds <= 86400))
                throw HostError("--hold needs 0 to 86400 seconds, not " + args[i]);
            steps.emplace_back(kHold, args[i]);
        }
        else if (args[i] == "--png")
            pngPath = args[++i];
        else
            throw HostError("unknown option " + args[i]);
    }
    if (!pngPath.empty() && !editor)
        throw HostError("--png needs --editor");
    if (!pngPath.empty())
        checkCanWrite(pngPath);
    struct Step
    {
        StepKind step;
        int32 kind;
        std::vector<unsigned char> bytes;
    };
    std::vector<Step> messages;
    for (const auto& [step, spec] : steps)
    {
        if (step != kSend)
        {
            messages.push_back({step, 0, std::vector<unsigned char>(spec.begin(), spec.end())});
            continue;
        }
        const auto colon = spec.find(':');
        int32 kind = 0;
        try
        {
            kind = std::stoi(spec.substr(0, colon));
        }
        catch (const std::exception&)
        {
            throw HostError("--send needs KIND[:DATA], not " + spec);
        }
        messages.push_back(
            {kSend, kind, messageData(kind, colon == std::string::npos ? "" : spec.substr(colon + 1), spec)});
    }

    PluginModule module(plugin);
    PluginInstance instance(module, hostName);
    instance.runLoop().settle(settle);
    auto* link = queryController<standalone::IStandaloneHostLink>(instance, "stand-alone host");
    PrintingListener listener(out);
    const tresult attached = link->setHostListener(&listener);
    // A step that fails (a console that does not answer) still detaches the
    // listener and lets the link go: a reference kept here would keep the
    // controller, and its threads, alive past the module's unloading.
    struct LinkRelease
    {
        standalone::IStandaloneHostLink* mLink;
        ~LinkRelease()
        {
            mLink->setHostListener(nullptr);
            mLink->release();
        }
    } linkRelease{link};
    std::unique_ptr<EditorWindow> window;
    if (editor)
        window = std::make_unique<EditorWindow>(instance);
    // An editor whose X server went away is closed; the session goes on.
    const std::function<void()> watchEditor = [&window, &out] {
        if (window && window->isLost())
        {
            window.reset();
            out << "The X server of the editor went away: the editor is closed\n";
            out.flush();
        }
    };
    std::unique_ptr<Vorlake::IPC::IPCClient> console;
    for (const auto& [step, kind, bytes] : messages)
    {
        watchEditor();
        if (step == kPlay)
        {
            playBlocks(instance, std::stod(std::string(bytes.begin(), bytes.end())), listener.heldNotes(), watchEditor,
                       out);
            continue;
        }
        if (step == kHold)
        {
            holdOpen(instance, std::stod(std::string(bytes.begin(), bytes.end())), watchEditor, out);
            continue;
        }
        if (step == kLine)
        {
            if (!console)
            {
                console = std::make_unique<Vorlake::IPC::IPCClient>("kyv-host", nullptr);
                // The plug-in runs in this process: its console is served here.
                console->RequireServerProcess(static_cast<std::uint32_t>(::getpid()));
            }
            const std::string line(bytes.begin(), bytes.end());
            if (window)
                window->beginLine();
            out << consoleLine(instance, *console, line) << "\n";
            if (window && window->endLine())
                out << "Closed a popup menu left open by \"" << line << "\"\n";
            continue;
        }
        const tresult result =
            link->onHostMessage(kind, bytes.empty() ? nullptr : bytes.data(), static_cast<int64>(bytes.size()));
        instance.runLoop().settle(0);
        out << "Sent " << kind << ": "
            << (result == kResultOk      ? "changed"
                : result == kResultFalse ? "unchanged"
                                         : "refused")
            << "\n";
    }
    watchEditor();
    if (!pngPath.empty() && !window)
        throw HostError("The editor was closed before its picture (" + pngPath + ") could be written");
    if (window && !pngPath.empty())
    {
        window->writePng(pngPath);
        out << "Editor to " << pngPath << "\n";
    }
    window.reset();
    if (attached != kResultOk)
        throw HostError("The plug-in refused the stand-alone host's listener");
    return 0;
}

int nksQuery(const std::string& plugin, const std::vector<std::string>& args, std::ostream& out)
{
    if (args.size() < 2 || args.size() > 4 || args[0].size() != 2)
        throw HostError("nks-query needs TAG NUMBER [VALUE [INT]] with a two-letter TAG");
    int64 number = 0;
    int64 value = 0;
    int64 content = 0;
    try
    {
        number = std::stoll(args[1]);
        if (args.size() > 2)
            value = std::stoll(args[2]);
        if (args.size() > 3)
            content = std::stoll(args[3]);
    }
    catch (const std::exception&)
    {
        throw HostError("nks-query needs whole numbers after the TAG");
    }
    if (number < 0 || number > 0xFFFF)
        throw HostError("nks-query NUMBER must be from 0 to 65535");
    const int32 code = nks::makeCode(nks::makeTag(args[0][0], args[0][1]), static_cast<uint16>(number));

    PluginModule module(plugin);
    PluginInstance instance(module);
    auto* nks1 = queryController<nks::INKS1Plugin>(instance, "NKS");
    // Room for any answer, pre-filled with the host's own value and a marker
    // that shows which bytes the plug-in wrote.
    unsigned char buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    std::memcpy(buffer, &content, sizeof content);
    unsigned char before[16];
    std::memcpy(before, buffer, sizeof buffer);
    out.flush();
    const int64 answer = nks1->vendorSpecific(code, value, buffer);
    nks1->release();
    std::fflush(stdout);
    out << "Answer: " << answer << "\n";
    if (std::memcmp(before, buffer, sizeof buffer) != 0)
    {
        int32 as32 = 0;
        int64 as64 = 0;
        std::memcpy(&as32, buffer, sizeof as32);
        std::memcpy(&as64, buffer, sizeof as64);
        out << "Data: int32 " << as32 << " int64 " << as64 << " byte " << int(buffer[0]) << " flag " << int(buffer[8])
            << "\n";
    }
    return 0;
}

} // namespace kyvhost
