// aax-probe: loads an AAX plug-in module as an AAX host does and prints what it
// finds as stable text.
//   aax-probe describe MODULE
//   aax-probe params MODULE [--rate HZ] [--in mono|stereo] [--out mono|stereo]
//                           [--set ID=VALUE]... [--notify CODE]...
//   aax-probe render MODULE --out FILE.wav [options]
//   aax-probe chunk MODULE --save FILE | --load FILE [--param ID=VALUE]... [--read ID]...
//   aax-probe editor MODULE --out FILE.png [--script EVENTS|@FILE] [--cycles N]
#include "platform/aax/probe/ProbeChunk.h"
#include "platform/aax/probe/ProbeEditor.h"
#include "platform/aax/probe/ProbeHost.h"
#include "platform/aax/probe/ProbeRender.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace AaxProbe;

// Goes to stderr, keeping stdout for results. The status 2 marks a command line that was not
// understood, while a module that cannot be opened gives 1.
int Usage()
{
    std::fputs("usage: aax-probe describe MODULE\n"
               "       aax-probe params MODULE [--rate HZ] [--in mono|stereo] [--out mono|stereo]\n"
               "                        [--set ID=VALUE]... [--notify CODE]...\n"
               "  describe  registers the module and prints its effects, their context fields,\n"
               "            MIDI nodes and properties, and how its entry points answer\n"
               "  params    creates one instance and prints its parameters, the packets of its\n"
               "            data-in ports and the assertion reports; --set changes a parameter\n"
               "            as host automation does, --notify sends a notification (AXof, AXox)\n"
               "       aax-probe render MODULE --out FILE.wav [--rate HZ] [--seconds S] [--block N]\n"
               "                        [--tempo BPM] [--in-stem mono|stereo] [--out-stem mono|stereo]\n"
               "                        [--in FILE.wav] [--bypass] [--param ID=VALUE]... [--read ID]...\n"
               "                        [--note PITCH:START_S:LENGTH_S:VELOCITY]... [--cc NUMBER:VALUE:TIME_S]...\n"
               "                        [--bend VALUE:TIME_S]... [--program N:TIME_S]... [--packet SAMPLE:HEX]...\n"
               "  render    plays one instance block by block through its process procedure and\n"
               "            writes the outputs (32-bit float WAV)\n"
               "       aax-probe chunk MODULE --save FILE | --load FILE [--param ID=VALUE]... [--read ID]...\n"
               "  chunk     saves every chunk of one instance to a file as a host stores them, or\n"
               "            hands a file's chunks to a new instance; --param changes parameters\n"
               "            first, --read prints parameter values last\n"
               "       aax-probe editor MODULE --out FILE.png [--script EVENTS|@FILE] [--cycles N]\n"
               "  editor    opens the editor of one instance in an X window under $DISPLAY (N times,\n"
               "            closing it between), plays the input events of kyv-host snapshot's\n"
               "            scripts and writes the window; prints the AAX calls the shell makes\n",
               stderr);
    return 2;
}

// Everything a command needs: the module, started with the probe's host.
struct Session
{
    // The destructor passes mHost to Shutdown, and being declared first it is destroyed after
    // mModule, so the module object never outlives its host.
    HostUnknown mHost;
    Module mModule;
    IACFPluginDefinition* mDefinition = nullptr;
    // Null until Open succeeds; owned by the definition, not by the session.
    const AAX_SCollectionRecord* mRecord = nullptr;

    ~Session()
    {
        // The definition is released before Shutdown, because its code belongs to the module. Both
        // checks are needed since this also runs after an Open that failed part way.
        if (mDefinition != nullptr)
            mDefinition->Release();
        if (mModule.Shutdown != nullptr)
            mModule.Shutdown(&mHost);
    }

    bool Open(const std::string& inPath)
    {
        if (!mModule.Load(inPath))
        {
            std::fprintf(stderr, "aax-probe: %s: %s\n", inPath.c_str(), mModule.Error().c_str());
            return false;
        }
        mModule.Startup(&mHost);
        const ACFRESULT registered = mModule.RegisterPlugin(&mHost, &mDefinition);
        void* record = nullptr;
        if (registered != ACF_OK || mDefinition == nullptr ||
            mDefinition->QueryInterface(IID_IAAXCollection, &record) != ACF_OK)
        {
            std::fprintf(stderr, "aax-probe: %s: registration failed with %d\n", inPath.c_str(), registered);
            return false;
        }
        auto* description = static_cast<AAX_IDescriptionRecord*>(record);
        // Only the address is kept. The record stays valid after the Release below because
        // mDefinition keeps its own reference until the destructor.
        mRecord = &description->GetRecord();
        // The query added a reference the definition already holds.
        description->Release();
        return true;
    }

