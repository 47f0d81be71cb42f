// The sample memories: slots from the numbered path parameters, files read
// (cut to the maximum duration, refused below the minimum) when a path
// changes, listeners and the "HasSampleInSlot" signal, the swappable memory's
// selected slot, and the builder's list.
#include "SampleTestSupport.h"
#include "ShortReads.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/MultiSampleMemory.h"

namespace
{
using namespace sampletest;

// Listener that notes the changed slots in the order they arrive and counts the end of the memory.
// The base class keeps the link back to the memory in mMemory, which the tests read to see that it
// is cut.
class Viewer : public MultiSampleMemory::Listener
{
public:
    void OnSampleChanged(std::uint64_t inSlot) override { mChanged.push_back(inSlot); }
    void OnMemoryDeleted() override { ++mDeleted; }
    std::vector<std::uint64_t> mChanged;
    int mDeleted = 0;
};

// Fixture with three path parameters, a three-entry selector and one parameter without data.
// Writing a path with SetPath makes the memory read the file before the call returns, so the tests
// can check the slot on the next line.
class SampleMemoryTest : public SampleBuildTest
{
protected:
    SampleMemoryTest()
    {
        mPath1 = AddDataParam("Path1");
        mPath2 = AddDataParam("Path2");
        mPath3 = AddDataParam("Path3");
        // Three entries, so that the values 0.5 and 0.9 used below select the slots 1 and 2.
        mSelected = AddParam("Selected", {"a", "b", "c"});
        // Holds no data block, which is what the check on path parameters has to refuse.
        mPlain = AddParam("Plain");
    }
    // Memories come in the order of the GUI file, not by their memory-index. The reference ends
    // with the builder, so it must be taken again after another build; at() throws if there is no
    // such memory.
    MultiSampleMemory& Memory(std::size_t inIndex = 0) { return *mBuilder->GetSampleMemories().at(inIndex); }
    // The "HasSampleInSlot" emissions as (slot, has sample) pairs.
    using Journal = SignalJournal<void(int, int), std::pair<int, int>>;
    // Kept on the heap because the connected callback refers to the journal by its address.
    std::unique_ptr<Journal> HasSample(MultiSampleMemory& ioMemory)
    {
        return std::make_unique<Journal>(ioMemory, "HasSampleInSlot",
                                         [](int inSlot, int inHas) { return std::make_pair(inSlot, inHas); });
    }

    int mPath1, mPath2, mPath3, mSelected, mPlain;
};

// Parameter titles count from 1 and slots from 0: Path1 fills slot 0 and Path2 fills slot 1. The
// memory-index of 3 is just the key viewers use to find the memory.
constexpr const char* kTwoSlots = R"(<multi_sample_memory title="Mem" memory-index="3">
    <multiple_params param="Path1" title="sample-path-1"/><multiple_params param="Path2" title="sample-path-2"/>
    </multi_sample_memory>)";

