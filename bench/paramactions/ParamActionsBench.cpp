// Reading an actions file of 2,000 elements (constants and linked groups), and
// one edit propagated through a group of 64 linked internal parameters.
#include "EditsTestSupport.h"

#include "Params/ParamId.h"
#include "VST3/BaseController.h"
#include "platform/vst3/hostclasses.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

// The lambda initialises a static, so the folders are made and the environment set at the first
// call; later calls just return the stored path.
std::string BenchFolder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "kyv-param-actions-bench";
        std::filesystem::create_directories(path / "programdata");
        // The last argument replaces an existing value. The change holds for the whole process, so
        // it has to come before any code that reads HOME.
        setenv("HOME", path.c_str(), 1);
        setenv("KYV_PROGRAMDATA_DIR", (path / "programdata").c_str(), 1);
        return path.string();
    }();
    return folder;
}

// The names of the first float internal parameters of slot 0.
std::vector<std::string> InternalFloatNames(BaseController& inController, std::size_t inCount)
{
    // Scans indexes 0 to 1999 and stops once enough names are found, so the result can be shorter
    // than asked. The null test comes first, so no descriptor is requested for an id without a
    // parameter.
    std::vector<std::string> names;
    for (std::uint32_t index = 0; index < 2000 && names.size() < inCount; ++index)
    {
        const std::uint32_t id = kInternalParamFlag | index;
        if (inController.GetParamObject(id) == nullptr || !inController.GetDescriptorOfId(id).mDefaultValue.IsFloat())
            continue;
        names.push_back(inController.GetParamName(id));
    }
    return names;
}

struct Fixture
{
    Fixture()
    {
        // The folder call redirects the environment, so it precedes the controller's creation and
        // initialize.
        BenchFolder();
        // owned takes over the reference the new object is born with instead of adding one, so the
        // IPtr releases it correctly.
        mController = owned(new editstest::ActionsController());
        mHost = owned(new Vst::HostApplication("Bench Host"));
        mController->initialize(mHost->unknownCast());
    }
    ~Fixture() { mController->terminate(); }
    std::string Write(const std::string& inName, const std::string& inBody)
    {
        const std::string path = BenchFolder() + "/" + inName;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path goes to a reader.
        std::ofstream(path) << inBody;
        return path;
    }
    IPtr<editstest::ActionsController> mController;
    IPtr<Vst::HostApplication> mHost;
};

void BM_ReadActionsFile2000Nodes(benchmark::State& ioState)
{
    Fixture fixture;
    const std::vector<std::string> names = InternalFloatNames(*fixture.mController, 2);
    // 800 constants, 400 groups of two members: 2,000 elements.
    std::string body = "<rootnode syntax_version=\"2\">\n<constants>\n";
    // The value is an expression, not a plain number: i = 3 writes the constant c3 with the text
    // 3*2.
    for (int i = 0; i < 800; ++i)
        body += "<double name=\"c" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "*2\"/>\n";
    body += "</constants>\n";
    // Each group is three elements, the group and its two members, so 400 * 3 + 800 gives the
    // 2,000. The wrapping elements are not counted, and all groups link the same two parameters.
    for (int i = 0; i < 400; ++i)
        body += "<param_linked><param name=\"" + names[0] + "\"/><param name=\"" + names[1] + "\"/></param_linked>\n";
    body += "</rootnode>\n";
    const std::string path = fixture.Write("bench_read_actions.xml", body);
    for (auto _ : ioState)
    {
        fixture.mController->Load(path);
        // Clearing runs with the clock stopped, so the actions of one pass neither pile up for the
        // next nor count in the reading time.
        ioState.PauseTiming();
        fixture.mController->GetSlotActions(0).Clear();
        ioState.ResumeTiming();
    }
}
BENCHMARK(BM_ReadActionsFile2000Nodes)->Unit(benchmark::kMillisecond);

void BM_EditThrough64LinkedParams(benchmark::State& ioState)
{
    Fixture fixture;
    const std::vector<std::string> names = InternalFloatNames(*fixture.mController, 64);
    if (names.size() < 64)
    {
        // SkipWithError marks the run as failed but does not leave the function, so the return is
        // needed.
        ioState.SkipWithError("fewer than 64 internal float parameters");
        return;
    }
    std::string body = "<rootnode><param_linked>";
    for (const std::string& name : names)
        body += "<param name=\"" + name + "\"/>";
    body += "</param_linked></rootnode>";
    fixture.mController->Load(fixture.Write("bench_linked_actions.xml", body));
    const auto [first, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, names[0]);
    float value = 0.f;
    for (auto _ : ioState)
    {
        // The value climbs by 0.01 until it passes 0.9, then drops to 0, so no edit repeats the
        // value before it.
        value = value > 0.9f ? 0.f : value + 0.01f;
        fixture.mController->SetParamValue(kSourceEditor, first, ParamValue(value));
    }
    (void)found;
}
BENCHMARK(BM_EditThrough64LinkedParams)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