    // The creation procedure of the first effect, null when it has none.
    AAX_CCreateEffectParametersProc ParametersFactory() const
    {
        // mRecord is used unchecked, so Open must have returned true. The loop compares the
        // procedure's ID before the cast, as mProc holds procedures of different types in one
        // field.
        if (mRecord->mEffects.empty())
            return nullptr;
        for (const AAX_SProcPtrRecord& proc : mRecord->mEffects.front().mProcPtrs)
            if (proc.mID == kAAX_ProcPtrID_Create_EffectParameters)
                return reinterpret_cast<AAX_CCreateEffectParametersProc>(proc.mProc);
        return nullptr;
    }

    // A new instance of the first effect; null, after saying so, when none is made.
    AAX_IEffectParameters* CreateParameters(const std::string& inPath) const
    {
        // The caller owns the instance and has to Release it before the session ends, since its
        // code lives in the module.
        AAX_CCreateEffectParametersProc create = ParametersFactory();
        AAX_IEffectParameters* parameters = create != nullptr ? create() : nullptr;
        if (parameters == nullptr)
            std::fprintf(stderr, "aax-probe: %s: no effect parameters were created\n", inPath.c_str());
        return parameters;
    }

    void PrintReports() const
    {
        const std::vector<std::string>& reports = mHost.Services().Reports();
        std::printf("assertion reports: %zu\n", reports.size());
        for (const std::string& report : reports)
            std::printf("  %s\n", report.c_str());
    }
};

int Describe(const std::string& inPath)
{
    Session session;
    if (!session.Open(inPath))
        return 1;
    acfUInt64 version = 0;
    session.mModule.GetSDKVersion(&version);
    std::printf("module: %s\n", inPath.c_str());
    std::printf("sdk version: 0x%llX\n", static_cast<unsigned long long>(version));
    std::fputs(FormatDescription(*session.mRecord).c_str(), stdout);

    // Starting from a non-null pointer shows whether the module writes the output itself: "null"
    // can be printed only if the call stored a null. The value 1 is never dereferenced. The
    // component check below works the same way.
    void* factory = reinterpret_cast<void*>(1);
    const ACFRESULT classFactory = session.mModule.GetClassFactory(&session.mHost, 0, 0, &factory);
    std::printf("ACFGetClassFactory: %d, %s\n", classFactory, factory == nullptr ? "null" : "an object");
    IACFComponentDefinition* component = reinterpret_cast<IACFComponentDefinition*>(1);
    const ACFRESULT registered = session.mModule.RegisterComponent(&session.mHost, 0, &component);
    std::printf("ACFRegisterComponent: %d, %s\n", registered, component == nullptr ? "null" : "an object");

    const ACFRESULT before = session.mModule.CanUnloadNow(&session.mHost);
    // Keeps -1 if no instance could be made, so the line below still prints three values.
    ACFRESULT during = -1;
    if (AAX_CCreateEffectParametersProc create = session.ParametersFactory())
    {
        // The instance is created merely to be counted: it is released without Initialize, and the
        // question is asked before, during and after its life to show whether the module's answer
        // follows it.
        if (AAX_IEffectParameters* parameters = create())
        {
            during = session.mModule.CanUnloadNow(&session.mHost);
            parameters->Release();
        }
    }
    const ACFRESULT after = session.mModule.CanUnloadNow(&session.mHost);
    std::printf("ACFCanUnloadNow: %d before an instance, %d while one lives, %d after\n", before, during, after);
    session.PrintReports();
    return 0;
}

// Sets ioOk to false on an unknown name and never to true, so the caller has to start it as true.
// Matching is exact: "Mono" is refused.
AAX_EStemFormat StemFormat(const std::string& inName, bool* ioOk)
{
    if (inName == "mono")
        return AAX_eStemFormat_Mono;
    if (inName == "stereo")
        return AAX_eStemFormat_Stereo;
    *ioOk = false;
    return AAX_eStemFormat_None;
}

