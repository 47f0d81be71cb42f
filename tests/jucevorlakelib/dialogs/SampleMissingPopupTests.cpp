// The missing-sample popup: its XML contract, rows following the statuses of
// the samples managers, their layout, locating a file, and copy mode never
// writing outside the user's sample folders.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "dialogs/SampleMissingPopup.h"
#include "tests/support/NoFolderSamplesManager.h"
#include "widgets/Button.h"
#include "widgets/TextBox.h"

#include "tests/support/MessageLoopWaits.h"
#include <set>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::ISamplesManager;
using Vorlake::JuceVorlakeLib::SampleMissingPopup;

std::string PopupXml(const std::string& inTitle, const std::string& inAttributes, const std::string& inLeaveOut = {})
{
    std::string xml = "<components x=\"0\" y=\"0\"><sample-missing-popup title=\"" + inTitle +
                      R"(" x="0" y="0" w="1200" h="300" )" + inAttributes + ">";
    const std::pair<const char*, const char*> parts[] = {
        {"Top", R"(<smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="1200" h="120"/>)"},
        {"Bottom", R"(<smartcomponent title="SampleMissingPopup Bottom" x="0" y="200" w="1200" h="100"/>)"},
        {"Ok", R"(<button title="SampleMissingPopup Ok Button" x="500" y="220" w="200" h="50"/>)"},
    };
    for (const auto& [name, part] : parts)
        if (inLeaveOut != name)
            xml += part;
    return xml + "</sample-missing-popup></components>";
}

// A samples manager of a few sample parameters; accepts every path unless told.
class FakeManager : public kyvtest::NoFolderSamplesManager
{
public:
    explicit FakeManager(std::vector<int> inIds, std::vector<std::string> inUserFolders = {})
        : mIds(std::move(inIds)), mUserFolders(std::move(inUserFolders))
    {
    }
    int SetSamplePath(const std::string& inPath, int inParamId, bool /*inNotify*/) override
    {
        mSet.emplace_back(inParamId, inPath);
        if (mReportDuringSet)
            NotifySampleResolved(static_cast<std::uint32_t>(inParamId), static_cast<std::uint32_t>(mAnswer), inPath);
        return mAnswer;
    }
    std::vector<int> GetSampleParamIds() const override { return mIds; }
    std::vector<std::string> GetSampleFilePatterns() const override { return {"*.wav", "*.aif"}; }
    std::vector<std::string> GetUserSampleFolders() const override { return mUserFolders; }

    std::vector<int> mIds;
    std::vector<std::string> mUserFolders;
    std::vector<std::pair<int, std::string>> mSet;
    int mAnswer = ISamplesManager::kSuccess;
    bool mReportDuringSet = false;
};

struct ScopedChooser
{
    explicit ScopedChooser(std::string inAnswer)
    {
        SampleMissingPopup::SetFileChooser([this, answer = std::move(inAnswer)](const std::string& inTitle,
                                                                                const std::string&,
                                                                                const std::string& inPatterns) {
            mTitle = inTitle;
            mPatterns = inPatterns;
            return answer;
        });
    }
    ~ScopedChooser() { SampleMissingPopup::SetFileChooser(nullptr); }
    std::string mTitle;
    std::string mPatterns;
};

class SampleMissing : public UIBuilderTest
{
protected:
    SampleMissing() { Vorlake::JuceVorlakeLib::RegisterControlWidgets(); }
    bool BuildPopup(const std::string& inTitle, const std::string& inAttributes = {},
                    const std::string& inLeaveOut = {})
    {
        NewRoot();
        mRoot->setSize(1600, 1200);
        return Build(PopupXml(inTitle, inAttributes, inLeaveOut));
    }
    SampleMissingPopup& Popup() { return Get<SampleMissingPopup>("SampleMissingPopup"); }
    // A click on a row's button, delivered as the message loop delivers it.
    void ClickRow(std::size_t inRow)
    {
        SampleMissingPopup& popup = Popup();
        const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &popup, &popup, juce::Time(), {}, juce::Time(), 1, false);
        popup.onSmartComponentClicked(popup.GetRows()[inRow].mButton.get(), click);
        // The file chooser runs from the message loop.
        testsupport::PumpPosted();
    }
};

