// The usage document of the plug-in: creating and choosing a playlist through
// the product's own controller appends two events to "usage.json" in the
// folder of the preference file, whatever was there before (a broken or huge
// document is moved aside with its bytes, a link out of the folder is never
// followed), and the document stays within its size bound.
#include "BundleResourcesController.h"
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetManager/PresetManager.h"
#include "UserPresets/PlaylistController.h"
#include "VST3/BaseController.h"
#include "platform/vst3/hostclasses.h"
#include "Json/UsageEventsFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::UsageEventsFile;

namespace
{
namespace fs = std::filesystem;

using UsageController = controllertest::BundleResourcesController;

std::string ReadText(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& inPath, const std::string& inText)
{
    std::ofstream(inPath, std::ios::binary) << inText;
}

class UsageEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mFolder = fs::path(hosttest::tempDir()) / "usage_events";
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        WriteText(mFolder / "KYV V_gui.xml", "<rootnode/>");
        mHost = owned(new Vst::HostApplication("Test Host"));
        mController = owned(new UsageController((mFolder / "KYV V_gui.xml").string()));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mUserFolder = fs::path(mController->GetPreferences().GetFilePath()).parent_path();
        ASSERT_FALSE(mUserFolder.empty());
        fs::create_directories(mUserFolder);
        mDocument = mUserFolder / UsageEventsFile::kFileName;
        mAside = mDocument;
        mAside += UsageEventsFile::kBrokenSuffix;
        // An earlier test of the process may have left a folder (or a link)
        // in either place: removed whole, a link without its target.
        std::error_code error;
        fs::remove_all(mDocument, error);
        fs::remove_all(mAside, error);
    }
    void TearDown() override
    {
        // The playlists are shared by every test of the process: the one
        // made here must not be found by the next test's first creation.
        if (mController)
        {
            try
            {
                Playlists().DeletePlaylist("Gig");
            }
            catch (const std::exception&)
            {
            }
            mController->terminate();
        }
        mController = nullptr;
        std::error_code error;
        fs::remove(mDocument, error);
        fs::remove(mAside, error);
        fs::remove_all(mFolder, error);
    }
    Vorlake::JuceVorlakeLib::PlaylistController& Playlists()
    {
        Vorlake::JuceVorlakeLib::PresetBrowserController* browser =
            mController->GetPresetManager()->FindPresetBrowserController();
        if (browser == nullptr || browser->GetPlaylistController() == nullptr)
            throw std::runtime_error("no playlist controller");
        return *browser->GetPlaylistController();
    }
    // Creates "Gig" and makes it current; the events of the document after it.
    nlohmann::json CreateAndChoose()
    {
        std::string name = "Gig";
        std::string error;
        EXPECT_TRUE(Playlists().CreatePlaylist(name, error, false, {})) << error;
        Playlists().SetCurrentPlaylist(name);
        const nlohmann::json document = nlohmann::json::parse(ReadText(mDocument), nullptr, false);
        EXPECT_TRUE(document.is_object()) << ReadText(mDocument).substr(0, 200);
        return document.is_object() ? document.value("Events", nlohmann::json()) : nlohmann::json();
    }

    fs::path mFolder;
    fs::path mUserFolder;
    fs::path mDocument;
    fs::path mAside;
    IPtr<Vst::HostApplication> mHost;
    IPtr<UsageController> mController;
};

} // namespace

TEST_F(UsageEventsTest, CreatingAndChoosingAPlaylistAppendsTwoEvents)
{
    const std::int64_t before = std::time(nullptr);
    const nlohmann::json events = CreateAndChoose();
    ASSERT_TRUE(events.is_array());
    ASSERT_EQ(events.size(), 2u) << events.dump();
    const char* kinds[] = {"Add", "Set"};
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(kinds[i]);
        const nlohmann::json& event = events[i];
        EXPECT_EQ(event.value("Category", ""), "Playlist");
        EXPECT_EQ(event.value("Event", ""), kinds[i]);
        EXPECT_EQ(event.value("content", nlohmann::json()), nlohmann::json("Gig"));
        EXPECT_EQ(event.value("rev", 0), 1);
        const std::int64_t ts = event.value("ts", std::int64_t{0});
        EXPECT_GE(ts, before);
        EXPECT_LE(ts, std::time(nullptr));
    }
    // A second choice appends to what is there.
    Playlists().SetCurrentPlaylist("Gig");
    const nlohmann::json again = nlohmann::json::parse(ReadText(mDocument));
    EXPECT_EQ(again["Events"].size(), 3u);
}