void PrintParameters(AAX_IEffectParameters& inParameters)
{
    std::int32_t count = 0;
    inParameters.GetNumberOfParameters(&count);
    std::printf("parameters: %d\n", count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Declared inside the loop so that each parameter starts from these defaults; a query that
        // writes nothing then prints a default, not the previous parameter's value.
        std::string identifier, name, text;
        double value = 0.0;
        std::int32_t steps = 0;
        AAX_EParameterType type = AAX_eParameterType_Continuous;
        bool automatable = false;
        inParameters.GetParameterIDFromIndex(i, &identifier);
        const char* id = identifier.c_str();
        inParameters.GetParameterName(id, &name);
        inParameters.GetParameterNormalizedValue(id, &value);
        inParameters.GetParameterValueString(id, &text);
        inParameters.GetParameterNumberOfSteps(id, &steps);
        inParameters.GetParameterType(id, &type);
        inParameters.GetParameterIsAutomatable(id, &automatable);
        std::printf("  %d \"%s\" \"%s\" value %.6g \"%s\" steps %d %s %s\n", i, id, name.c_str(), value, text.c_str(),
                    steps, type == AAX_eParameterType_Discrete ? "discrete" : "continuous",
                    automatable ? "automatable" : "not automatable");
    }
}

// Whether the instance holds nothing but the shell's own bypass: the shell
// then found no plug-in module to load.
bool HasOnlyTheShellsBypass(AAX_IEffectParameters& inParameters)
{
    std::int32_t count = 0;
    inParameters.GetNumberOfParameters(&count);
    std::string identifier;
    // The count alone would not do, since a loaded plug-in may also have a single parameter; the
    // identifier tells the two apart.
    return count == 1 && inParameters.GetParameterIDFromIndex(0, &identifier) == AAX_SUCCESS &&
           identifier == cDefaultMasterBypassID;
}

int Params(const std::string& inPath, const std::vector<std::string>& inOptions)
{
    float rate = 48000.0f;
    AAX_EStemFormat input = AAX_eStemFormat_Stereo;
    AAX_EStemFormat output = AAX_eStemFormat_Stereo;
    std::vector<std::pair<std::string, double>> sets;
    // Holds four-character codes packed with the first character in the highest byte: "AXof"
    // becomes 0x41586F66. The casts to unsigned char below keep a character above 0x7F from
    // spreading its sign bits over the others. Codes of another length miss that branch and count
    // as a bad option.
    std::vector<AAX_CTypeID> notifications;
    for (std::size_t i = 0; i < inOptions.size(); ++i)
    {
        const std::string& option = inOptions[i];
        // Unlike render, params has no option that stands alone, so a missing value ends in the
        // usage text at once.
        if (i + 1 >= inOptions.size())
            return Usage();
        const std::string& value = inOptions[++i];
        bool ok = true;
        if (option == "--rate")
        {
            char* end = nullptr;
            rate = std::strtof(value.c_str(), &end);
            // Refuses empty text, trailing characters and rates of zero or less, so "48000" passes
            // and "48k" does not.
            ok = end != value.c_str() && *end == '\0' && rate > 0.0f;
        }
        else if (option == "--in")
            input = StemFormat(value, &ok);
        else if (option == "--out")
            output = StemFormat(value, &ok);
        else if (option == "--set")
            ok = ParseAssignment(value, &sets);
        else if (option == "--notify" && value.size() == 4)
            notifications.push_back(static_cast<AAX_CTypeID>(
                (static_cast<unsigned char>(value[0]) << 24) | (static_cast<unsigned char>(value[1]) << 16) |
                (static_cast<unsigned char>(value[2]) << 8) | static_cast<unsigned char>(value[3])));
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "aax-probe: bad option %s %s\n", option.c_str(), value.c_str());
            return Usage();
        }
    }

    Session session;
    if (!session.Open(inPath))
        return 1;
    AAX_IEffectParameters* parameters = session.CreateParameters(inPath);
    if (parameters == nullptr)
        return 1;
    Controller controller(rate, input, output);
    controller.SetEffectParameters(parameters);
    parameters->Initialize(&controller);
    controller.Pump();
    PrintParameters(*parameters);
    // Decided before the --set values and notifications are applied, and acted on after all the
    // output is printed, so a shell without a plug-in still gives its full listing but exits with
    // 1.
    const bool shellOnly = HasOnlyTheShellsBypass(*parameters);
    for (const auto& [identifier, value] : sets)
    {
        const AAX_Result result =
            parameters->UpdateParameterNormalizedValue(identifier.c_str(), value, AAX_eUpdateSource_Parameter);
        controller.Pump();
        double now = 0.0;
        std::string text;
        // Reading the value back shows what the effect made of the request: it may differ from the
        // number asked for, for instance after rounding to a step.
        parameters->GetParameterNormalizedValue(identifier.c_str(), &now);
        parameters->GetParameterValueString(identifier.c_str(), &text);
        std::printf("set \"%s\" = %.6g: result %d, value %.6g \"%s\"\n", identifier.c_str(), value, result, now,
                    text.c_str());
    }
    for (AAX_CTypeID code : notifications)
        std::printf("notify %s: result %d\n", FourCCText(code).c_str(),
                    parameters->NotificationReceived(code, nullptr, 0));
    // The packets are listed once at the end, after the settings and notifications, so the output
    // does not tie them to the change that caused them.
    std::printf("packets: %zu\n", controller.Packets().size());
    for (const Packet& packet : controller.Packets())
    {
        std::int32_t value = 0;
        // A packet of any other size prints int32 0, so the value means something only next to a
        // size of 4 bytes.
        if (packet.mBytes.size() == sizeof value)
            std::memcpy(&value, packet.mBytes.data(), sizeof value);
        std::printf("  field %d: %zu bytes, int32 %d\n", packet.mField, packet.mBytes.size(), value);
    }
    // Uninitialize and Release run while controller and session still exist, and the reports are
    // printed after them so that assertions raised during teardown are listed too.
    parameters->Uninitialize();
    parameters->Release();
    session.PrintReports();
    if (shellOnly)
    {
        std::fprintf(stderr,
                     "aax-probe: %s: the shell loaded no plug-in, it has only its own %s (no plug-in bundle "
                     "where it looks for one, or one it refused: its \"fakehost\" log says which)\n",
                     inPath.c_str(), cDefaultMasterBypassID);
        return 1;
    }
    return 0;
}

