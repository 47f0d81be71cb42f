// The full-screen keyboard's messages (target: one screen message encoded in
// under 20 us): the two-line screen of the edit page with its icon, a button
// message, and a full refresh of a list (its title and seven lines).
#include "Midi/Controllers/Orvex/OrvexFormat.h"
#include "Midi/Controllers/Orvex/Screens/ListScreen.h"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

namespace
{

namespace OF = Vorlake::WrapperLib::OrvexFormat;

// The two lines are prepared once outside the loop, so a pass covers making the message, adding
// its fields and serializing it.
void BM_EncodeScreenMessage(benchmark::State& ioState)
{
    const OF::Line first{"EDIT PRESET", 0xFFFFFFFFu, true};
    const OF::Line second{"EDITING PART 1", 0, false};
    for (auto _ : ioState)
    {
        OF::Message message(16);
        OF::AddLine(message, 0, first);
        OF::AddLine(message, 3, second);
        message.AddField(6, OF::FieldValue::OfByte(77));
        OF::Bytes bytes = message.Serialize();
        // Handing the byte pointer to the library keeps the compiler from dropping a result that
        // nothing else reads.
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeScreenMessage);

void BM_EncodeButtonMessage(benchmark::State& ioState)
{
    const std::string text = "VOLUME";
    for (auto _ : ioState)
    {
        OF::Message message(3);
        message.AddField(0, OF::FieldValue::OfByte(2))
            .AddField(1, OF::FieldValue::OfByte(1))
            .AddField(2, OF::FieldValue::OfByte(0))
            .AddField(5, OF::FieldValue::OfText(""))
            .AddField(6, OF::FieldValue::OfText(text));
        OF::Bytes bytes = message.Serialize();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeButtonMessage);

void BM_ListFullRefresh(benchmark::State& ioState)
{
    // The list's callback captures this total by reference, so it is declared first and outlives
    // the list.
    std::size_t sent = 0;
    OF::ListScreen<std::monostate> list("TYPES", [&sent](const OF::Bytes& inMessage) { sent += inMessage.size(); });
    for (int i = 0; i < 40; ++i)
        list.AddItemQuietly({"Preset type " + std::to_string(i), {}, static_cast<std::uint16_t>(i % 15)});
    list.SetActive(false);
    // The selection is set between the two SetActive calls and before the loop, so none of that
    // setup is timed. Item 20 lies well inside the 40 items.
    list.SetSelectedIndex(20);
    list.SetActive(true);
    for (auto _ : ioState)
        list.FullRefresh();
    benchmark::DoNotOptimize(sent);
    // Eight counts the title and the seven lines, which makes the reported rate one per message.
    // The factor is fixed here, not taken from the callback.
    ioState.SetItemsProcessed(static_cast<std::int64_t>(ioState.iterations()) * 8);
}
BENCHMARK(BM_ListFullRefresh);

} // namespace

BENCHMARK_MAIN();
