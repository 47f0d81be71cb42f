#include "platform/host/HostCommands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/host/HostError.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostLinks.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/Renderer.h"
#include "platform/host/Snapshot.h"
#include "platform/nks/nks.h"
#include "platform/vst3/iplugincompatibility.h"
#include "platform/vst3/ivstcomponent.h"
#include "platform/vst3/memorystream.h"

namespace kyvhost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

const char* kUsage =
    "usage:\n"
    "  kyv-host info PLUGIN\n"
    "  kyv-host params PLUGIN\n"
    "  kyv-host render PLUGIN --out FILE.wav [--rate HZ] [--block N[,N...]] [--seconds S]\n"
    "                  [--tempo BPM] [--note PITCH:START_S:LENGTH_S:VELOCITY]... [--midi FILE.mid]\n"
    "                  [--param ID_OR_TITLE=NORMALISED]... [--state-in FILE] [--state-out FILE]\n"
    "                  [--settle MS] [--cc CHANNEL:CONTROLLER:VALUE@S]... [--nrpn CHANNEL:NUMBER:VALUE@S]...\n"
    "                  [--rpn CHANNEL:NUMBER:VALUE@S]... [--bank CHANNEL:MSB:LSB@S]...\n"
    "                  [--set ID_OR_TITLE=VALUE@S]... [--queue ID_OR_TITLE=VALUE@S]... [--read ID_OR_TITLE]...\n"
    "                  [--realtime] [--reactivate S]... [--preset-at SECONDS:NAME]...\n"
    "  kyv-host state PLUGIN --out FILE [--settle MS]\n"
    "  kyv-host nks PLUGIN\n"
    "  kyv-host nks-query PLUGIN TAG NUMBER [VALUE [INT]]\n"
    "  kyv-host standalone PLUGIN [--host NAME] [--settle MS] [--editor [--png FILE.png]]\n"
    "                      [--send KIND[:DATA] | --console LINE | --play S | --hold S]...\n"
    "  kyv-host snapshot PLUGIN --out FILE.png [--size WxH | --resolution P%] [--rate HZ] [--script EVENTS|@FILE]\n"
    "                    [--cycles N] [--settle MS] [--host NAME] [--edits FILE] [--params-after FILE]\n"
    "                    [--window-at X,Y] [--state-in FILE] [--state-out FILE] [--window TITLE]\n"
    "                    [--menu-out FILE.png] [--dialog-out FILE.png]\n"
    "                    [--render-after FILE.wav [--note PITCH:START_S:LENGTH_S:VELOCITY]... [--seconds S]]\n"
    "--settle MS lets the plug-in's run loop work for MS milliseconds before rendering\n"
    "or saving (for plug-ins that finish loading on the host's thread); --settle presets works it\n"
    "until the plug-in's preset catalogue pass (its own, or another instance's) has ended.\n"
    "--tempo BPM is the tempo the transport reports to the plug-in (10 to 999, default 120); with\n"
    "--midi the file's tempo map is reported instead (a block ends where the tempo changes).\n"
    "--cc, --nrpn, --rpn and --bank send MIDI controllers (channels 1 to 16, 7-bit values, 14-bit\n"
    "NRPN/RPN numbers and values) through the plug-in's MIDI mapping; --set changes a parameter as\n"
    "the host does (the value is passed on unchecked); --queue sends it only in the processor's\n"
    "parameter queue, as hosts that leave the controller to the plug-in do; --read prints a\n"
    "parameter's value after the render. --realtime renders at the pace of playback, the host's run loop\n"
    "working between blocks as a live host's UI thread does (the plug-in's timers and messages run).\n"
    "--reactivate S stops and restarts processing at S seconds at the same rate, as hosts do when the\n"
    "buffer size changes.\n"
    "--preset-at SECONDS:NAME loads the preset NAME (as the console's \"load\" finds it) once SECONDS have\n"
    "played; with it the render is live: blocks run on an audio thread at the pace of playback while the\n"
    "host's thread runs the plug-in's message thread and the loads, as a user picking presets hears them\n"
    "(controller-side changes reach the processor a block later; not with --reactivate).\n"
    "snapshot opens the editor in an X window under $DISPLAY, plays EVENTS (\"param NAME=VALUE\",\n"
    "\"wait MS\", \"click X,Y\" (or \"click alt+X,Y\": ctrl, shift, alt held), \"rightclick X,Y\", \"move X,Y\",\n"
    "\"drag X,Y X,Y\" (press, move, release; \"drag shift+X,Y X,Y\" holds modifiers), \"choose X,Y X,Y\"\n"
    "(click that opens a popup menu, then its item), \"rightchoose X,Y X,Y\" (the same with a right\n"
    "click that opens a context menu), \"key [ctrl+][shift+][alt+]KEY\", \"type TEXT\"\n"
    "(the UTF-8 text key by key, Shift where the keyboard needs it), \"sync\", \"read NAME\",\n"
    "\"cc CONTROLLER:VALUE[:CHANNEL]\" (a MIDI controller moved, through the plug-in's MIDI mapping),\n"
    "\"note PITCH[:VELOCITY]\" (presses a note and holds it), \"release PITCH\" or \"release all\",\n"
    "\"play\" (live audio without a note) and \"await X,Y,W,H [no] #RRGGBB\" (waits, at most 30 s, until\n"
    "that box of the window shows the colour, or with \"no\" does not), separated by ';' or new lines.\n"
    "With note, release or play, processing is\n"
    "set up before the editor opens; from the first of them on, the plug-in processes 512-sample blocks in\n"
    "real time on an audio thread until the window is written,\n"
    "and what it reports (meters) reaches the editor. Clicks, moves and keys go through the X server's\n"
    "XTEST extension; \"sync\" waits until the editor has handled all input sent before it and\n"
    "painted a frame after it, moving the pointer one pixel and back as a marker behind that input),\n"
    "prints the edits the editor sends the host, lets it paint for --settle MS (500) and writes the\n"
    "window as a PNG. A popup menu that an event other than choose leaves open for 1.5 s (choose:\n"
    "3 s) is closed with a click on the window's top-left pixel, \"Closed a popup menu left open by\n"
    "\"EVENT\"\" is printed and the script goes on (--menu-out FILE.png writes the window with the first\n"
    "such menu over it, just before it is closed). A modal dialog an event opens (a file chooser) gets\n"
    "the script's next input events while it is up; one the script leaves open is cancelled with Escape\n"
    "(--dialog-out FILE.png writes the first such dialog just before).\n"
    "--cycles\n"
    "opens and closes the editor N times and shoots the last; --host names the host application.\n"
    "--resolution P% zooms the open editor to P percent of its opening size (200% doubles it) with its\n"
    "own zoom keys (Ctrl+\"+\", Ctrl+\"-\") as a user does, the window following the sizes it asks for;\n"
    "a size its zoom does not reach fails, naming those it offers. The PNG has the size the editor then\n"
    "reports. --size WxH sizes the window as given.\n"
    "--window-at X,Y puts the window at that place of the screen (0,0): a drag may then end outside\n"
    "the window, above or left of it (\"drag\" takes negative window pixels for its end).\n"
    "--window TITLE writes the top-level window titled TITLE that the plug-in opened (its sound design\n"
    "window, say) instead of the editor; the snapshot fails when no such window is shown after the script.\n"
    "--state-in FILE restores a saved state (of kyv-host state or render --state-out) before the\n"
    "editor opens, as a host reopening a project does; --state-out FILE saves the state the script\n"
    "left, as a host saving the project does.\n"
    "After the script, --edits writes the edits and restart requests the editor sent (beginEdit ID,\n"
    "performEdit ID VALUE, endEdit ID, restartComponent 0xFLAGS), one a line in order; --params-after\n"
    "writes ID, TITLE, the controller's and the processor's value of each parameter, tab-separated;\n"
    "--render-after plays the --note phrase for --seconds S (1) with the state the editor left.\n"
    "nks-query asks one NKS vendor query (TAG such as NI, Ni or ni; VALUE the query's value, INT what the\n"
    "host's buffer holds) and prints the answer and what the plug-in wrote.\n"
    "standalone connects as the stand-alone host, prints the plug-in's messages and sends each --send\n"
    "(0:DEVICE connected, 1:DEVICE removed, 2 new remote, 3:TEMPO,SYNC, 4 focus), printing whether it\n"
    "changed anything, and each --console LINE to the plug-in's remote console (made by --send 2),\n"
    "printing its reply, and each --play S (S seconds of 512-sample blocks at 48 kHz, sounding the notes\n"
    "the plug-in's MIDI messages hold then, such as the console's \"note on\"), and each --hold S (the\n"
    "instance stays open S seconds, or until Ctrl+C or a TERM signal, its console answering kyv-console);\n"
    "all in the order given.\n"
    "--editor opens the editor under $DISPLAY first (for the console's click, mouse, signal and\n"
    "debug_repaint); --png writes it as a PNG at the end.\n"
    "PLUGIN is a module file (.so) or a bundle folder (.vst3, with or without a trailing /).\n"
    "Outputs are checked before the plug-in loads; a WAV is written as it renders.\n";

