// The GUI files as each build reads them: a file whose bytes change is read
// anew by the next build (also when its size and time stay the same), a page
// waiting to be built keeps the document it was read from, and a broken file
// is reported each time.
#include "UIBuilderFixture.h"

#include "UiLogCapture.h"

#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace uibuildertest;

class GuiXmlReadTest : public UIBuilderTest
{
protected:
    static std::string Page(const std::string& inInside)
    {
        return R"(<components x="0" y="0"><smartcomponent title="Page" x="0" y="0" w="10" h="10" hide="1">)" +
               inInside + "</smartcomponent></components>";
    }
};

TEST_F(GuiXmlReadTest, EachBuildReadsTheFileAsItIsAndAWaitingPageKeepsItsOwn)
{
    ASSERT_TRUE(Build(Page(R"(<probe title="AAAA" x="1" y="0" w="5" h="5"/>)"), kyvtest::kLazyPages)) << Error();

    // The first editor keeps its page waiting while a second one is built.
    std::unique_ptr<ViewComp> firstRoot = std::move(mRoot);
    std::unique_ptr<TestBuilder> firstBuilder = std::move(mBuilder);
    NewRoot();
    ASSERT_TRUE(Build(Page(R"(<probe title="AAAA" x="1" y="0" w="5" h="5"/>)"), kyvtest::kLazyPages)) << Error();
    EXPECT_NE(mBuilder->FindComponent("AAAA"), nullptr);

    // Same size, written at once: the new bytes are what the next build reads.
    NewRoot();
    ASSERT_TRUE(Build(Page(R"(<probe title="BBBB" x="2" y="0" w="5" h="5"/>)"), kyvtest::kLazyPages)) << Error();
    EXPECT_EQ(mBuilder->FindComponent("AAAA"), nullptr);
    ASSERT_NE(mBuilder->FindComponent("BBBB"), nullptr);
    EXPECT_EQ(Get("BBBB").getX(), 2);

    // The first editor's waiting page is built from the file as it read it.
    ASSERT_TRUE(firstBuilder->IsPageDeferred(firstBuilder->FindComponent("Page")));
    SmartComponent* oldProbe = firstBuilder->FindComponent("AAAA");
    ASSERT_NE(oldProbe, nullptr);
    EXPECT_EQ(oldProbe->getX(), 1);
    EXPECT_EQ(firstBuilder->FindComponent("BBBB"), nullptr);
    firstBuilder.reset();
    firstRoot.reset();
}

// A hidden page inside an included file is built at once, from the bytes
// the build read: the included file is not kept after it.
TEST_F(GuiXmlReadTest, AnIncludedFilesHiddenPageIsBuiltAtOnce)
{
    Write("part.xml", R"(<rootnode><components x="0" y="0" w="50" h="50">
        <smartcomponent title="Inner" x="0" y="0" w="10" h="10" hide="1">
        <probe title="Hidden" x="3" y="0" w="5" h="5"/></smartcomponent>
        <probe title="Seen" x="20" y="0" w="5" h="5"/></components></rootnode>)");
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><xmlfile_component title="Part" filename="part.xml"/></components>)",
                      kyvtest::kLazyPages))
        << Error();
    EXPECT_NE(mBuilder->FindComponent("Seen"), nullptr);
    EXPECT_FALSE(mBuilder->IsPageDeferred(&Get("Inner")));
    ASSERT_NE(mBuilder->FindComponent("Hidden"), nullptr);
    EXPECT_EQ(Get("Hidden").getX(), 3);
}

