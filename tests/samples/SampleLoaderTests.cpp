// The sample loader button: duration limits checked by opening the file,
// loads handed to the samples manager with their signals, the short name
// data parameter, clearing by file or folder, and its configuration errors.
#include "SampleTestSupport.h"

#include "widgets/SampleLoader.h"

namespace
{
using namespace sampletest;
using sctest::CallSlot;

// Fixture with one loader bound to "Slot", a second sample parameter and a manager that records
// its calls. Each test builds a small GUI, drives the loader directly or through its slots, then
// reads the manager's record, the emitted names, the popup and the short name block.
class SampleLoaderTest : public SampleBuildTest
{
protected:
    SampleLoaderTest()
    {
        mSlot = AddParam("Slot");
        mOther = AddParam("Other");
        // Eight bytes make both ends visible: "notes.txt" is cut to "notes.tx", and "kick" is
        // followed by four zero bytes.
        mShortName = AddDataParam("ShortName", 8);
        mManager.mIds = {mSlot, mOther};
    }
    // The attributes are pasted inside the opening tag, after the space that follows param="Slot".
    // Each call replaces the builder, so a loader or popup reference taken before it must not be
    // used afterwards; Loader() and Popup() look the widgets up anew.
    bool BuildLoader(const std::string& inAttributes, bool inPopup = true, bool inManager = true)
    {
        return BuildGui("",
                        R"(<sampleloader title="L" x="10" y="10" w="40" h="20" param="Slot" )" + inAttributes +
                            R"(><multiple_params param="ShortName" title="sample-short-name"/></sampleloader>)",
                        inPopup, inManager ? &mManager : nullptr);
    }
    SampleLoader& Loader() { return Get<SampleLoader>("L"); }
    // Returns the whole block with its padding, so an expected value needs its explicit length of
    // 8.
    std::string ShortName()
    {
        const std::vector<std::uint8_t> block = mModel.GetData(mShortName);
        return std::string(block.begin(), block.end());
    }
    using Names = SignalJournal<void(const std::string&), std::string>;
    // The journal's callback holds the journal's own address, so it lives on the heap, where
    // handing over the pointer does not move it.
    std::unique_ptr<Names> Journal(const char* inSignal)
    {
        return std::make_unique<Names>(Loader(), inSignal, [](const std::string& inName) { return inName; });
    }