std::string flagNames(int32 flags)
{
    static const std::pair<int32, const char*> names[] = {
        {ParameterInfo::kCanAutomate, "automate"},     {ParameterInfo::kIsReadOnly, "read-only"},
        {ParameterInfo::kIsWrapAround, "wrap-around"}, {ParameterInfo::kIsList, "list"},
        {ParameterInfo::kIsHidden, "hidden"},          {ParameterInfo::kIsProgramChange, "program-change"},
        {ParameterInfo::kIsBypass, "bypass"}};
    std::string out;
    int32 known = 0;
    for (const auto& [bit, name] : names)
    {
        known |= bit;
        if (flags & bit)
            out += (out.empty() ? "" : "|") + std::string(name);
    }
    if (flags & ~known)
    {
        char extra[32];
        std::snprintf(extra, sizeof extra, "0x%X", unsigned(flags & ~known));
        out += (out.empty() ? "" : "|") + std::string(extra);
    }
    return out.empty() ? "none" : out;
}

std::string busTypeName(int32 type)
{
    return type == kMain ? "main" : type == kAux ? "aux" : std::to_string(type);
}

void writeFile(const std::string& path, const std::vector<char>& bytes)
{
    writeWholeFile(path, bytes);
}

// The host sample rates KYV V renders at; at others it stays silent.
constexpr int kKyvMinSampleRate = 44100;
constexpr int kKyvMaxSampleRate = 384000;

