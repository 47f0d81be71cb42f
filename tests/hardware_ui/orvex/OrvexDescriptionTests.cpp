// The authored description of the full-screen keyboard builds, and its
// first screen button opens the Types filter.
#include "OrvexFixture.h"

#include <filesystem>

namespace hwtest
{
namespace
{

// Builds the browser from the controller description in the source tree and walks one path through
// it: preset screen, first button, Types filter and back. The owner supplies the resource path,
// two parameters and two filter names, and the manager does the rest through the entry points a
// device would use. The messages written are read back with TakeDisplays after each step.
class DescriptionOwner final : public OrvexOwner
{
public:
    std::filesystem::path FindControllerResource(const std::string& inRelative) const override
    {
        return std::filesystem::path(KYV_SOURCE_DIR) / "resources" / "controllers" / inRelative;
    }
};

TEST(OrvexDescription, BuildsAndOpensTheTypesFilter)
{
    // Created before the manager so that the check for [SYXML] lines covers the build.
    LogLines log;
    DescriptionOwner owner;
    owner.AddFloat("MasterVol");
    owner.AddFloat("Key Transpose");
    owner.mFilterNames[0] = {"Bass", "Pad"};
    OutputHWManager manager(owner);
    ASSERT_TRUE(manager.BuildSysexBrowser("Orvex", false));
    ASSERT_NE(manager.GetSysexBrowser(), nullptr);
    EXPECT_FALSE(log.Has("[SYXML]"));
    manager.RefreshPreset(false);
    RunMessageLoop(100);
    std::vector<std::string> displays = owner.TakeDisplays();
    // The first byte of a message is its id. The list is captured by reference, so the lambda
    // looks at whatever displays holds when it is called.
    const auto starts = [&](std::uint8_t inId) {
        return std::any_of(displays.begin(), displays.end(),
                           [&](const std::string& inText) { return !inText.empty() && inText[0] == char(inId); });
    };
    EXPECT_TRUE(starts(16) || starts(17) || starts(12)) << "the preset screen";

    manager.OnScreenButton(0, true);
    manager.OnScreenButton(0, false);
    EXPECT_EQ(manager.GetSysexBrowser()->GetState(), OrvexBrowser::kFiltersState);
    displays = owner.TakeDisplays();
    const auto title = std::find_if(displays.begin(), displays.end(),
                                    [](const std::string& inText) { return inText.rfind("\x28\x00TYPES", 0) == 0; });
    ASSERT_NE(title, displays.end());
    // The length is given because the text contains zero bytes. It reads as id 40, field 0 with
    // TYPES, then field 2 with the 14-bit number 2, equal to the number of filter names.
    EXPECT_EQ(*title, std::string("\x28\x00TYPES\x00\x02\x00\x02\x00", 12));
    // The title and two more messages have to be there before title[1] is read.
    ASSERT_GE(displays.end() - title, 3);
    // The literal is split because B is a hexadecimal digit and would otherwise be taken into the
    // escape before it. The seven bytes are id 21, field 0, Bass and the closing zero.
    EXPECT_EQ(title[1].substr(0, 7), std::string("\x15\x00"
                                                 "Bass\x00",
                                                 7));

    // The back button walks back to the presets.
    manager.OnBackButton(true);
    manager.OnBackButton(false);
    EXPECT_EQ(manager.GetSysexBrowser()->GetState(), OrvexBrowser::kPresetsState);
}

} // namespace
} // namespace hwtest
