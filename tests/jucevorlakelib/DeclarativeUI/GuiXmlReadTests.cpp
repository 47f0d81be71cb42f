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
        return R"(<components><smartcomponent title="Page" x="0" y="0" w="10" h="10" hide="1">)" + inInside +
               "</smartcomponent></components>";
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
    ASSERT_TRUE(
        Build(R"(<components><xmlfile_component title="Part" filename="part.xml"/></components>)", kyvtest::kLazyPages))
        << Error();
    EXPECT_NE(mBuilder->FindComponent("Seen"), nullptr);
    EXPECT_FALSE(mBuilder->IsPageDeferred(&Get("Inner")));
    ASSERT_NE(mBuilder->FindComponent("Hidden"), nullptr);
    EXPECT_EQ(Get("Hidden").getX(), 3);
}

TEST_F(GuiXmlReadTest, ABrokenFileIsReportedEachTime)
{
    const std::string path = Write("broken.xml", "<rootnode><components><probe title=\"X\"</components></rootnode>");
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
        EXPECT_FALSE(mBuilder->BuildUI(path, {}, {}, true, nullptr));
        EXPECT_NE(mBuilder->GetLastError().find("[XML] Error on parse file "), std::string::npos)
            << mBuilder->GetLastError();
        EXPECT_NE(mBuilder->GetLastError().find("broken.xml"), std::string::npos) << mBuilder->GetLastError();
        NewRoot();
    }
    Write("broken.xml", R"(<rootnode><components><probe title="X" x="0" y="0" w="5" h="5"/></components></rootnode>)");
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, true, nullptr)) << mBuilder->GetLastError();
    EXPECT_NE(mBuilder->FindComponent("X"), nullptr);

    // A tag without a name (the parser's "expected element name") gets the
    // author's hint before the error.
    {
        uitest::LogCapture log;
        Write("broken.xml", "<rootnode><components>< probe/></components></rootnode>");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
        EXPECT_FALSE(mBuilder->BuildUI(path, {}, {}, true, nullptr));
        const std::vector<std::string> texts = log.TakeTexts();
        const auto hint = std::find_if(texts.begin(), texts.end(), [](const std::string& inText) {
            return inText.find(" Error parsing the XML document, you might have too many closing brackets ") !=
                   std::string::npos;
        });
        ASSERT_NE(hint, texts.end());
        // The hint alone, as its sibling " Error on opening XML document " is.
        EXPECT_EQ(*hint, " Error parsing the XML document, you might have too many closing brackets " + path);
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

} // namespace