// The replacement list a compatibility class answers with, as hosts read it.
void printCompatibility(PluginModule& module, const ClassDescription& c, std::ostream& out)
{
    void* object = nullptr;
    if (module.factory()->createInstance(c.cid.toTUID(), IPluginCompatibility::iid.toTUID(), &object) != kResultOk ||
        object == nullptr)
    {
        out << "Compatibility: class \"" << c.name << "\" could not be created\n";
        return;
    }
    auto* compatibility = static_cast<IPluginCompatibility*>(object);
    auto* stream = new MemoryStream;
    const tresult result = compatibility->getCompatibilityJSON(stream);
    if (result == kResultOk)
        out << "Compatibility: " << std::string(stream->getData(), size_t(stream->getSize())) << "\n";
    else
        out << "Compatibility: getCompatibilityJSON failed (" << resultName(result) << ")\n";
    stream->release();
    compatibility->release();
}

int info(const std::string& plugin, std::ostream& out)
{
    PluginModule module(plugin);
    PFactoryInfo factoryInfo;
    const tresult result = module.factory()->getFactoryInfo(&factoryInfo);
    if (result != kResultOk)
        throw HostError("Plug-in call getFactoryInfo failed: " + resultName(result));
    auto text = [](const char* s, size_t n) { return std::string(s, strnlen(s, n)); };
    out << "Module: " << module.path() << "\n";
    out << "Factory: vendor \"" << text(factoryInfo.vendor, sizeof factoryInfo.vendor) << "\", url \""
        << text(factoryInfo.url, sizeof factoryInfo.url) << "\", email \""
        << text(factoryInfo.email, sizeof factoryInfo.email) << "\", flags " << factoryInfo.flags << "\n";
    const auto classes = listClasses(module);
    out << "Classes: " << classes.size() << "\n";
    for (size_t i = 0; i < classes.size(); ++i)
    {
        const ClassDescription& c = classes[i];
        out << "  [" << i << "] " << c.cid.toString() << " category \"" << c.category << "\" name \"" << c.name
            << "\" cardinality " << c.cardinality;
        if (module.factory2())
            out << " flags " << c.classFlags << " sub-categories \"" << c.subCategories << "\" vendor \"" << c.vendor
                << "\" version \"" << c.version << "\" sdk \"" << c.sdkVersion << "\"";
        out << "\n";
    }
    for (const ClassDescription& c : classes)
        if (c.category == kPluginCompatibilityClass)
            printCompatibility(module, c, out);
    PluginInstance instance(module);
    out << "Instance: \"" << instance.description().name << "\" ("
        << (instance.isSingleComponent() ? "single component" : "component and controller") << ")\n";
    for (MediaType type : {kAudio, kEvent})
    {
        for (BusDirection dir : {kInput, kOutput})
        {
            const auto buses = instance.buses(type, dir);
            for (size_t i = 0; i < buses.size(); ++i)
                out << "Bus: " << (type == kAudio ? "audio" : "event") << (dir == kInput ? " input " : " output ") << i
                    << " \"" << buses[i].name << "\" channels " << buses[i].channelCount << " type "
                    << busTypeName(buses[i].busType)
                    << (buses[i].flags & BusInfo::kDefaultActive ? " default-active" : "") << "\n";
        }
    }
    out << "Latency: " << instance.latency() << " samples\n";
    out << "Tail: " << instance.tail() << " samples\n";
    out << "Parameters: " << instance.parameters().size() << "\n";
    return 0;
}

