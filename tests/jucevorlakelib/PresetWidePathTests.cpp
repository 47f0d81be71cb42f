// Preset paths outside ASCII reach the loader whole in the C locale: the
// conversions to and from the loader's wide text go through UTF-8.
#include "Preset/IPresetManager.h"
#include "Preset/PresetLoader.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetManagerHelpers.h"
#include "preset_file_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <locale>

namespace
{
using namespace Vorlake::JuceVorlakeLib;

// Keeps the requests it is given.
class RecordingLoader : public PresetLoader
{
public:
    using PresetLoader::PresetLoader;
    bool Post(const PresetLoadRequest& inRequest) override
    {
        mRequests.push_back(inRequest);
        return true;
    }
    int LoadStep1(PresetData&, const PresetLoadRequest&, IPresetParamWrapper&) override { return 0; }
    void Stop() override {}
    bool IsBusy() const override { return false; }
    std::vector<PresetLoadRequest> mRequests;
};

class RecordingManager : public IPresetManager
{
public:
    RecordingManager() : IPresetManager(std::make_unique<RecordingLoader>(this)) {}
    RecordingLoader& Loader() { return static_cast<RecordingLoader&>(*GetAsyncPresetLoader()); }
};

// The program's locale is the plain C one for the test, as in a host that sets none.
class CLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
    void TearDown() override { std::locale::global(mPrevious); }

private:
    std::locale mPrevious;
};

TEST_F(CLocale, PathsOutsideAsciiGoToTheLoaderAndBackWhole)
{
    for (const std::string name : {"Brass 1", "Cuivres \xC3\xA9t\xC3\xA9/P\xC3\xA2te", "\xE9\x9F\xB3\xE8\x89\xB2/Pad",
                                   "Emoji \xF0\x9F\x8E\xB9/Keys"})
    {
        const std::filesystem::path path = PresetPathFromUtf8("/presets/" + name);
        std::wstring wide;
        ASSERT_NO_THROW(wide = PresetPathToWide(path)) << name;
        EXPECT_EQ(PresetPathToUtf8(PresetPathFromWide(wide)), "/presets/" + name);
    }
    // A wide character is one code point, not one byte.
    EXPECT_EQ(PresetPathToWide(PresetPathFromUtf8("\xC3\xA9")), std::wstring(1, L'\u00E9'));
}

TEST_F(CLocale, APresetFileWithAnAccentedPathIsRequestedForLoading)
{
    presettest::TempFolder folder;
    const std::filesystem::path file = folder.Path() / PresetPathFromUtf8("Cuivres \xC3\xA9t\xC3\xA9");
    std::ofstream(file) << "preset";
    RecordingManager manager;
    ASSERT_TRUE(LoadPresetFile(manager, file, 25));
    ASSERT_EQ(manager.Loader().mRequests.size(), 1u);
    EXPECT_EQ(PresetPathFromWide(manager.Loader().mRequests[0].mPath), file);
}
} // namespace
