// The hardware UI tree: building a description the size of the full-screen
// controller's (about 200 nodes over a browser, eight pages of eight
// buttons, their tab group and the connections between them; target under
// 20 ms), and one button event offered to a tree of 200 nodes whose last
// node takes it.
#include "HardwareFixture.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

using namespace hwtest;

class BenchBrowser final : public MidiControllerBrowser
{
public:
    using MidiControllerBrowser::MidiControllerBrowser;
    int GetState() const override { return mState; }
    void SetState(int inState, bool inBack) override
    {
        const int old = mState;
        mState = inState;
        ChangeStateTo(old, inState, inBack);
    }
    int GetStateCount() const override { return 6; }
    int mState = 0;
};

void RegisterTags()
{
    static const bool done = [] {
        SysexUIBuilder::RegisterComponentTag("bench_browser",
                                             [](const XmlNode&, SysexShared& ioShared, const std::string& inTitle) {
                                                 return std::make_unique<BenchBrowser>(inTitle, *ioShared.mManager);
                                             });
        SysexUIBuilder::RegisterComponentTag("bench_button",
                                             [](const XmlNode&, SysexShared&, const std::string& inTitle) {
                                                 return std::make_unique<SysexButton>(inTitle);
                                             });
        return true;
    }();
    (void)done;
}

// Eight pages, each a group of a screen and eight buttons with a loop, a tab
// group over the pages and connections from every button: 8 x 10 nodes,
// plus 120 plain nodes, about 200 in all.
std::string LargeDescription()
{
    std::string xml =
        "<rootnode><constants><string name='PAGE' value='Page'/><double name='COUNT' value='8'/>"
        "<color name='ACCENT' value='ff8040'/></constants><syxcomponents><bench_browser title='Browser'>"
        "<for src='PIDX' from='1' to='8'><syxcomponent title='PAGE PIDX' color='ACCENT'>"
        "<for src='BIDX' from='1' to='8'><bench_button title='PAGE PIDX button BIDX' index='BIDX' "
        "text='Button BIDX' text-active='[BIDX]'/></for>"
        "<syxcomponent title='PAGE PIDX screen' text='Screen PIDX'/>"
        "<bench_button title='PAGE PIDX tab' text='Tab PIDX'/></syxcomponent></for>"
        "<for src='IIDX' from='1' to='120'><if constant='COUNT - 7'>"
        "<syxcomponent title='Label IIDX' text='label IIDX'/></if></for>"
        "</bench_browser></syxcomponents><actions><tab_group title='Pages'><default index='0'/>"
        "<for src='PIDX' from='1' to='8'><controller control='PAGE PIDX tab'>"
        "<component name='PAGE PIDX'/></controller></for></tab_group>"
        "<for src='PIDX' from='1' to='8'><for src='BIDX' from='1' to='8'>"
        "<connect signal='ButtonPressed' src='PAGE PIDX button BIDX' slot='ShowComponent' dest='PAGE PIDX screen'/>"
        "</for></for></actions></rootnode>";
    return xml;
}

void BM_BuildLargeDescription(benchmark::State& ioState)
{
    RegisterTags();
    FixtureOwner owner;
    OutputHWManager manager(owner);
    const std::string xml = LargeDescription();
    std::size_t nodes = 0;
    for (auto _ : ioState)
    {
        auto root = std::make_unique<SysexComponent>("Orvex");
        auto shared = std::make_unique<SysexShared>(&manager, nullptr, root.get());
        if (!SysexUIBuilder::BuildSysexBrowserFromXML(*shared, xml, "Orvex-generated.xml"))
            ioState.SkipWithError("the description did not build");
        nodes = shared->mComponents.size();
        shared.reset();
        root.reset();
    }
    ioState.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_BuildLargeDescription)->Unit(benchmark::kMillisecond);

// 200 nodes in ten groups of twenty; the button the event is for is the last.
void BM_EventThroughTree(benchmark::State& ioState)
{
    RegisterTags();
    FixtureOwner owner;
    OutputHWManager manager(owner);
    std::string xml =
        "<rootnode><syxcomponents><bench_browser title='Browser'>"
        "<for src='GIDX' from='1' to='10'><syxcomponent title='Group GIDX'>"
        "<for src='NIDX' from='1' to='19'><syxcomponent title='Node GIDX NIDX'/></for></syxcomponent></for>"
        "<bench_button title='Target' index='7'/></bench_browser></syxcomponents></rootnode>";
    auto root = std::make_unique<SysexComponent>("Orvex");
    auto shared = std::make_unique<SysexShared>(&manager, nullptr, root.get());
    if (!SysexUIBuilder::BuildSysexBrowserFromXML(*shared, xml, "tree.xml"))
        ioState.SkipWithError("the tree did not build");
    HardwareEvent event;
    event.mKind = HardwareEvent::Button;
    event.mIndex = 7;
    bool pressed = false;
    for (auto _ : ioState)
    {
        event.mPressed = pressed = !pressed;
        benchmark::DoNotOptimize(manager.SendEventToBrowser(event));
    }
    ioState.counters["nodes"] = static_cast<double>(shared->mComponents.size());
    shared.reset();
    root.reset();
}
BENCHMARK(BM_EventThroughTree)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