int params(const std::string& plugin, std::ostream& out)
{
    PluginModule module(plugin);
    PluginInstance instance(module);
    for (const auto& p : instance.parameters())
    {
        char value[32];
        std::snprintf(value, sizeof value, "%.6f", p.defaultNormalized);
        out << p.id << "\t" << p.title << "\t" << p.units << "\t" << p.stepCount << "\t" << value << "\t"
            << flagNames(p.flags) << "\n";
    }
    return 0;
}

// The NKS metadata a plug-in writes for NKS hosts, as they ask for it.
int nksMetadata(const std::string& plugin, std::ostream& out)
{
    PluginModule module(plugin);
    PluginInstance instance(module);
    void* object = nullptr;
    if (instance.controller() == nullptr ||
        instance.controller()->queryInterface(nks::INKSMetadataPlugin::iid.toTUID(), &object) != kResultOk ||
        object == nullptr)
        throw HostError("The plug-in has no NKS metadata interface");
    auto* metadata = static_cast<nks::INKSMetadataPlugin*>(object);
    auto* stream = new MemoryStream;
    const int32 result = metadata->getMetadata(stream);
    const std::string text(stream->getData(), size_t(stream->getSize()));
    stream->release();
    metadata->release();
    if (result != 0)
        throw HostError("The plug-in could not write its NKS metadata (" + std::to_string(result) + ")");
    out << text << "\n";
    return 0;
}

// "presets": until the plug-in's preset catalogue pass has ended.
constexpr int kSettleUntilPresets = -1;

int settleMilliseconds(const std::string& text)
{
    if (text == "presets")
        return kSettleUntilPresets;
    double ms = 0;
    try
    {
        ms = parseNumber(text, "settle time in milliseconds");
    }
    catch (const HostError& e)
    {
        throw UsageError(e.what());
    }
    if (ms < 0 || ms > 600000)
        throw UsageError("the settle time must be from 0 to 600000 milliseconds");
    return int(ms);
}

void settleInstance(PluginInstance& instance, int settle)
{
    if (settle == kSettleUntilPresets)
        instance.waitUntilCatalogued();
    else
        instance.runLoop().settle(settle);
}

int state(const std::string& plugin, const std::string& outPath, int settle, std::ostream& out)
{
    checkCanWrite(outPath); // before the plug-in loads
    PluginModule module(plugin);
    PluginInstance instance(module);
    settleInstance(instance, settle);
    const std::vector<char> bytes = instance.getState();
    writeFile(outPath, bytes);
    out << "Wrote " << bytes.size() << " bytes of state to " << outPath << "\n";
    return 0;
}