    FakeSamplesManager mManager;
    int mSlot, mOther, mShortName;
};

TEST_F(SampleLoaderTest, DurationLimitsDecideWhatLoads)
{
    // At 1000 frames per second the frame count equals the milliseconds: 7300 frames last 7.3 s,
    // 4000 last 4 s and 200 last 0.2 s.
    const std::string tooLong = Wav("long one.wav", 1, 1000, 7300);
    const std::string fits = Wav("fits.wav", 2, 1000, 4000);
    const std::string tooShort = Wav("short.wav", 1, 1000, 200);
    const std::string empty = Wav("empty.wav", 1, 1000, 0);
    struct Case
    {
        const char* mAttributes;
        std::string mFile;
        bool mLoads;
        std::string mMessage;
    };
    const Case cases[] = {
        {R"(max-duration="5000")", tooLong, false, "Sample is longer than 5 seconds "},
        {R"(max-duration="5000")", fits, true, ""},
        {R"(min-duration="500")", tooShort, false, "Sample is shorter than 0.5 seconds "},
        {R"(min-duration="2000" max-duration="9000")", tooShort, false, "Sample is shorter than 2 seconds "},
        {R"(min-duration="500")", fits, true, ""},
        {"", empty, false, "An error happened while opening the sample. "},
        {"", (mFolder / "none.wav").string(), false, "An error happened while opening the sample. "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + " " + c.mFile);
        ASSERT_TRUE(BuildLoader(c.mAttributes)) << Error();
        // The manager belongs to the fixture and survives the rebuild, so the calls of the
        // previous case are dropped here.
        mManager.mSet.clear();
        auto names = Journal("SampleNameLoaded");
        // Hidden first, so that a visible popup below can come only from this load.
        Popup().setVisible(false);
        EXPECT_EQ(Loader().LoadSample(c.mFile), c.mLoads);
        if (c.mLoads)
        {
            // The manager gets the full path exactly once, while the signal carries the bare file
            // name.
            EXPECT_EQ(mManager.mSet, (std::vector<std::pair<int, std::string>>{{mSlot, c.mFile}}));
            EXPECT_EQ(names->mValues, std::vector<std::string>{"fits.wav"});
            EXPECT_FALSE(Popup().isVisible());
            continue;
        }
        // A refusal is decided before the manager is asked and before any name goes out.
        EXPECT_TRUE(mManager.mSet.empty());
        EXPECT_TRUE(names->mValues.empty());
        EXPECT_TRUE(Popup().isVisible());
        EXPECT_EQ(Popup().GetType(), MessagePopup::kErrorType);
        EXPECT_EQ(Popup().GetMessageText().substr(0, c.mMessage.size()), c.mMessage);
        // Loading cases have left through continue, so the message is not empty and back() has a
        // character to read. Duration messages must match whole, trailing space included; opening
        // errors must go on past the prefix.
        if (c.mMessage.back() != ' ' || c.mMessage.rfind("An error", 0) == 0)
            EXPECT_GT(Popup().GetMessageText().size(), c.mMessage.size()); // libsndfile's text follows
        else
            EXPECT_EQ(Popup().GetMessageText(), c.mMessage);
    }
}

// A folder given as a sample never reaches the sound-file library: the
// message gives that reason, not the library's text of the file that failed
// before it.
TEST_F(SampleLoaderTest, ARefusedPathGivesItsOwnReason)
{
    ASSERT_TRUE(BuildLoader("")) << Error();
    EXPECT_FALSE(Loader().LoadSample((mFolder / "none.wav").string()));
    const std::string missing = Popup().GetMessageText();
    // The directory ends in .wav, so its name does not give it away. It is tried after the missing
    // file so that a text left over from that failure would show up in the comparison.
    fs::create_directory(mFolder / "folder.wav");
    EXPECT_FALSE(Loader().LoadSample((mFolder / "folder.wav").string()));
    EXPECT_EQ(Popup().GetMessageText(),
              "An error happened while opening the sample. The path is not a file that can be read.")
        << "after: " << missing;
}

TEST_F(SampleLoaderTest, SlotsLoadClearAndAnnounce)
{
    ASSERT_TRUE(BuildLoader(R"(max-duration="10")")) << Error();
    auto names = Journal("SampleNameLoaded");
    auto stems = Journal("SampleNameLoadedNoExt");
    int loaded = 0;
    RegistryEntry entry;
    ASSERT_TRUE(Loader().GetSignal("SampleLoaded", entry));
    // The registry hands out the signal as an untyped value holding a pointer, and the cast throws
    // if the signature differs. The connection is declared after the counter, so it is cut before
    // the counter goes away.
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([&] { ++loaded; });

    // "FileSelected" checks nothing: even a file that is no sound goes to the manager.
    const std::string text = (mFolder / "notes.txt.wav").string();
    // The temporary stream closes at the end of the statement, so the words are on disk before the
    // slot is called.
    std::ofstream(text) << "words";
    CallSlot<void(const std::string&)>(Loader(), "FileSelected", text);
    EXPECT_EQ(mManager.mSet.back(), std::make_pair(mSlot, text));
    EXPECT_EQ(names->mValues.back(), "notes.txt.wav");
    // Just the last extension is removed: "notes.txt.wav" gives "notes.txt", and the short name
    // takes its first eight characters.
    EXPECT_EQ(stems->mValues.back(), "notes.txt");
    EXPECT_EQ(ShortName(), std::string("notes.tx", 8));
    EXPECT_EQ(Loader().GetLastErrorText(), "");

    // A refusal of the manager leaves the error state; the signals are out already.
    mManager.mAnswer = ISamplesManager::kFileNotFound;
    CallSlot<void(const std::string&)>(Loader(), "FileSelected", "/s/ab.wav");
    EXPECT_EQ(Loader().GetLastErrorText(), "Error");
    EXPECT_EQ(names->mValues.back(), "ab.wav");
    // The short name is written only after the manager accepts: "ab" does not replace the earlier
    // name, though "ab.wav" was already announced.
    EXPECT_EQ(ShortName(), std::string("notes.tx", 8));
    mManager.mAnswer = ISamplesManager::kSuccess;
    CallSlot<void(const std::string&)>(Loader(), "FileSelected", "C:\\s\\kick.wav");
    // The length is given because a string built from the literal alone would end at its first
    // zero byte.
    EXPECT_EQ(ShortName(), std::string("kick\0\0\0\0", 8));
    EXPECT_EQ(Loader().GetLastErrorText(), "");

    // "FileDeleted" empties the slot with empty names.
    CallSlot<void()>(Loader(), "FileDeleted");
    EXPECT_EQ(mManager.mSet.back(), std::make_pair(mSlot, std::string()));
    EXPECT_EQ(names->mValues.back(), "");
    EXPECT_EQ(stems->mValues.back(), "");
    // Three selected files and one deletion; the refused file counts too.
    EXPECT_EQ(loaded, 4);
    // For an empty path the fake answers kEmptySample, which the loader does not treat as an
    // error.
    EXPECT_EQ(Loader().GetLastErrorText(), "");

    // Clearing by folder: only a folder that holds the sample empties the slot.
    mManager.mPaths[mSlot] = "/lib/drums/kick.wav";
    mManager.mPaths[mOther] = "/lib/bass/sub.wav";
    const std::size_t before = mManager.mSet.size();
    // A sibling folder, an empty folder name and a different folder holding a file of the same
    // name must all leave the slot alone.
    for (const char* unrelated : {"/lib/keys", "", "/other/kick.wav"})
        CallSlot<void(const std::string&)>(Loader(), "ClearIfMatchCurrentFolder", std::string(unrelated));
    EXPECT_EQ(mManager.mSet.size(), before);
    // Backslashes in the folder still match a stored path written with forward slashes.
    CallSlot<void(const std::string&)>(Loader(), "ClearIfMatchCurrentFolder", std::string("\\lib\\drums"));
    EXPECT_EQ(mManager.mSet.back(), std::make_pair(mSlot, std::string()));
    // "ClearIfMatchAny" looks at every slot of the manager.
    CallSlot<void(const std::string&)>(Loader(), "ClearIfMatchAny", std::string("/lib/bass/sub.wav"));
    // The loader itself is bound to the first slot, yet the match empties the other one. Together
    // with the folder match that makes two calls.
    EXPECT_EQ(mManager.mSet.back(), std::make_pair(mOther, std::string()));
    EXPECT_EQ(mManager.mSet.size(), before + 2);
}

TEST_F(SampleLoaderTest, TheManagersStatusAndTheStoredSampleSetTheErrorState)
{
    // The path is planted before the build because the loader checks the stored sample while it is
    // being set up.
    mManager.mPaths[mSlot] = (mFolder / "gone.wav").string();
    ASSERT_TRUE(BuildLoader("")) << Error();
    // The stored sample is missing when the editor opens.
    EXPECT_EQ(Loader().GetLastErrorText(), "Error");
    // A success reported for another parameter must not clear this loader's error.
    Loader().OnSampleStatus(mOther, ISamplesManager::kSuccess, "/x/other.wav");
    EXPECT_EQ(Loader().GetLastErrorText(), "Error");
    Loader().OnSampleStatus(mSlot, ISamplesManager::kSuccess, "/x/found.wav");
    EXPECT_EQ(Loader().GetLastErrorText(), "");
    EXPECT_EQ(ShortName(), std::string("found\0\0\0", 8));
    // Milliseconds become seconds without trailing zeros, so 2000 gives "2" and not "2.00".
    EXPECT_EQ(ISampleLoader::FormatSeconds(500), "0.5");
    EXPECT_EQ(ISampleLoader::FormatSeconds(2000), "2");
    EXPECT_EQ(ISampleLoader::FormatSeconds(1250), "1.25");
}

TEST_F(SampleLoaderTest, AReplacedManagerIsLetGoEvenForNone)
{
    ASSERT_TRUE(BuildLoader("")) << Error();
    const auto listens = [this](const FakeSamplesManager& inManager) {
        const auto& listeners = inManager.GetListeners();
        return std::find(listeners.begin(), listeners.end(), &Loader()) != listeners.end();
    };
    // This manager is local and dies before the fixture's builder and its loader, so the loader
    // must have let go of it by the end of the test.
    FakeSamplesManager next;
    next.mIds = {mSlot};
    Loader().SamplesManagerReplaced(&mManager, &next);
    EXPECT_EQ(Loader().GetSamplesManager(), &next);
    EXPECT_FALSE(listens(mManager));
    EXPECT_TRUE(listens(next));
    // No manager in its place: the error, and the old one is not kept.
    EXPECT_THROW(Loader().SamplesManagerReplaced(&next, nullptr), Vorlake::CException);
    // The exception comes with the release already done: the pointer is null and the listener is
    // gone.
    EXPECT_EQ(Loader().GetSamplesManager(), nullptr);
    EXPECT_FALSE(listens(next));
    mManager.mSet.clear();
    next.mSet.clear();
    // With no manager the slot call must neither throw nor reach either of the former ones.
    CallSlot<void(const std::string&)>(Loader(), "FileSelected", (mFolder / "a.wav").string());
    EXPECT_TRUE(mManager.mSet.empty());
    EXPECT_TRUE(next.mSet.empty());
}

TEST_F(SampleLoaderTest, ConfigurationErrorsNameWhatIsMissing)
{
    EXPECT_FALSE(BuildLoader("", true, false));
    EXPECT_NE(Error().find("[SAMPLE LOADER] Unable to find samples manager"), std::string::npos) << Error();
    EXPECT_FALSE(BuildLoader("", false, true));
    EXPECT_NE(Error().find("Mandatory component MessagePopup not found."), std::string::npos) << Error();
    // Without the popup shown nothing is needed, and refusals stay silent.
    ASSERT_TRUE(BuildLoader(R"(show-message-popup="0" max-duration="1")", false, true)) << Error();
    // The file lasts 100 ms against a limit of 1 ms, so it is refused; without a popup the return
    // value is what tells the caller.
    EXPECT_FALSE(Loader().LoadSample(Wav("a.wav", 1, 1000, 100)));
    // Manager and popup are both present here, so the failure comes from the loader's own missing
    // parameter.
    EXPECT_FALSE(BuildGui("", R"(<sampleloader title="L" x="0" y="0" w="10" h="10"/>)", true, &mManager));
    EXPECT_NE(Error().find("L: Missing required parameter ."), std::string::npos) << Error();
}

} // namespace
