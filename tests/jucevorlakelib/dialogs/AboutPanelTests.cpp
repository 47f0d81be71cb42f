// The about panel: its information texts, the content it watches and the
// builder's request to open it.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "../DeclarativeUI/UiLogCapture.h"
#include "dialogs/AboutPanel.h"
#include "widgets/Button.h"

#include <regex>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::AboutPanel;

class AboutPanelTest : public UIBuilderTest
{
protected:
    AboutPanelTest() { Vorlake::JuceVorlakeLib::RegisterControlWidgets(); }
};

TEST_F(AboutPanelTest, FillsEmptyInformationTextsAndWatchesItsContent)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><aboutpanel title="About" x="0" y="0" w="400" h="300">
        <smartcomponent title="AboutPanel_Content" x="0" y="0" w="400" h="300">
          <smartcomponent title="About_Version" text="9.9" x="0" y="0" w="200" h="20"/>
          <smartcomponent title="About_Name" x="0" y="20" w="200" h="20"/>
          <smartcomponent title="About_BuildArch" x="0" y="40" w="200" h="20"/>
          <smartcomponent title="About_BuildTime" x="0" y="60" w="300" h="20"/>
          <smartcomponent title="AboutPanel_ScrollableContent" x="0" y="80" w="300" h="20"/>
        </smartcomponent></aboutpanel></components>)"))
        << Error();
    EXPECT_EQ(Get("About_Version").GetText(), "9.9");
    EXPECT_EQ(Get("About_Name").GetText(), "KYV V");
    EXPECT_EQ(Get("About_BuildArch").GetText(), "(x64)");
    const std::string buildTime = Get("About_BuildTime").GetText();
    EXPECT_TRUE(
        std::regex_match(buildTime, std::regex(R"([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}-[0-9]{2}:[0-9]{2}:[0-9]{2}_)" +
                                               Vorlake::JuceVorlakeLib::BuildInformation::BuildNumber())))
        << buildTime;
    auto& panel = Get<AboutPanel>("About");
    EXPECT_EQ(panel.GetContent(), &Get("AboutPanel_Content"));
    EXPECT_EQ(panel.GetScrollableContent(), &Get("AboutPanel_ScrollableContent"));
    EXPECT_EQ(panel.GetWatchedComponents().size(), 2u);
    EXPECT_EQ(panel.GetOptions(), 1 | 2 | 8 | 16);

    // A content named so below the first level is not the panel's content.
    NewRoot();
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><aboutpanel title="AboutPanel" x="0" y="0" w="400" h="300">
        <smartcomponent title="Frame" x="0" y="0" w="400" h="300">
          <smartcomponent title="AboutPanel_Content" x="0" y="0" w="400" h="300"/>
        </smartcomponent></aboutpanel></components>)"))
        << Error();
    EXPECT_EQ(Get<AboutPanel>("AboutPanel").GetContent(), nullptr);
}

TEST_F(AboutPanelTest, OpenAboutBoxOpensThePanelOrLogsItsAbsence)
{
    ASSERT_TRUE(
        Build(R"(<components x="0" y="0"><smartcomponent title="AboutPanel" x="0" y="0" w="10" h="10"/></components>)"))
        << Error();
    {
        uitest::LogCapture log;
        mBuilder->OpenAboutBox();
        bool logged = false;
        for (const uitest::LogLine& line : log.TakeLines())
            logged = logged || (line.mCategory == "gui" &&
                                line.mText.find("No component called AboutPanel") != std::string::npos);
        EXPECT_TRUE(logged);
    }
    NewRoot();
    ASSERT_TRUE(Build(
        R"(<components x="0" y="0"><aboutpanel title="AboutPanel" x="0" y="0" w="400" h="300" hide="1"/></components>)"))
        << Error();
    auto& panel = Get<AboutPanel>("AboutPanel");
    EXPECT_FALSE(panel.isVisible());
    mBuilder->OpenAboutBox();
    EXPECT_TRUE(panel.isVisible());
}

} // namespace