TEST_F(SampleMemoryTest, ALongStereoFileKeepsItsFirstSixtySecondsInBothChannels)
{
    ASSERT_TRUE(BuildGui(kTwoSlots, "")) << Error();
    MultiSampleMemory& memory = Memory();
    EXPECT_EQ(memory.GetName(), "Mem");
    EXPECT_EQ(memory.GetSlotCount(), 2u);
    // No max-duration is given in the XML, so this is the default, in milliseconds.
    EXPECT_EQ(memory.GetMaxDuration(), 60000u);
    Viewer viewer;
    // Registered for slot 1 alone, the slot that Path2 feeds.
    memory.AddListener(&viewer, 1);
    auto journal = HasSample(memory);
    Popup().setVisible(false);

    // The file has 720000 frames; 60 s at 8000 frames per second keeps 480000 of them.
    const std::string path = Wav("long.wav", 2, 8000, 90 * 8000);
    SetPath(mPath2, path);
    const SampleData& sample = *memory.GetSample(1);
    EXPECT_EQ(sample.mChannelCount, 2);
    EXPECT_EQ(sample.mSampleRate, 8000.0f);
    EXPECT_EQ(sample.mFrameCount, 60u * 8000u);
    ASSERT_EQ(sample.mChannel1.size(), 60u * 8000u);
    ASSERT_EQ(sample.mChannel2.size(), 60u * 8000u);
    // Checking the last kept frame shows that the cut falls in the right place in both channels.
    // Frame 479999 is 292 modulo 977, so the first channel holds about -0.201 and the second about
    // +0.201. The expected values pass through Pcm16Read because the file stores 16-bit samples.
    const std::uint64_t last = 60 * 8000 - 1;
    EXPECT_FLOAT_EQ(sample.mChannel1[last], kyvtest::Pcm16Read(SampleValue(last, 0)));
    EXPECT_FLOAT_EQ(sample.mChannel2[last], kyvtest::Pcm16Read(SampleValue(last, 1)));
    EXPECT_EQ(memory.GetSamplePath(1), path);
    EXPECT_TRUE(memory.IsSlotEmpty(0));
    EXPECT_FALSE(memory.IsSlotEmpty(1));
    EXPECT_EQ(viewer.mChanged, std::vector<std::uint64_t>{1});
    EXPECT_EQ(journal->mValues, (std::vector<std::pair<int, int>>{{1, 1}}));
    // Cutting a long file is normal loading and shows no error.
    EXPECT_FALSE(Popup().isVisible());

    // Emptying the path empties the slot, tells the viewer and signals no sample.
    SetPath(mPath2, "");
    EXPECT_TRUE(memory.IsSlotEmpty(1));
    // An emptied slot still returns a sample object, reset to no channels and a rate of 44100, so
    // a non-null pointer does not mean there is audio.
    EXPECT_EQ(memory.GetSample(1)->mChannelCount, 0);
    EXPECT_EQ(memory.GetSample(1)->mSampleRate, 44100.0f);
    EXPECT_EQ(memory.GetSamplePath(1), "");
    EXPECT_EQ(viewer.mChanged, (std::vector<std::uint64_t>{1, 1}));
    EXPECT_EQ(journal->mValues, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
    // Out of range slots answer nothing.
    EXPECT_EQ(memory.GetSample(2), nullptr);
    // An invalid slot is reported as not empty, so a false answer proves a sample only for a slot
    // below GetSlotCount().
    EXPECT_FALSE(memory.IsSlotEmpty(2));
    EXPECT_EQ(memory.GetSamplePath(7), "");
    memory.RemoveListener(&viewer, 1);
}

// A file cut short (the library gives fewer frames than the header says):
// the frames it holds are the sample, in both channels.
TEST_F(SampleMemoryTest, AFileCutShortHoldsTheFramesItHas)
{
    ASSERT_TRUE(BuildGui(kTwoSlots, "")) << Error();
    MultiSampleMemory& memory = Memory();
    const std::string path = Wav("cut.wav", 2, 8000, 800);
    {
        // Reads stop at 400 frames while this object lives. The braces confine it to the one load,
        // so no later read is shortened.
        const kyvtest::ShortReads cut(400);
        SetPath(mPath1, path);
    }
    const SampleData& sample = *memory.GetSample(0);
    // Frame count and both channel vectors follow what was read, not the 800 frames the header
    // announces; a mismatch would leave readers running past the data or into silence.
    EXPECT_EQ(sample.mFrameCount, 400u);
    EXPECT_EQ(sample.mChannel1.size(), 400u);
    EXPECT_EQ(sample.mChannel2.size(), 400u);
    // Frame 399 is the last one delivered, and its second channel must come from the file and not
    // be left at zero.
    EXPECT_FLOAT_EQ(sample.mChannel2[399], kyvtest::Pcm16Read(SampleValue(399, 1)));
}

TEST_F(SampleMemoryTest, UnreadableOrTooShortFilesAreRefusedWithTheirMessageAndKeepTheSlot)
{
    ASSERT_TRUE(BuildGui(kTwoSlots, "")) << Error();
    MultiSampleMemory& memory = Memory();
    const std::string good = Wav("good.wav", 1, 8000, 800);
    // Loaded before the viewer is added, so the viewer's list holds nothing from this valid file.
    SetPath(mPath1, good);
    ASSERT_EQ(memory.GetSample(0)->mFrameCount, 800u);
    Viewer viewer;
    memory.AddListener(&viewer, MultiSampleMemory::kAllSlots);

    // Four frames at 8000 per second last half a millisecond, below the default minimum of 1 ms.
    const std::string shortFile = Wav("short.wav", 2, 8000, 4); // 0.5 ms
    // This file can be opened and is long enough, so the channel count is the sole reason to
    // refuse it.
    const std::string threeChannels = Wav("three.wav", 3, 8000, 800);
    const std::string text = (mFolder / "text.wav").string();
    std::ofstream(text) << "no sound in here";
    const std::string missing = (mFolder / "missing.wav").string();
    const std::pair<std::string, std::string> cases[] = {
        {shortFile, shortFile + " length is less than 1ms."},
        {text, "An error occured when trying to load the sample " + text +
                   ". The file may be missing or is not a valid audio file."},
        {missing, "An error occured when trying to load the sample " + missing +
                      ". The file may be missing or is not a valid audio file."},
        {threeChannels, "The sample " + threeChannels + " has 3 channels: only mono and stereo samples can be loaded."},
    };
    for (const auto& [file, message] : cases)
    {
        SCOPED_TRACE(file);
        Popup().setVisible(false);
        SetPath(mPath1, file);
        EXPECT_TRUE(Popup().isVisible());
        EXPECT_EQ(Popup().GetType(), MessagePopup::kErrorType);
        EXPECT_EQ(Popup().GetMessageText(), message);
        // The previous sample stays; the path is the new one.
        EXPECT_EQ(memory.GetSample(0)->mFrameCount, 800u);
        // After a refusal path and audio no longer belong together: the path names the refused
        // file while the slot still plays the 800 frames of the good one.
        EXPECT_EQ(memory.GetSamplePath(0), file);
    }
    // The audio did not change, so listeners are not told of a refused file.
    EXPECT_TRUE(viewer.mChanged.empty());
    memory.RemoveListener(&viewer, MultiSampleMemory::kAllSlots);
}

TEST_F(SampleMemoryTest, SlotsComeFromTheNumberedPathParametersWithoutGaps)
{
    ASSERT_TRUE(BuildGui(R"(<multi_sample_memory title="Gap" memory-index="1" max-duration="50">
        <multiple_params param="Path1" title="sample-path-1"/><multiple_params param="Path3" title="sample-path-3"/>
        </multi_sample_memory>)",
                         ""))
        << Error();
    MultiSampleMemory& memory = Memory();
    // Counting stops at the first missing number: with 1 and 3 bound, number 2 is absent and only
    // slot 0 exists.
    EXPECT_EQ(memory.GetSlotCount(), 1u);
    EXPECT_EQ(memory.GetSlotIds(), std::vector<int>{mPath1});
    // Path 3 is bound but holds no slot: its changes do nothing.
    SetPath(mPath3, Wav("a.wav", 1, 8000, 800));
    EXPECT_TRUE(memory.IsSlotEmpty(0));
    // "max-duration" cuts the file.
    SetPath(mPath1, Wav("b.wav", 1, 8000, 800));
    // 50 ms at 8000 frames per second are 400 of the file's 800 frames.
    EXPECT_EQ(memory.GetSample(0)->mFrameCount, 400u);

    const std::string slotError = "MultiSampleMemory : multi_sample_memory must declare at least one sample with a "
                                  "multiple_params titled sample-path-N.";
    // The first entry starts at number 2, so the count stops at once and leaves no slot. The
    // others cover a parameter without data, a missing selector, a selector without paths and a
    // missing memory-index.
    const std::pair<std::string, std::string> failures[] = {
        {R"(<multi_sample_memory title="M" memory-index="1"><multiple_params param="Path2" title="sample-path-2"/>
            </multi_sample_memory>)",
         slotError},
        {R"(<multi_sample_memory title="M" memory-index="1"><multiple_params param="Plain" title="sample-path-1"/>
            </multi_sample_memory>)",
         "MultiSampleMemory : sample path parameters should all be data."},
        {R"(<swappable_sample_memory title="M" memory-index="1">
            <multiple_params param="Path1" title="sample-path-1"/></swappable_sample_memory>)",
         "SwappableSampleMemory : swappable_sample_memory must declare one selected slot param titled "
         "selected-slot."},
        {R"(<swappable_sample_memory title="M" memory-index="1">
            <multiple_params param="Selected" title="selected-slot"/></swappable_sample_memory>)",
         "SwappableSampleMemory : swappable_sample_memory must declare at least one sample with a multiple_params "
         "titled sample-path-N."},
        {R"(<multi_sample_memory title="M"><multiple_params param="Path1" title="sample-path-1"/>
            </multi_sample_memory>)",
         "Attribute (memory-index) required not defined"},
    };
    for (const auto& [xml, message] : failures)
    {
        SCOPED_TRACE(xml);
        // Each build discards the previous builder, so the memory reference taken above is no
        // longer valid from here on.
        EXPECT_FALSE(BuildGui(xml, ""));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

TEST_F(SampleMemoryTest, ViewersFindTheirMemoryByIndexAndHearOfItsEnd)
{
    ASSERT_TRUE(BuildGui(std::string(kTwoSlots) + R"(<multi_sample_memory title="Other" memory-index="8">
        <multiple_params param="Path3" title="sample-path-1"/></multi_sample_memory>)",
                         ""))
        << Error();
    // The parsed document ends with the call, but the returned pointer refers to a memory the
    // builder owns. An index that no memory carries gives null.
    const auto find = [&](const char* inXml) {
        auto document = ParseXmlString(inXml, false);
        return mBuilder->FindSampleMemory(*document->GetRoot());
    };
    // Index 8 belongs to the second memory in the file, so the lookup goes by attribute and not by
    // position.
    EXPECT_EQ(find(R"(<v memory-index="8"/>)"), &Memory(1));
    EXPECT_EQ(find(R"(<v memory-index="3"/>)"), &Memory(0));
    EXPECT_EQ(find(R"(<v memory-index="4"/>)"), nullptr);
    // The signals of a memory are reachable by its name.
    EXPECT_EQ(&mBuilder->GetShared().GetSignalsByName("Other"), static_cast<Signals*>(&Memory(1)));

    // On the heap, so that it can be destroyed while the memory still exists.
    auto all = std::make_unique<Viewer>();
    Viewer one;
    Memory(0).AddListener(all.get(), MultiSampleMemory::kAllSlots);
    Memory(0).AddListener(&one, 1);
    SetPath(mPath1, Wav("a.wav", 1, 8000, 80));
    SetPath(mPath2, Wav("b.wav", 1, 8000, 80));
    // The viewer of all slots hears both loads; the one registered for slot 1 hears just the
    // second.
    EXPECT_EQ(all->mChanged, (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(one.mChanged, std::vector<std::uint64_t>{1});
    // A viewer that goes first leaves the memory; the others hear of its end.
    all.reset();
    // The builder owns the memories, so this destroys them while one viewer is still registered.
    // The viewer already gone must have taken itself off the list, or the memory would call a dead
    // object.
    mBuilder.reset();
    EXPECT_EQ(one.mDeleted, 1);
    // The link back is cleared, so the viewer, which outlives the memory, holds no dangling
    // pointer.
    EXPECT_EQ(one.mMemory, nullptr);
}

TEST_F(SampleMemoryTest, OnlyTheSelectedSlotOfASwappableMemoryHoldsAudio)
{
    ASSERT_TRUE(BuildGui(R"(<swappable_sample_memory title="Swap" memory-index="2">
        <multiple_params param="Path1" title="sample-path-1"/><multiple_params param="Path2" title="sample-path-2"/>
        <multiple_params param="Path3" title="sample-path-3"/><multiple_params param="Selected" title="selected-slot"/>
        </swappable_sample_memory>)",
                         ""))
        << Error();
    // The builder lists swappable memories as the base type; the cast throws if another kind was
    // built.
    auto& memory = dynamic_cast<SwappableSampleMemory&>(Memory());
    EXPECT_EQ(memory.GetSlotCount(), 3u);
    Viewer viewer;
    memory.AddListener(&viewer, MultiSampleMemory::kAllSlots);
    auto journal = HasSample(memory);

    const std::string first = Wav("first.wav", 1, 8000, 80);
    const std::string second = Wav("second.wav", 2, 8000, 160);
    SetPath(mPath1, first);
    SetPath(mPath2, second);
    // Slot 1 keeps its path but no audio.
    EXPECT_FALSE(memory.IsSlotEmpty(0));
    EXPECT_TRUE(memory.IsSlotEmpty(1));
    // Unlike an emptied slot of the plain memory, an unselected slot here returns null, so callers
    // must test the pointer.
    EXPECT_EQ(memory.GetSample(1), nullptr);
    EXPECT_EQ(memory.GetSamplePath(1), second);
    // A new path for an unselected slot is still signalled, as holding no sample, while the viewer
    // is not told because no audio changed.
    EXPECT_EQ(journal->mValues, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(viewer.mChanged, std::vector<std::uint64_t>{0});

    // Selecting slot 1 unloads slot 0 and loads slot 1 from its path.
    mModel.SetValue(mSelected, 0.5f, true);
    EXPECT_EQ(memory.GetSelectedSlot(), 1u);
    EXPECT_TRUE(memory.IsSlotEmpty(0));
    ASSERT_NE(memory.GetSample(1), nullptr);
    EXPECT_EQ(memory.GetSample(1)->mFrameCount, 160u);
    // The viewer hears of the slot that was loaded; unloading slot 0 adds no entry.
    EXPECT_EQ(viewer.mChanged, (std::vector<std::uint64_t>{0, 1}));
    // "HasSampleInSlot" follows path changes and not the selection, so the switch emits nothing.
    EXPECT_EQ(journal->mValues.size(), 2u);

    // A slot without a path stays empty, tells nobody and shows the error.
    mModel.SetValue(mSelected, 0.9f, true);
    // The selection moves even though the load fails, which leaves the memory with no audio in the
    // selected slot.
    EXPECT_EQ(memory.GetSelectedSlot(), 2u);
    EXPECT_TRUE(memory.IsSlotEmpty(2));
    EXPECT_EQ(viewer.mChanged, (std::vector<std::uint64_t>{0, 1}));
    EXPECT_TRUE(Popup().isVisible());
    EXPECT_EQ(Popup().GetMessageText(),
              "An error occured when trying to load the sample . The file may be missing or is not a valid audio "
              "file.");
    memory.RemoveListener(&viewer, MultiSampleMemory::kAllSlots);
}

} // namespace
