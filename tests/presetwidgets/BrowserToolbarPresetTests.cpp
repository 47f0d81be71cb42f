// The preset toolbar's pure rules: the name shortened to its button, the
// information panel's background picked from the name, and the time stamp
// of export file names.
#include "PresetBrowser/BrowserToolbarPreset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
using Vorlake::JuceVorlakeLib::BrowserToolbarPreset;

// Every byte is 10 pixels wide: the widths below are byte counts.
float TenPerByte(const std::string& inText)
{
    return static_cast<float>(inText.size()) * 10.f;
}

bool IsValidUtf8(const std::string& inText)
{
    for (std::size_t i = 0; i < inText.size();)
    {
        const auto byte = static_cast<unsigned char>(inText[i]);
        const std::size_t length = byte < 0x80         ? 1
                                   : (byte >> 5) == 6  ? 2
                                   : (byte >> 4) == 14 ? 3
                                   : (byte >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > inText.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(inText[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

TEST(PresetToolbarName, FitsOrShortensBeforeTheMarker)
{
    struct Case
    {
        const char* mName;
        const char* mMarker;
        int mWidth;
        const char* mShown;
    } cases[] = {
        {"Brass 1", "*", 200, "Brass 1*"},
        // The marker is not measured: an exact fit keeps the whole name.
        {"Brass 1", "*", 70, "Brass 1*"},
        // Two bytes off at least, then as many as it takes (the ellipsis and
        // the marker measured with the head).
        {"Brass 1", "*", 69, "Br...*"},
        {"Brass 1", "", 60, "Bra..."},
        {"Brass Section", "*", 50, "B...*"},
        // Not even a head fits: only the ellipsis and the marker.
        {"Brass Section", "*", 20, "...*"},
        {"B", "*", 5, "B"},
        {"", "*", 100, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserToolbarPreset::FitPresetName(c.mName, c.mMarker, c.mWidth, TenPerByte), c.mShown)
            << c.mName << " in " << c.mWidth;
}

TEST(PresetToolbarName, ShortensBetweenWholeCharacters)
{
    const std::string name = "Étude à la Brass";
    for (int width = 0; width <= 200; ++width)
    {
        const std::string shown = BrowserToolbarPreset::FitPresetName(name, "*", width, TenPerByte);
        EXPECT_TRUE(IsValidUtf8(shown)) << width << ": " << shown;
    }
    // "à" is two bytes: a cut inside it gives the head before it.
    EXPECT_EQ(BrowserToolbarPreset::FitPresetName(name, "*", 110, TenPerByte), "Étude ...*");
}

TEST(PresetToolbarBackground, SameNameSameBackgroundOfItsType)
{
    const std::unordered_map<std::string, int> counts = {{"Keys", 3}, {"Empty", 0}};
    const std::string first = BrowserToolbarPreset::PickPresetBackground("Keys", "Crystal Bells", counts);
    EXPECT_EQ(first, BrowserToolbarPreset::PickPresetBackground("Keys", "Crystal Bells", counts));
    const std::uint64_t k = BrowserToolbarPreset::HashName("Crystal Bells") % 3 + 1;
    EXPECT_EQ(first, "Keys/" + std::to_string(k) + "/");
    // FNV-1a 64 of the bytes.
    EXPECT_EQ(BrowserToolbarPreset::HashName(""), 14695981039346656037ull);
    EXPECT_EQ(BrowserToolbarPreset::HashName("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(BrowserToolbarPreset::PickPresetBackground("Bass", "Sub", counts), "");
    EXPECT_EQ(BrowserToolbarPreset::PickPresetBackground("Empty", "Sub", counts), "");
    // Every name of a type lands in one of its folders.
    for (int i = 0; i < 50; ++i)
    {
        const std::string picked = BrowserToolbarPreset::PickPresetBackground("Keys", std::to_string(i), counts);
        EXPECT_TRUE(picked == "Keys/1/" || picked == "Keys/2/" || picked == "Keys/3/") << picked;
    }
}

TEST(PresetToolbarTimeStamp, LocalTimeAsDateAndHours)
{
    setenv("TZ", "UTC", 1);
    tzset();
    // 2024-01-31 09:05:59 UTC.
    EXPECT_EQ(BrowserToolbarPreset::GetTimeStamp(1706691959), "20240131_09h05");
    EXPECT_EQ(BrowserToolbarPreset::GetTimeStamp(0), "19700101_00h00");
    EXPECT_EQ(BrowserToolbarPreset::GetTimeStamp(static_cast<std::time_t>(-1)), "00000000_00h00");
    EXPECT_EQ(BrowserToolbarPreset::GetTimeStamp().size(), 14u);
}
} // namespace