TEST_F(SampleMissing, XmlContract)
{
    const struct
    {
        const char* mCase;
        const char* mTitle;
        const char* mAttributes;
        const char* mLeaveOut;
        const char* mError;
    } cases[] = {
        {"other title", "X", "", "", "sample-missing-popup must have title=\"SampleMissingPopup\"."},
        {"no top", "SampleMissingPopup", "", "Top", "Missing mandatory Top and/or Bottom part in SampleMissingPopup"},
        {"no bottom", "SampleMissingPopup", "", "Bottom",
         "Missing mandatory Top and/or Bottom part in SampleMissingPopup"},
        {"no ok button", "SampleMissingPopup", "", "Ok", "Missing mandatory Ok Button in SampleMissingPopup"},
        {"font without sizes", "SampleMissingPopup", R"(sample-font="Dejavu Sans" sample-textbox-fontsize="12")", "",
         "Attribute (sample-button-fontsize) required not defined"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        EXPECT_FALSE(BuildPopup(c.mTitle, c.mAttributes, c.mLeaveOut));
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // Transparent white as the hover colour means none: the button keeps its background.
    const struct
    {
        const char* mHover;
        juce::Colour mExpected;
    } hovers[] = {{"0x00FFFFFF", juce::Colour(0xFF303840)}, {"0xFF506070", juce::Colour(0xFF506070)}};
    for (const auto& h : hovers)
    {
        SCOPED_TRACE(h.mHover);
        ASSERT_TRUE(
            BuildPopup("SampleMissingPopup", std::string(R"(sample-bg-color="0xFF303840" sample-button-hover=")") +
                                                 h.mHover + R"(" copy-no-relocate="1")"))
            << Error();
        EXPECT_TRUE(Popup().IsCopyMode());
        EXPECT_FALSE(Popup().isVisible());
        Popup().OnSampleStatus(1, ISamplesManager::kFileNotFound, "/s/kick.wav");
        const auto& button = *Popup().GetRows()[0].mButton;
        EXPECT_EQ(button.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kHoverLook), h.mExpected);
    }
}

TEST_F(SampleMissing, RowsFollowStatusesAndAreLaidOutByWidth)
{
    ASSERT_TRUE(BuildPopup("SampleMissingPopup")) << Error();
    SampleMissingPopup& popup = Popup();
    FakeManager manager({11, 12, 13});
    popup.AddSamplesManager(&manager);
    popup.AddSamplesManager(&manager);
    EXPECT_EQ(manager.GetListeners().size(), 1u);

    popup.OnSampleStatus(11, ISamplesManager::kSuccess, "/s/none.wav");
    EXPECT_TRUE(popup.GetRows().empty());
    EXPECT_FALSE(popup.isVisible());

    popup.OnSampleStatus(11, ISamplesManager::kPathNotOnFilesystem, "/s/kick.wav");
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_TRUE(popup.isVisible());
    // Top 120 + one row of 100 + bottom 100.
    EXPECT_EQ(popup.getHeight(), 320);
    const auto& row = popup.GetRows()[0];
    EXPECT_EQ(row.mTextBox->getBounds(), juce::Rectangle<int>(35, 130, 960, 80));
    EXPECT_EQ(row.mButton->getBounds(), juce::Rectangle<int>(1030, 130, 135, 80));
    EXPECT_EQ(row.mButton->GetText(), "Locate");
    EXPECT_EQ(row.mTextBox->GetText(), "/s/kick.wav");
    // The row's controls draw with the popup's render context.
    ASSERT_NE(popup.GetRenderContext(), nullptr);
    EXPECT_EQ(row.mButton->GetRenderContext(), popup.GetRenderContext());
    EXPECT_EQ(row.mTextBox->GetRenderContext(), popup.GetRenderContext());
    EXPECT_EQ(Get("SampleMissingPopup Bottom").getY(), 220);
    // Twice as wide: every measure doubles; back again, they come back.
    popup.SetComponentWidth(2400);
    EXPECT_EQ(popup.getHeight(), 640);
    EXPECT_EQ(row.mTextBox->getBounds(), juce::Rectangle<int>(70, 260, 1920, 160));
    EXPECT_EQ(row.mButton->getBounds(), juce::Rectangle<int>(2060, 260, 270, 160));
    popup.SetComponentWidth(1200);
    EXPECT_EQ(popup.getHeight(), 320);
    EXPECT_EQ(row.mTextBox->getBounds(), juce::Rectangle<int>(35, 130, 960, 80));

    popup.OnSampleStatus(12, ISamplesManager::kFileNotFound, "/s/snare.wav");
    EXPECT_EQ(popup.getHeight(), 420);
    EXPECT_EQ(popup.GetRows()[1].mTextBox->getY(), 230);
    // A second report for an id replaces its path.
    popup.OnSampleStatus(11, ISamplesManager::kPathNotOnFilesystem, "/s/kick2.wav");
    EXPECT_EQ(popup.GetRows().size(), 2u);
    EXPECT_EQ(popup.GetRows()[0].mTextBox->GetText(), "/s/kick2.wav");

    for (const int accepting : {ISamplesManager::kSuccess, ISamplesManager::kEmptySample})
        popup.OnSampleStatus(accepting == ISamplesManager::kSuccess ? 11 : 12, accepting, "");
    EXPECT_TRUE(popup.GetRows().empty());
    EXPECT_EQ(popup.getHeight(), 220);
    EXPECT_FALSE(popup.isVisible());
}

// A row's path cannot be typed into, yet it reads on the popup's own
// background, not on a dimmed or see-through one.
TEST_F(SampleMissing, ARowShowsItsPathOnThePopupsBackground)
{
    ASSERT_TRUE(BuildPopup("SampleMissingPopup", R"(sample-bg-color="0xFF303840")")) << Error();
    Popup().OnSampleStatus(1, ISamplesManager::kFileNotFound, "/s/kick.wav");
    auto& box = *Popup().GetRows()[0].mTextBox;
    EXPECT_FALSE(box.IsInteractive());
    juce::Image image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        box.paintEntireComponent(g, true);
    }
    // The far corner, away from the path's text.
    EXPECT_EQ(image.getPixelAt(image.getWidth() - 3, 3), juce::Colour(0xFF303840u));
}

TEST_F(SampleMissing, RowsGoWithTheirManager)
{
    ASSERT_TRUE(BuildPopup("SampleMissingPopup")) << Error();
    SampleMissingPopup& popup = Popup();
    FakeManager kept({1});
    auto going = std::make_unique<FakeManager>(std::vector<int>{2});
    popup.AddSamplesManager(&kept);
    popup.AddSamplesManager(going.get());
    popup.OnSampleStatus(1, ISamplesManager::kFileNotFound, "/s/a.wav");
    popup.OnSampleStatus(2, ISamplesManager::kFileNotFound, "/s/b.wav");
    going.reset();
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_EQ(popup.GetRows()[0].mParamId, 1);
    FakeManager replacement({1});
    popup.SamplesManagerReplaced(&kept, &replacement);
    EXPECT_TRUE(popup.GetRows().empty());
    EXPECT_TRUE(kept.GetListeners().empty());
    EXPECT_EQ(replacement.GetListeners().size(), 1u);
}

TEST_F(SampleMissing, LocatingRepathsEveryRowOfThatFile)
{
    ASSERT_TRUE(BuildPopup("SampleMissingPopup")) << Error();
    SampleMissingPopup& popup = Popup();
    FakeManager first({1, 2});
    FakeManager second({3});
    popup.AddSamplesManager(&first);
    popup.AddSamplesManager(&second);
    popup.OnSampleStatus(1, ISamplesManager::kFileNotFound, "C:\\Samples\\kick.wav");
    popup.OnSampleStatus(2, ISamplesManager::kFileNotFound, "/s/other.wav");
    popup.OnSampleStatus(3, ISamplesManager::kFileNotFound, "C:\\Samples\\kick.wav");
    // The second manager reports the status itself.
    second.mReportDuringSet = true;
    {
        ScopedChooser cancelled("");
        ClickRow(0);
        EXPECT_EQ(cancelled.mTitle, "Locate Sample kick.wav");
        EXPECT_EQ(cancelled.mPatterns, "*.wav;*.aif");
        EXPECT_TRUE(first.mSet.empty());
    }
    ScopedChooser chooser("/found/kick.wav");
    ClickRow(0);
    EXPECT_EQ(first.mSet, (std::vector<std::pair<int, std::string>>{{1, "/found/kick.wav"}}));
    EXPECT_EQ(second.mSet, (std::vector<std::pair<int, std::string>>{{3, "/found/kick.wav"}}));
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_EQ(popup.GetRows()[0].mParamId, 2);
    // A refusal keeps the row, showing the new path.
    first.mAnswer = ISamplesManager::kFileNotFound;
    ClickRow(0);
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_EQ(popup.GetRows()[0].mPath, "/found/kick.wav");
    EXPECT_EQ(chooser.mTitle, "Locate Sample other.wav") << "a path of this platform names its file too";
}

// Copy mode: the chosen file goes where the preset expects it, only inside
// the user's sample folders, through a temporary file.
TEST_F(SampleMissing, CopyModeWritesOnlyInsideTheUserSampleFolders)
{
    const fs::path user = mFolder / "user";
    const fs::path outside = mFolder / "outside";
    const fs::path source = mFolder / "source" / "kick.wav";
    fs::create_directories(user);
    fs::create_directories(outside);
    fs::create_directories(source.parent_path());
    std::ofstream(source) << "new";
    std::ofstream(user / "kick.wav") << "old";
    fs::create_directories(user / "folder" / "kick.wav" / "inside");
    std::ofstream(user / "folder" / "kick.wav" / "inside" / "keep.txt") << "keep";
    fs::create_directories(user / "empty" / "kick.wav");
    const auto read = [](const fs::path& inPath) {
        std::ifstream in(inPath);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string backslashed = (user / "drums" / "kick.wav").string();
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const struct
    {
        const char* mCase;
        std::string mMissing;
        std::string mChosen;
        std::string mExpectedPath;
    } cases[] = {
        {"new folder inside", (user / "pads" / "kick.wav").string(), source.string(),
         (user / "pads" / "kick.wav").string()},
        {"backslashes", backslashed, source.string(), (user / "drums" / "kick.wav").string()},
        {"overwrites the file of that name", (user / "kick.wav").string(), source.string(),
         (user / "kick.wav").string()},
        {"outside the sample folders", (outside / "kick.wav").string(), source.string(), source.string()},
        {"climbing out", (user / ".." / "outside" / "sub" / "kick.wav").string(), source.string(), source.string()},
        {"relative", "samples/kick.wav", source.string(), source.string()},
        {"a folder with files in the way", (user / "folder" / "kick.wav").string(), source.string(), source.string()},
        {"an empty folder in the way", (user / "empty" / "kick.wav").string(), source.string(),
         (user / "empty" / "kick.wav").string()},
        {"already in place", (user / "kick.wav").string(), (user / "kick.wav").string(), (user / "kick.wav").string()},
        // The missing file's folder is made before anything is copied, also
        // when nothing can be.
        {"a chosen file that is gone", (user / "later" / "kick.wav").string(), (mFolder / "gone.wav").string(),
         (mFolder / "gone.wav").string()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        ASSERT_TRUE(BuildPopup("SampleMissingPopup", R"(copy-no-relocate="1")")) << Error();
        SampleMissingPopup& popup = Popup();
        FakeManager manager({5}, {user.string()});
        popup.AddSamplesManager(&manager);
        popup.OnSampleStatus(5, ISamplesManager::kFileNotFound, c.mMissing);
        EXPECT_EQ(popup.GetRows()[0].mButton->GetText(), "Reimport");
        ScopedChooser chooser(c.mChosen);
        ClickRow(0);
        ASSERT_EQ(manager.mSet.size(), 1u);
        EXPECT_EQ(manager.mSet[0].second, c.mExpectedPath);
        if (c.mExpectedPath != c.mChosen)
        {
            EXPECT_EQ(read(c.mExpectedPath), "new");
        }
        popup.RemoveSamplesManager(&manager);
    }
    // Nothing written outside, the folder with files kept, no temporary left.
    EXPECT_TRUE(fs::is_directory(user / "later") && fs::is_empty(user / "later"));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(read(user / "folder" / "kick.wav" / "inside" / "keep.txt"), "keep");
    for (const auto& entry : fs::recursive_directory_iterator(mFolder))
        EXPECT_EQ(entry.path().string().find(".kyv-part"), std::string::npos) << entry.path();
    EXPECT_EQ(read(source), "new");
}

// The copy switch may name a double constant of the GUI file.
TEST_F(SampleMissing, CopyModeMayComeFromAConstant)
{
    for (const auto& [value, copy] : {std::pair<const char*, bool>{"1", true}, {"0", false}})
    {
        NewRoot();
        mRoot->setSize(1600, 1200);
        ASSERT_TRUE(Build(std::string(R"(<constants><double name="COPY_SAMPLES" value=")") + value +
                          R"("/></constants>)" + PopupXml("SampleMissingPopup", R"(copy-no-relocate="COPY_SAMPLES")")))
            << Error();
        EXPECT_EQ(Popup().IsCopyMode(), copy) << value;
    }
}

} // namespace
