/*
 * Looks up titled nodes in a GUI file, in its loops and in the files it includes, and compares
 * streams with files on disk. Each test writes its own small files into a scratch folder, and the
 * lookup tests pass that folder to the loader as a string prefix. The lookups of one test share a
 * document holder and an SShared, so a returned node is examined before the next lookup reuses the
 * holder.
 */
#include "DeclarativeUI/ContentDigest.h"
#include "DeclarativeUI/XMLFileComponent.h"

#include "GuiXmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
using namespace guitest;
namespace fs = std::filesystem;
using Vorlake::JuceVorlakeLib::FileHasSameContent;
using Vorlake::JuceVorlakeLib::MD5HexOfStream;

fs::path ScratchFolder(const std::string& inName)
{
    const char* base = std::getenv("KYV_TEST_TMP");
    const fs::path folder = fs::path(base ? base : fs::temp_directory_path().string()) / "gui_file_component" / inName;
    // Files left by an earlier run go first, since create_directories keeps what a folder already
    // holds. Two tests giving the same name would erase each other's files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void Write(const fs::path& inPath, const std::string& inText)
{
    // Binary mode keeps "\r\n" and the byte count as given on every platform. The temporary stream
    // closes at the end of the statement, so the file is complete for the next reader.
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::string Components(const std::string& inBody)
{
    return "<rootnode syntax_version=\"2\"><components x=\"0\" y=\"0\">" + inBody + "</components></rootnode>";
}

TEST(FileComponent, FindsTitlesDirectlyInLoopsAndInIncludes)
{
    const fs::path folder = ScratchFolder("find");
    Write(folder / "main.xml", Components("<knob title=\"Osc1:Slider\"/>"
                                          "<for src=\"i\" from=\"1\" to=\"4\"><knob title=\"Osc${i}x\"/></for>"
                                          "<xmlfile_component filename=\"a.xml\"/>"));
    Write(folder / "a.xml", Components("<xmlfile_component filename=\"b.xml\"/>"));
    Write(folder / "b.xml", Components("<panel><knob title=\"Deep\"/></panel>"));
    const std::string prefix = folder.string() + "/";

    SShared shared = MakeShared(2);
    std::unique_ptr<XmlDocument> holder;
    // "Osc1" finds the title "Osc1:Slider" by the part before the colon. The empty loop constants
    // show that the match came from outside the loop.
    XMLFileComponent direct =
        XMLUtils::LoadXMLFileComponent(prefix, "main.xml", "Osc1", "components", holder, shared, false, true);
    ASSERT_NE(direct.mNode, nullptr);
    EXPECT_EQ(direct.mFile, "main.xml");
    EXPECT_TRUE(direct.mLoopConstants.empty());

    XMLFileComponent looped =
        XMLUtils::LoadXMLFileComponent(prefix, "main.xml", "Osc3x", "components", holder, shared, false, true);
    ASSERT_NE(looped.mNode, nullptr);
    // "Osc${i}x" becomes "Osc3x" at i = 3, and that value comes back with the result, while the
    // shared constants stay empty after the search.
    EXPECT_EQ(looped.mLoopConstants, (std::map<std::string, std::string>{{"i", "3"}}));
    EXPECT_TRUE(shared.mStringConstants.empty());
    EXPECT_TRUE(shared.mDoubleConstants.Empty());

    XMLFileComponent deep =
        XMLUtils::LoadXMLFileComponent(prefix, "main.xml", "Deep", "components", holder, shared, false, true);
    ASSERT_NE(deep.mNode, nullptr);
    EXPECT_EQ(deep.mFile, "b.xml");
    EXPECT_EQ(XmlName(deep.mNode), "knob"); // the holder keeps b.xml's document

    // An unknown title and a missing file both give a null node.
    EXPECT_EQ(
        XMLUtils::LoadXMLFileComponent(prefix, "main.xml", "None", "components", holder, shared, false, true).mNode,
        nullptr);
    EXPECT_EQ(XMLUtils::LoadXMLFileComponent(prefix, "missing.xml", "Osc1", "", holder, shared, false, true).mNode,
              nullptr);
}

TEST(FileComponent, IncludeCyclesAreRefusedWithTheirChain)
{
    const fs::path folder = ScratchFolder("cycle");
    Write(folder / "a.xml", Components("<xmlfile_component filename=\"b.xml\"/>"));
    Write(folder / "b.xml", Components("<xmlfile_component filename=\"c.xml\"/>"));
    Write(folder / "c.xml", Components("<xmlfile_component filename=\"a.xml\"/>"));
    Write(folder / "nameless.xml", Components("<xmlfile_component/>"));
    SShared shared = MakeShared(2);
    std::unique_ptr<XmlDocument> holder;
    const std::string prefix = folder.string() + "/";
    // No file holds the title X, so the search follows each include until a.xml comes up again.
    // The repeated file stands at both ends of the reported chain.
    EXPECT_EQ(MessageOf([&] {
                  XMLUtils::LoadXMLFileComponent(prefix, "a.xml", "X", "components", holder, shared, false, true);
              }),
              "xmlfile_component include cycle: a.xml -> b.xml -> c.xml -> a.xml");
    EXPECT_EQ(MessageOf([&] {
                  XMLUtils::LoadXMLFileComponent(prefix, "nameless.xml", "X", "", holder, shared, false, true);
              }),
              "xmlfile_component without filename in nameless.xml");
}

TEST(ContentDigest, ComparesSizeThenDigest)
{
    const fs::path folder = ScratchFolder("digest");
    const std::string content = "RIFF sample data\r\n\x01\x02";
    Write(folder / "same.bin", content);
    // Same 20 bytes in length with only the first changed, so the size alone can't tell it apart;
    // longer.bin differs in size already.
    Write(folder / "changed.bin", std::string(content).replace(0, 1, "X"));
    Write(folder / "longer.bin", content + "!");
    std::istringstream empty;
    EXPECT_EQ(MD5HexOfStream(empty), "d41d8cd98f00b204e9800998ecf8427e");
    std::istringstream abc("abc");
    EXPECT_EQ(MD5HexOfStream(abc), "900150983cd24fb0d6963f7d28e17f72");
    for (const auto& [file, same] : {std::pair{"same.bin", true}, {"changed.bin", false}, {"longer.bin", false}})
    {
        // A new stream each round, because reading moves the position.
        std::istringstream stream(content);
        EXPECT_EQ(FileHasSameContent(folder / file, stream, content.size()), same) << file;
    }
}

} // namespace
