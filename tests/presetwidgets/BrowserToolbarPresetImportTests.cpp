// Which way the preset toolbar imports a file, by its extension.
#include "PresetBrowser/BrowserToolbarPreset.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Vorlake::JuceVorlakeLib::BrowserToolbarPreset;
using Route = BrowserToolbarPreset::ImportRoute;

TEST(ToolbarImportRoute, TheExtensionDecidesWhateverItsCase)
{
    const struct
    {
        const char* path;
        Route route;
    } cases[] = {
        {"/in/Voices/bank.syx", Route::Voices},
        {"/in/Voices/bank.SYX", Route::Voices},
        {"/in/Voices/bank.Syx", Route::Voices},
        {"/in/Voices/bank.sy", Route::Archive},
        {"/in/Voices/bank.syxx", Route::Archive},
        {"/in/bank.syx/preset", Route::Archive},
        {"/in/set.aplst", Route::Playlist},
        {"/in/set.APLST", Route::Playlist},
        {"/in/old.bak", Route::Backup},
        {"/in/old.Bak", Route::Backup},
        {"/in/KYV V_Bank_Mine_20240131_09h05", Route::Archive},
        {"/in/preset.kyvp", Route::Archive},
    };
    for (const auto& item : cases)
        EXPECT_EQ(BrowserToolbarPreset::RouteOfImport(item.path, ".aplst", "bak"), item.route) << item.path;
}

TEST(ToolbarImportRoute, MissingExtensionsOfTheControllerMatchNothing)
{
    // No playlist controller and no backup extension: a file without
    // extension is an archive, never a playlist; a name ending in a dot has
    // the empty backup extension.
    EXPECT_EQ(BrowserToolbarPreset::RouteOfImport("/in/archive", "", ""), Route::Archive);
    EXPECT_EQ(BrowserToolbarPreset::RouteOfImport("/in/archive.", "", ""), Route::Backup);
    EXPECT_EQ(BrowserToolbarPreset::RouteOfImport("/in/set.aplst", "", ""), Route::Archive);
    EXPECT_EQ(BrowserToolbarPreset::RouteOfImport("/in/bank.syx", "", ""), Route::Voices);
}
} // namespace