// A command's options parsed; false after saying what is wrong.
template <class Options>
bool Parsed(bool (*inParse)(const std::vector<std::string>&, Options*, std::string*),
            const std::vector<std::string>& inOptions, Options* outOptions)
{
    // The parser's type fixes Options, so render, chunk and editor share this one place for
    // printing a parse error. main prints the usage text afterwards.
    std::string error;
    if (inParse(inOptions, outOptions, &error))
        return true;
    std::fprintf(stderr, "aax-probe: %s\n", error.c_str());
    return false;
}

int Chunk(const std::string& inPath, const ChunkOptions& inOptions)
{
    Session session;
    if (!session.Open(inPath))
        return 1;
    AAX_IEffectParameters* parameters = session.CreateParameters(inPath);
    if (parameters == nullptr)
        return 1;
    // The chunk command always uses 48000 Hz and stereo.
    Controller controller(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
    controller.SetEffectParameters(parameters);
    parameters->Initialize(&controller);
    controller.Pump();
    // The status is held back instead of returned at once, so the instance is torn down and the
    // reports are printed on failure as well.
    const int status = RunChunkCommand(*parameters, controller, inOptions);
    parameters->Uninitialize();
    parameters->Release();
    session.PrintReports();
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    // Every command needs a module path. Past this check argc is at least 3, so the range from
    // argv + 3 may be empty but not reversed.
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const std::string module = argv[2];
    std::vector<std::string> options(argv + 3, argv + argc);
    // describe takes no options: with extra arguments it falls through all the branches to the
    // usage text.
    if (command == "describe" && options.empty())
        return Describe(module);
    if (command == "params")
        return Params(module, options);
    if (command == "render")
    {
        // Options are checked before the session opens, so a mistyped one is reported without
        // loading the module.
        RenderOptions renderOptions;
        if (!Parsed(ParseRenderOptions, options, &renderOptions))
            return Usage();
        Session session;
        if (!session.Open(module))
            return 1;
        return RenderEffect(*session.mRecord, renderOptions, &session.mHost.Loop());
    }
    if (command == "chunk")
    {
        ChunkOptions chunkOptions;
        if (!Parsed(ParseChunkOptions, options, &chunkOptions))
            return Usage();
        return Chunk(module, chunkOptions);
    }
    if (command == "editor")
    {
        EditorOptions editorOptions;
        if (!Parsed(ParseEditorOptions, options, &editorOptions))
            return Usage();
        // editor is declared before session and so destroyed after it, which keeps its run loop
        // alive while the module shuts down. UseRunLoop comes before Open so that Startup and
        // registration already run with that loop in place.
        EditorHost editor;
        Session session;
        session.mHost.UseRunLoop(editor.HostLoop());
        if (!session.Open(module))
            return 1;
        return editor.Show(*session.mRecord, editorOptions);
    }
    return Usage();
}
