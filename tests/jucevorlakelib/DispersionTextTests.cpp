#include "tests/jucevorlakelib/DeclarativeUI/DecimalCommaLocale.h"
#include "widgets/display/DispersionText.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

// A file a user picks is read the same whatever the host's numeric locale:
// under a decimal-comma locale the C reader took "0.25" as 0 and refused
// nothing. Pieces that are no finite number, or a number with more after it,
// are refused with the piece named.
TEST(DispersionText, ParseLineReadsPointDecimalsUnderAnyLocale)
{
    DecimalCommaNumeric comma;
    if (!comma.Active())
        std::cout << "no decimal-comma locale could be made: read under \"C\" only\n";
    std::string error;
    const auto line = DispersionText::ParseLine("Op 1 : 0.250000, -1.5e-1, 0x1p-2", error);
    ASSERT_TRUE(line.has_value()) << error;
    EXPECT_EQ(line->mName, "Op 1");
    EXPECT_EQ(line->mValues, (std::vector<float>{0.25f, -0.15f, 0.25f}));
    for (const char* piece : {"0,5", "0.5x", "inf", "nan", "1e50", ""})
    {
        error.clear();
        EXPECT_FALSE(DispersionText::ParseLine(std::string("Op : 0.5, ") + piece, error).has_value()) << piece;
        EXPECT_EQ(error, "'" + std::string(piece) + "' is not a number");
    }
}