TEST_F(GuiXmlReadTest, ABrokenFileIsReportedEachTime)
{
    const std::string path =
        Write("broken.xml", "<rootnode><components x=\"0\" y=\"0\"><probe title=\"X\"</components></rootnode>");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
        EXPECT_FALSE(mBuilder->BuildUI(path, {}, {}, true, nullptr));
        EXPECT_NE(mBuilder->GetLastError().find("[XML] Error on parse file "), std::string::npos)
            << mBuilder->GetLastError();
        // The parser's own message names the file too (it is the only name a
        // broken file that the outer message does not name is given).
        EXPECT_NE(mBuilder->GetLastError().find("Failed to parse file: " + path), std::string::npos)
            << mBuilder->GetLastError();
        NewRoot();
    }
    Write("broken.xml",
          R"(<rootnode><components x="0" y="0"><probe title="X" x="0" y="0" w="5" h="5"/></components></rootnode>)");
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, true, nullptr)) << mBuilder->GetLastError();
    EXPECT_NE(mBuilder->FindComponent("X"), nullptr);

    // A tag without a name (the parser's "expected element name") gets the
    // author's hint before the error.
    {
        uitest::LogCapture log;
        Write("broken.xml", "<rootnode><components x=\"0\" y=\"0\">< probe/></components></rootnode>");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
        EXPECT_FALSE(mBuilder->BuildUI(path, {}, {}, true, nullptr));
        const std::vector<std::string> texts = log.TakeTexts();
        const auto hint = std::find_if(texts.begin(), texts.end(), [](const std::string& inText) {
            return inText.find(" Error parsing the XML document, you might have too many closing brackets ") !=
                   std::string::npos;
        });
        ASSERT_NE(hint, texts.end());
        // The hint with the place it was written, then the file.
        EXPECT_NE(hint->find("UIBuilder.cpp:"), std::string::npos) << *hint;
        EXPECT_NE(hint->find(" Error parsing the XML document, you might have too many closing brackets " + path),
                  std::string::npos)
            << *hint;
        const auto error = std::find_if(texts.begin(), texts.end(), [](const std::string& inText) {
            return inText.find("[XML] Error on parse file ") != std::string::npos;
        });
        EXPECT_LT(hint, error);
        NewRoot();
    }

    // An emptied file is no document: the build fails, whatever an earlier
    // build read.
    Write("broken.xml", "");
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    EXPECT_FALSE(mBuilder->BuildUI(path, {}, {}, true, nullptr));
    EXPECT_NE(mBuilder->GetLastError().find("rootnode"), std::string::npos) << mBuilder->GetLastError();
}

// Counts the builds of a file that BuildUI hands on.
class CountingBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;
    bool BuildUIFromXML(const std::string& inPath, const XmlNode* inComponentsNode) override
    {
        ++mFileBuilds;
        return TestBuilder::BuildUIFromXML(inPath, inComponentsNode);
    }
    int mFileBuilds = 0;
};

// What ends a build before its components stand, each with the text the
// caller shows: a GUI file that is not there (never read), a file without
// its components section (the sections before it are built), and a message
// manager whose parent no component is.
TEST_F(GuiXmlReadTest, AMissingFileSectionOrParentEndsTheBuildWithItsText)
{
    const std::string missing = (mFolder / "nowhere_gui.xml").string();
    struct Case
    {
        const char* mName;
        std::string mPath;
        std::string mError;
        int mFileBuilds;
    };
    const std::vector<Case> cases{
        {"missing file", missing, "[XML] File not existing " + missing, 0},
        {"no components section",
         Write("nocomponents.xml", R"(<rootnode><constants><double name="BUILT" value="7"/></constants>
            <sharedcomponents><messagemanager/></sharedcomponents></rootnode>)"),
         "Node (components) required not defined ", 1},
        {"parent of the message manager missing",
         Write("noparent.xml", R"(<rootnode><sharedcomponents><messagemanager parent="Nowhere"/></sharedcomponents>
            <components x="0" y="0"><probe title="Here" x="0" y="0" w="5" h="5"/></components></rootnode>)"),
         "Couldn't find component Nowhere (parent of messagemanager)", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        NewRoot();
        auto builder = std::make_unique<CountingBuilder>(mRoot.get(), mModel, 0);
        uitest::LogCapture log;
        EXPECT_FALSE(builder->BuildUI(c.mPath, {}, {}, true, nullptr));
        EXPECT_EQ(builder->mFileBuilds, c.mFileBuilds);
        const std::string error = builder->GetLastError();
        if (c.mFileBuilds == 0)
            EXPECT_EQ(error, c.mError);
        else
        {
            EXPECT_EQ(error.rfind("[XML] Error on parse file ", 0), 0u) << error;
            EXPECT_NE(error.find(c.mError), std::string::npos) << error;
        }
        // The caller's text is in the log too, as an error of the GUI.
        const std::vector<uitest::LogLine> lines = log.TakeLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const uitest::LogLine& inLine) {
            return inLine.mCategory == "gui" && inLine.mLevel == "error" && inLine.mText == error;
        })) << error;
    }
    // The constants and the shared components before the missing section stand.
    NewRoot();
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    EXPECT_FALSE(mBuilder->BuildUI(cases[1].mPath, {}, {}, true, nullptr));
    const double* built = mBuilder->GetShared().mDoubleConstants.Find("BUILT");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(*built, 7.0);
    EXPECT_NE(mBuilder->GetShared().mMessageManagerComponent, nullptr);
    // The components before the failing parent stand; the manager stays with
    // the builder, which frees it.
    NewRoot();
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    EXPECT_FALSE(mBuilder->BuildUI(cases[2].mPath, {}, {}, true, nullptr));
    EXPECT_NE(mBuilder->FindComponent("Here"), nullptr);
    ASSERT_NE(mBuilder->GetShared().mMessageManagerComponent, nullptr);
    EXPECT_EQ(mBuilder->GetShared().mMessageManagerComponent->getParentComponent(), nullptr);
}

} // namespace
