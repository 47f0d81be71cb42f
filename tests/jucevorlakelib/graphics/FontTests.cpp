// Fonts by name: installed typefaces, files of the resources' fonts/ folder,
// and the name a font reads back under.
#include "../DeclarativeUI/GuiXmlTestSupport.h"

#include "graphics/AFont.h"

#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Vorlake::JuceVorlakeLib;
using guitest::MessageOf;

namespace
{
TEST(AFont, InstalledTypefacesFilesAndUnknownNames)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    AFont* fonts = AFont::GetInstance();

    const std::string sans = juce::Font::getDefaultSansSerifFontName().toStdString();
    EXPECT_EQ(fonts->GetFontName(fonts->GetFont(sans)), sans);

    EXPECT_EQ(MessageOf([&] { fonts->GetFont("NoSuchFace.ttf"); }),
              "Font NoSuchFace.ttf not existing on folder fonts/");

    // A font file under a resource folder reads back under its file name, not
    // under the family name inside the file.
    const std::filesystem::path source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_afont_test";
    std::filesystem::create_directories(folder / "fonts");
    std::filesystem::copy_file(source, folder / "fonts" / "Plain.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(folder.string() + "/");
    // With the case check on, a path written as on disk loads; the check
    // walks font paths as it walks image paths.
    fonts->SetEnabled(true);
    const juce::Font fromFile = fonts->GetFont("Plain.ttf");
    EXPECT_NE(MessageOf([&] {
                  fonts->CheckPathCase((folder / "Fonts" / "Plain.ttf").string());
              }).find("doesn't have the right case: expected fonts"),
              std::string::npos);
    fonts->SetEnabled(false);
    EXPECT_EQ(fonts->GetFontName(fromFile), "Plain.ttf");
    // The second request is served from memory: the file may be gone.
    std::filesystem::remove(folder / "fonts" / "Plain.ttf");
    EXPECT_EQ(fonts->GetFontName(fonts->GetFont("Plain.ttf")), "Plain.ttf");
    // A case variant of an installed family is no installed family.
    EXPECT_FALSE(MessageOf([&] { fonts->GetFont("dejavu sans"); }).empty());
    AFont::DestroyInstance();
    std::filesystem::remove_all(folder);
}

// Both font errors name the failing operation in their location, so a GUI
// author sees which request failed: a name found nowhere, and a "file" that
// exists but cannot be read as one (here a folder named like a font).
TEST(AFont, LoadErrorsNameTheOperation)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    AFont* fonts = AFont::GetInstance();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_afont_errors";
    std::filesystem::create_directories(folder / "fonts" / "Folder.ttf");
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(folder.string() + "/");
    const auto whatOf = [&](const std::string& inName) {
        try
        {
            fonts->GetFont(inName);
        }
        catch (const std::exception& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    const struct
    {
        std::string mName;
        std::string mMessage;
    } cases[] = {
        {"Nowhere.ttf", "Font Nowhere.ttf not existing on folder fonts/"},
        {"Folder.ttf", "Failed to open file "},
    };
    for (const auto& c : cases)
    {
        const std::string text = whatOf(c.mName);
        EXPECT_EQ(text.rfind(c.mMessage, 0), 0u) << text;
        EXPECT_NE(text.find("(AFont::LoadFont:"), std::string::npos) << text;
        EXPECT_EQ(text.find(".cpp"), std::string::npos) << text;
    }
    // Nothing failed is kept: the same request fails again rather than
    // handing out a default font.
    EXPECT_FALSE(whatOf("Nowhere.ttf").empty());
    AFont::DestroyInstance();
    std::filesystem::remove_all(folder);
}
} // namespace
