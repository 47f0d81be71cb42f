// Opening the product's editor from the bundle: createView (the GUI is built
// by the first call and kept), and createView with attached into an X window
// until the run loop is idle, that is until the first frame is painted; also
// a host's state restored and the editor opened on it, with the preset's own
// short comment and with comments of 2 MiB and 31 MiB (a state just under the
// 32 MB limit): the difference is what the long comment adds to the open.
#include "EditorBench.h"

#include "bench/BenchHome.h"

#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"

#include <memory>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{

kyvhost::PluginInstance& Instance()
{
    benchhome::IsolateHome("kyv-editor-bench");
    static kyvhost::PluginModule module(KYV_BUNDLE);
    static kyvhost::PluginInstance instance(module);
    return instance;
}

void BM_CreateView(benchmark::State& state)
{
    kyvhost::PluginInstance& instance = Instance();
    for (auto _ : state)
    {
        IPtr<IPlugView> view = owned(instance.controller()->createView(Vst::ViewType::kEditor));
        benchmark::DoNotOptimize(view.get());
    }
}
BENCHMARK(BM_CreateView)->Unit(benchmark::kMicrosecond);

void BM_AttachToFirstFrame(benchmark::State& state)
{
    kyvhost::PluginInstance& instance = Instance();
    editorbench::AttachToFirstFrame(state, instance.controller(), instance.runLoop());
}
BENCHMARK(BM_AttachToFirstFrame)->Unit(benchmark::kMillisecond);

// The instance's own state with its preset comment replaced by inBytes bytes
// of text (lines of words); empty when the comment is not where it is looked for.
std::vector<char> StateWithComment(const std::vector<char>& inState, std::size_t inBytes)
{
    // The comment of the init sound, as the text archive holds it: its length,
    // a space, its bytes.
    static const std::string kComment = "The init sound: one sine carrier at full level, ready to build on.";
    const std::string text(inState.begin(), inState.end());
    const std::string field = " " + std::to_string(kComment.size()) + " " + kComment;
    const std::size_t at = text.find(field);
    if (at == std::string::npos || text.find(field, at + 1) != std::string::npos)
        return {};
    std::string comment;
    comment.reserve(inBytes);
    static const std::string kLine = "A long comment of the sound, written line after line by its designer.";
    while (comment.size() < inBytes)
        comment += kLine + "\n";
    comment.resize(inBytes);
    const std::string state =
        text.substr(0, at) + " " + std::to_string(comment.size()) + " " + comment + text.substr(at + field.size());
    return {state.begin(), state.end()};
}

// Argument: the comment's size in MiB (0: the preset's own comment).
void BM_RestoreStateAndOpenEditor(benchmark::State& state)
{
    kyvhost::PluginInstance& instance = Instance();
    const std::vector<char> own = instance.getState();
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const std::vector<char> restored = bytes == 0 ? own : StateWithComment(own, bytes);
    if (restored.empty())
    {
        state.SkipWithError("the preset comment was not found in the instance's state");
        return;
    }
    // The default state between two runs, so that each restore changes the comment.
    const auto restore = [&instance, &own, &restored] {
        instance.setState(own);
        instance.setState(restored);
    };
    state.counters["state_bytes"] = static_cast<double>(restored.size());
    editorbench::AttachToFirstFrame(state, instance.controller(), instance.runLoop(), restore);
    instance.setState(own);
}
BENCHMARK(BM_RestoreStateAndOpenEditor)->Arg(0)->Arg(2)->Arg(31)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