int render(const std::string& plugin, const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    RenderOptions options;
    std::string outPath, stateIn, stateOut;
    std::vector<std::string> reads;
    int settle = 0;
    bool tempoGiven = false;
    // Malformed option values are usage errors, not plug-in failures.
    try
    {
        for (size_t i = 0; i < args.size(); ++i)
        {
            const std::string& a = args[i];
            auto value = [&]() -> const std::string& {
                if (i + 1 >= args.size())
                    throw UsageError("option " + a + " needs a value");
                return args[++i];
            };
            if (a == "--out")
                outPath = value();
            else if (a == "--rate")
            {
                options.sampleRate = parseNumber(value(), "sample rate");
                if (!isValidSampleRate(options.sampleRate))
                    throw UsageError("the sample rate must be a whole number of Hz from 8000 to 768000");
            }
            else if (a == "--block")
                options.blockSizes = parseBlockSizes(value());
            else if (a == "--seconds")
            {
                options.seconds = parseNumber(value(), "length in seconds");
                if (options.seconds < 0)
                    throw UsageError("the length in seconds must not be negative");
            }
            else if (a == "--note")
                options.notes.push_back(parseNote(value()));
            else if (a == "--midi")
                options.midiPath = value();
            else if (a == "--tempo")
            {
                options.tempo = parseNumber(value(), "tempo");
                if (!isValidTempo(options.tempo))
                    throw UsageError("the tempo must be from 10 to 999 BPM");
                tempoGiven = true;
            }
            else if (a == "--param")
                options.params.push_back(parseParam(value()));
            else if (a == "--state-in")
                stateIn = value();
            else if (a == "--state-out")
                stateOut = value();
            else if (a == "--settle")
                settle = settleMilliseconds(value());
            else if (a == "--cc")
                options.controllers.push_back(parseController(value()));
            else if (a == "--nrpn" || a == "--rpn" || a == "--bank")
            {
                const std::string& text = value();
                const auto messages = a == "--bank" ? parseBankSelect(text) : parseNrpn(text, a == "--rpn");
                options.controllers.insert(options.controllers.end(), messages.begin(), messages.end());
            }
            else if (a == "--set")
                options.hostEdits.push_back(parseTimedParam(value()));
            else if (a == "--queue")
                options.queueEdits.push_back(parseTimedParam(value()));
            else if (a == "--read")
                reads.push_back(value());
            else if (a == "--realtime")
                options.realtime = true;
            else if (a == "--preset-at")
                options.presetLoads.push_back(parsePresetLoad(value()));
            else if (a == "--reactivate")
            {
                const double at = parseNumber(value(), "re-activation time in seconds");
                if (!(at >= 0))
                    throw UsageError("the re-activation time must not be negative");
                options.reactivations.push_back(at);
            }
            else
                throw UsageError("unknown option " + a);
        }
    }
    catch (const HostError& e)
    {
        throw UsageError(e.what());
    }
    if (outPath.empty())
        throw UsageError("render needs --out FILE.wav");
    if (!options.presetLoads.empty() && !options.reactivations.empty())
        throw UsageError("--preset-at cannot be combined with --reactivate");
    if (tempoGiven && !options.midiPath.empty())
        throw UsageError("--tempo cannot be combined with --midi: the file's tempo map sets the tempo");

    // Outputs that cannot be written fail at once, not after the render.
    WavWriter wav(outPath, 2, options.sampleRate);
    if (!stateOut.empty())
        checkCanWrite(stateOut);
    // Presets are loaded by name through a console of the instance's own.
    std::unique_ptr<PrivateConsole> console;
    if (!options.presetLoads.empty())
        console = std::make_unique<PrivateConsole>();
    PluginModule module(plugin);
    PluginInstance instance(module);
    if (console)
        options.loadPreset = [&](const std::string& name) { return console->loadPreset(instance, name); };
    instance.handler().setListener([&out](const HandlerCall& call) { out << "Handler: " << call.describe() << "\n"; });
    if (!stateIn.empty())
        instance.restoreStateFile(stateIn);
    settleInstance(instance, settle);
    // Parameters to read back must exist before anything is rendered.
    std::vector<ParamID> readIds;
    for (const std::string& read : reads)
    {
        ParamID id = 0;
        if (!instance.findParameter(read, id))
            throw HostError("The plug-in has no parameter \"" + read + "\"");
        readIds.push_back(id);
    }
    options.report = [&out](const std::string& line) { out << "Host: " << line << "\n"; };
    const float* sides[2] = {nullptr, nullptr};
    const RenderSummary summary = render(instance, options, [&](const float* left, const float* right, int32 frames) {
        sides[0] = left;
        sides[1] = right;
        wav.append(sides, size_t(frames));
    });
    // Work the plug-in posted to its own thread is done before values are read.
    instance.runLoop().settle(0);
    for (ParamID id : readIds)
    {
        char value[32];
        std::snprintf(value, sizeof value, "%.6f", instance.controller()->getParamNormalized(id));
        out << "Value: " << id << " " << value << "\n";
    }
    wav.finish();
    if (summary.nonFinite > 0)
        err << "kyv-host: warning: the plug-in produced " << summary.nonFinite << " samples that are not numbers\n";
    // The rate is named only when it is one the plug-in does not play at: a
    // plug-in silent for another reason (its engine refused) says why itself.
    if (summary.silentDespiteNotes())
    {
        err << "kyv-host: warning: the render is silent although notes were requested";
        if (options.sampleRate < kKyvMinSampleRate || options.sampleRate > kKyvMaxSampleRate)
            err << "; the plug-in may not play at " << options.sampleRate << " Hz (KYV V plays at " << kKyvMinSampleRate
                << " to " << kKyvMaxSampleRate << " Hz)";
        err << "\n";
    }
    if (!stateOut.empty())
        writeFile(stateOut, instance.getState());
    instance.handler().setListener(nullptr);
    out << "Rendered " << summary.frames << " frames at " << options.sampleRate << " Hz to " << outPath << "\n";
    return 0;
}

} // namespace

int runHostCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try
    {
        if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h")
        {
            (args.empty() ? err : out) << kUsage;
            return args.empty() ? 2 : 0;
        }
        const std::string& command = args[0];
        if (command != "info" && command != "params" && command != "render" && command != "state" && command != "nks" &&
            command != "snapshot" && command != "standalone" && command != "nks-query")
            throw UsageError("unknown command " + command);
        if (args.size() < 2)
            throw UsageError(command + " needs a PLUGIN");
        const std::string& plugin = args[1];
        const std::vector<std::string> rest(args.begin() + 2, args.end());
        if (command == "info" || command == "params" || command == "nks")
        {
            if (!rest.empty())
                throw UsageError("unexpected argument " + rest[0]);
            if (command == "nks")
                return nksMetadata(plugin, out);
            return command == "info" ? info(plugin, out) : params(plugin, out);
        }
        if (command == "standalone" || command == "nks-query")
        {
            try
            {
                return command == "standalone" ? standaloneSession(plugin, rest, out) : nksQuery(plugin, rest, out);
            }
            catch (const HostError& e)
            {
                const std::string what = e.what();
                if (what.rfind("option ", 0) == 0 || what.rfind("unknown option", 0) == 0 || what.rfind("--", 0) == 0 ||
                    what.rfind("nks-query needs", 0) == 0 || what.rfind("nks-query NUMBER", 0) == 0)
                    throw UsageError(what);
                throw;
            }
        }
        if (command == "snapshot")
        {
            try
            {
                return snapshot(plugin, rest, out);
            }
            catch (const HostError& e)
            {
                const std::string what = e.what();
                // Option mistakes are usage errors; everything after them is a failure.
                if (what.rfind("option ", 0) == 0 || what.rfind("unknown option", 0) == 0 || what.rfind("--", 0) == 0 ||
                    what.rfind("snapshot needs", 0) == 0)
                    throw UsageError(what);
                throw;
            }
        }
        if (command == "state")
        {
            std::string outPath;
            int settle = 0;
            for (size_t i = 0; i < rest.size(); i += 2)
            {
                if (i + 1 >= rest.size())
                    throw UsageError("option " + rest[i] + " needs a value");
                if (rest[i] == "--out")
                    outPath = rest[i + 1];
                else if (rest[i] == "--settle")
                    settle = settleMilliseconds(rest[i + 1]);
                else
                    throw UsageError("unknown option " + rest[i]);
            }
            if (outPath.empty())
                throw UsageError("state needs --out FILE");
            return state(plugin, outPath, settle, out);
        }
        return render(plugin, rest, out, err);
    }
    catch (const UsageError& e)
    {
        err << "kyv-host: " << e.what() << "\n" << kUsage;
        return 2;
    }
    catch (const HostError& e)
    {
        err << "kyv-host: " << e.what() << "\n";
        return 1;
    }
    catch (const std::exception& e)
    {
        err << "kyv-host: " << e.what() << "\n";
        return 1;
    }
}

} // namespace kyvhost
