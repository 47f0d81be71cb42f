// The keyboards panel of the gallery fixture (at 10, 800): every keyboard
// widget built from the shared GUI file against its description and probed
// at known points of the painted gallery.
#include "KeyboardTestSupport.h"
#include "tests/support/GalleryBuilder.h"

#include "widgets/buttons/IButton.h"
#include "widgets/keyboards/EightPositionsKeyboard.h"
#include "widgets/keyboards/KeyboardSelector.h"
#include "widgets/keyboards/RangeSelector.h"
#include "widgets/keyboards/SoftKeyboard.h"

namespace
{
using namespace keyboardtest;

TEST(KeyboardGalleryTest, KeyboardsPanelShowsPressedKeysZonesAndMarkers)
{
    RegisterControlWidgets();
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_GALLERY_DIR) + "/");
    ParameterModel model = ParameterModel::FromDescription(std::string(KYV_GALLERY_DIR) + "/desc.xml");
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(kyvtest::kGalleryWidth, kyvtest::kGalleryHeight);
    root.setVisible(true);
    kyvtest::GalleryBuilder builder(&root, model);
    ASSERT_TRUE(builder.BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << builder.GetLastError();
    auto& soft = dynamic_cast<SoftKeyboard&>(*builder.FindComponent("KeysSoft"));
    EXPECT_TRUE(soft.GetKey(4)->GetToggleState()) << "Keys K4 defaults to 0.8";
    EXPECT_FALSE(soft.GetKey(5)->GetToggleState());
    auto& photo = dynamic_cast<EightPositionsKeyboard&>(*builder.FindComponent("KeysPhoto"));
    EXPECT_EQ(photo.GetKeys().at(62).mUpperKey->GetPosition(), 7) << "D down with C and C# down";
    auto& zone = dynamic_cast<KeyboardSelector&>(*builder.FindComponent("KeysZone"));
    EXPECT_EQ(zone.GetActiveFirst(), 48);
    EXPECT_EQ(zone.GetActiveLast(), 84);
    EXPECT_EQ(zone.GetRoot(), 60);

    const juce::Image gallery = sctest::Paint(root, "gallery_keyboards");
    const juce::Image image = gallery.getClippedImage({10, 800, 580, 400});
    // Soft keyboard at (10, 10): the white template 22 wide, 15 white keys on
    // 360 pixels; E3 (key 4) and F#3 (key 6) pressed show the active looks
    // of their templates.
    EXPECT_EQ(image.getPixelAt(10 + 5, 10 + 80).getARGB(), 0xFFF0F0F0u) << "white key";
    EXPECT_EQ(image.getPixelAt(10 + soft.GetKey(4)->getX() + 5, 10 + 80).getARGB(), 0xFFA0C0F0u) << "pressed white key";
    const IButton& fSharp = *soft.GetKey(6);
    EXPECT_EQ(image.getPixelAt(10 + fSharp.getX() + 5, 10 + 20).getARGB(), 0xFF4060C0u) << "pressed black key";
    const IButton& cSharp = *soft.GetKey(1);
    EXPECT_EQ(image.getPixelAt(10 + cSharp.getX() + 5, 10 + 20).getARGB(), 0xFF202020u) << "released black key";
    // The photo keyboard at (390, 10): C, C# and D down (their images blue).
    EXPECT_EQ(image.getPixelAt(390 + 12, 10 + 80).getARGB(), 0xFF7090E0u) << "C pressed";
    EXPECT_EQ(image.getPixelAt(390 + 60, 10 + 80).getARGB(), 0xFFE8E8E8u) << "E released";
    // The zone selector at (10, 120): inside the zone white active, outside inactive.
    const int c4 = zone.GetKeyRectangle(60).getCentreX();
    const int c2 = zone.GetKeyRectangle(36).getCentreX();
    EXPECT_EQ(image.getPixelAt(10 + c4 + 3, 120 + 85).getARGB(), 0xFFF0F0F0u) << "C4 in the zone";
    EXPECT_EQ(image.getPixelAt(10 + c2 + 3, 120 + 85).getARGB(), 0xFF707880u) << "C2 outside";
    // The range selector at (10, 230): keys left of the start marker dimmed.
    auto& range = dynamic_cast<RangeSelector&>(*builder.FindComponent("KeysRange"));
    const juce::Colour dimmed = image.getPixelAt(10 + range.GetMarkerX(0) - 20, 230 + 85);
    EXPECT_LT(dimmed.getRed(), 0xC0) << "dimmed white key";
    EXPECT_EQ(image.getPixelAt(10 + range.GetMarkerX(0) + 3, 230 + 85).getARGB(), 0xFFF0F0F0u) << "inside the zone";
    EXPECT_EQ(image.getPixelAt(10 + range.GetMarkerX(0), 230 + 60).getARGB(), 0xFFE0A020u) << "start marker line";
    sctest::Paint(*builder.FindComponent("Keyboards"), "gallery_keyboards_panel");
}

} // namespace