// What a document can be before the first event of a session: each case is
// kept aside (or left alone, for a link's target) and the two events start a
// new document.
TEST_F(UsageEventsTest, ABrokenHugeOrLinkedDocumentIsSetAsideAndANewOneStarts)
{
    struct Case
    {
        const char* label;
        std::function<void()> make;
        std::function<void()> check;
    };
    const fs::path decoy = mFolder / "decoy.json";
    const std::string decoyText = R"({"Events":[{"Event":"decoy"}]})";
    const std::string broken = "{\"Events\": [ {\"Event\": \"cut";
    const std::uintmax_t huge = 100u * 1024u * 1024u;
    const std::vector<Case> cases = {
        {"not JSON", [&] { WriteText(mDocument, broken); }, [&] { EXPECT_EQ(ReadText(mAside), broken); }},
        {"Events is not an array", [&] { WriteText(mDocument, R"({"Events": 3})"); },
         [&] { EXPECT_EQ(ReadText(mAside), R"({"Events": 3})"); }},
        {"a 100 MB document",
         [&] {
             WriteText(mDocument, "{\"Events\":[");
             fs::resize_file(mDocument, huge); // sparse: made at once
         },
         [&] { EXPECT_EQ(fs::file_size(mAside), huge); }},
        {"a link out of the folder",
         [&] {
             WriteText(decoy, decoyText);
             fs::create_symlink(decoy, mDocument);
         },
         [&] {
             EXPECT_EQ(ReadText(decoy), decoyText) << "the link's target was written";
             EXPECT_TRUE(fs::is_symlink(mAside));
             EXPECT_FALSE(fs::is_symlink(mDocument));
         }},
        {"a folder in its place", [&] { fs::create_directories(mDocument / "inside"); },
         [&] { EXPECT_TRUE(fs::is_directory(mAside / "inside")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::error_code error;
        fs::remove_all(mDocument, error);
        fs::remove_all(mAside, error);
        c.make();
        const nlohmann::json events = CreateAndChoose();
        ASSERT_TRUE(events.is_array());
        EXPECT_EQ(events.size(), 2u);
        c.check();
        EXPECT_LE(fs::file_size(mDocument), UsageEventsFile::kMaxDocumentBytes);
        // The playlist is made again by the next case.
        Playlists().DeletePlaylist("Gig");
    }
}

// A document at its bound keeps its newest events and stays under the bound;
// what was there and still fits is kept in order.
TEST_F(UsageEventsTest, TheDocumentStaysWithinItsBound)
{
    nlohmann::json document{{"Events", nlohmann::json::array()}, {"Kept", "yes"}};
    for (int i = 0; document.dump().size() < UsageEventsFile::kMaxDocumentBytes - 100; ++i)
        document["Events"].push_back(UsageEventsFile::MakeEvent("Preset", "Old", i, 1, 0));
    const std::size_t old = document["Events"].size();
    WriteText(mDocument, document.dump());
    const nlohmann::json events = CreateAndChoose();
    ASSERT_TRUE(events.is_array());
    EXPECT_LE(fs::file_size(mDocument), UsageEventsFile::kMaxDocumentBytes);
    EXPECT_LT(events.size(), old + 2);
    EXPECT_GT(events.size(), old / 2);
    EXPECT_EQ(events[events.size() - 1].value("Event", ""), "Set");
    EXPECT_EQ(events[events.size() - 2].value("Event", ""), "Add");
    // The oldest went first: the remaining old events are the last ones, in order.
    const int first = events[0].value("content", -1);
    EXPECT_GT(first, 0);
    for (std::size_t i = 0; i + 2 < events.size(); ++i)
        ASSERT_EQ(events[i].value("content", -1), first + static_cast<int>(i));
    EXPECT_EQ(nlohmann::json::parse(ReadText(mDocument)).value("Kept", ""), "yes");
    EXPECT_FALSE(fs::exists(mAside));
}
