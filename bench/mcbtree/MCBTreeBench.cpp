// A multi-column browser tree of 10,000 leaves built from their paths, then
// reshaped as a browser does after a build: merged at "-", reordered and
// regrouped by rule lists.
#include "MultiColumnBrowser/MCBTreeNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Vorlake::JuceVorlakeLib::MCBTreeNode;
using Vorlake::JuceVorlakeLib::TreeRule;

// 20 banks of 10 folders of 50 files; half the file names hold the delimiter.
std::vector<std::string> Paths()
{
    // Index 4321 gives bank 1, folder 216 % 10 = 6 and an odd number, hence "Bank 1/Folder
    // 6/Hit_4321". The index at the end keeps all names distinct.
    std::vector<std::string> paths;
    for (int i = 0; i < 10000; ++i)
    {
        const int bank = i % 20;
        const int folder = (i / 20) % 10;
        // Bank number and index have the same parity, so even banks hold only "Kit" names and odd
        // banks only "Hit_" names. The rule lists below depend on this split.
        const std::string name =
            (i % 2 == 0 ? "Kit" + std::to_string(i % 7) + "-" : std::string("Hit_")) + std::to_string(i);
        paths.push_back("Bank " + std::to_string(bank) + "/Folder " + std::to_string(folder) + "/" + name);
    }
    return paths;
}

std::unique_ptr<MCBTreeNode> Build(const std::vector<std::string>& inPaths)
{
    auto root = std::make_unique<MCBTreeNode>("", false);
    root->mDepth = MCBTreeNode::kRootDepth;
    for (const std::string& path : inPaths)
    {
        // Paths() puts two slashes in every path, so rfind always finds one; the part before it is
        // the folder, the rest the leaf's name.
        const std::size_t slash = path.rfind('/');
        MCBTreeNode* folder = root->FindOrCreateChildByPath(std::string_view(path).substr(0, slash));
        folder->AddChild(std::make_unique<MCBTreeNode>(path.substr(slash + 1), true));
    }
    return root;
}

void BM_BuildMergeReorderRegroup10k(benchmark::State& ioState)
{
    const std::vector<std::string> paths = Paths();
    std::vector<TreeRule> reorder;
    for (int bank = 0; bank < 20; bank += 2)
        reorder.push_back(
            {"##ROOT", {{"Bank " + std::to_string(bank) + "/Folder 0/*", "Moved/Bank " + std::to_string(bank)}}});
    // One hundred rules: ten odd banks with ten folders each.
    std::vector<TreeRule> regroup;
    for (int bank = 1; bank < 20; bank += 2)
        for (int folder = 0; folder < 10; ++folder)
            regroup.push_back({"Bank " + std::to_string(bank) + "/Folder " + std::to_string(folder),
                               {{"Hits/Bank " + std::to_string(bank), "Hit"}}});
    std::size_t leaves = 0;
    for (auto _ : ioState)
    {
        // The steps below reshape the tree in place, so each iteration needs a fresh one, and the
        // time includes building and destroying it.
        auto root = Build(paths);
        MCBTreeNode::MergeSimilarNodesInTree("-", root.get());
        root->ApplyReorderRules(reorder);
        root->ApplyRegroupRules(regroup);
        std::vector<MCBTreeNode*> all;
        root->CollectLeaves(all);
        leaves = all.size();
        benchmark::DoNotOptimize(leaves);
    }
    ioState.counters["leaves"] = static_cast<double>(leaves);
}
BENCHMARK(BM_BuildMergeReorderRegroup10k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
} // namespace

BENCHMARK_MAIN();
