/*
 * Checks the curves that turn a 0..1 control position into a parameter value and back, the texts
 * they are parsed from, and the formatting of values. Many tests go through Parsed, which fills a
 * mapping from text, sets its range and rebinds it before a value is read. The Kinds table drives
 * both the round-trip test and the buffer test, so a row added there must satisfy both. Failing
 * inputs are compared by message through MessageOf, whose marker text makes a missing exception
 * fail the comparison.
 */
#include "basictools/math/mapping/PotardMappingUtils.h"

#include "basictools/Exception.h"
#include "tests/jucevorlakelib/DeclarativeUI/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Vorlake::MappingTools;

namespace
{

// Only exceptions derived from std::exception are turned into text; others pass through to the
// test framework.
std::string MessageOf(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(no exception)";
}

bool StartsWith(const std::string& inText, const std::string& inPrefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return inText.rfind(inPrefix, 0) == 0;
}

ParamMapping Parsed(const std::string& inText, float inMin = 0.f, float inMax = 1.f)
{
    ParamMapping mapping;
    ParsePotardMapping(mapping.mStorage, inText);
    mapping.mMin = inMin;
    mapping.mMax = inMax;
    // The storage was written directly, so the mapping has to be bound to the new curve before
    // use. The mIsAbsolute flag that later tests read also depends on this call, since parsing
    // receives only the storage.
    mapping.RebindCurrent();
    return mapping;
}

// Every kind by name, with a range where it is scaled, for the round trips.
struct KindCase
{
    const char* text;
    unsigned typeId; // what the same kind is by id
    // Both arguments must agree with those in the text, or the curves built by name and by id
    // differ.
    float a;
    float b;
    float min;
    float max;
};

const std::vector<KindCase>& Kinds()
{
    // VuMeter has no row because it cannot round-trip: it maps 0.7 to 0, and Unmap(0) gives 0.
    static const std::vector<KindCase> kinds = {
        {"linear", 1, 1.f, 0.5f, -10.f, 10.f},
        {"reverse", 13, 1.f, 0.5f, 0.f, 100.f},
        {"X(2.5)", 2, 2.5f, 0.5f, 0.f, 20.f},
        {"InvX(3)", 3, 3.f, 0.5f, 1.f, 2.f},
        {"Exp(5)", 4, 5.f, 0.5f, 0.f, 1000.f},
        {"BipolarExp(4)", 5, 4.f, 0.5f, -50.f, 50.f},
        {"BipolarX(3)", 6, 3.f, 0.5f, -1.f, 1.f},
        {"BipolarVariableCenterInvPow(3,0.25)", 7, 3.f, 0.25f, 0.f, 1.f},
        {"PotA", 8, 0.f, 0.f, 0.f, 1.f},
        {"EnveloppeTime", 9, 0.f, 0.f, 0.f, 10.f},
        {"MixerTime", 10, 0.f, 0.f, 0.f, 5.f},
        {"Harmonic(4)", 12, 4.f, 0.5f, 0.f, 1.f},
        {"PiecewiseLinear(0.2)", 14, 0.2f, 0.5f, 0.f, 1.f},
        {"Inverse(0.1,10)", 15, 0.1f, 10.f, 0.f, 1.f},
        {"StToFreq(20,121)", 16, 20.f, 121.f, 0.f, 1.f},
    };
    return kinds;
}

TEST(PotardMapping, EveryKindRoundTripsByNameAndMatchesItsTypeId)
{
    for (const KindCase& kind : Kinds())
    {
        SCOPED_TRACE(kind.text);
        const ParamMapping byName = Parsed(kind.text, kind.min, kind.max);
        ParamMapping byId(kind.min, kind.max, kind.typeId, kind.a);
        // The constructor takes just one curve argument, so the storage is built again with both
        // and then rebound.
        ParamMapping::CreateMapping(byId.mStorage, kind.typeId, kind.a, kind.b);
        byId.RebindCurrent();
        // Adding 0.05 twenty times may land slightly beside 1. The wider limit keeps that last
        // step, and the min below brings it back into range.
        for (float p = 0.f; p <= 1.0001f; p += 0.05f)
        {
            const float position = std::min(p, 1.f);
            const float value = byName.ToValue(position);
            EXPECT_FLOAT_EQ(value, byId.ToValue(position));
            EXPECT_NEAR(byName.ToNormalized(value), position, 2e-4f) << "value " << value;
        }
        // PotA passes 0 by id and nothing by name, yet both must report the same first parameter.
        EXPECT_EQ(byName.GetMapping().GetFirstParam(), byId.GetMapping().GetFirstParam());
    }
}

TEST(PotardMapping, CurvesGiveTheirWorkedValues)
{
    struct Case
    {
        const char* text;
        float position;
        float mapped;
    };
    // Some rows by hand: InvX(2) at 0.5 is 1 - 0.5² = 0.75. BipolarX(2) at 0.75 is half of 0.5²
    // above the centre, 0.625. Harmonic(4) at 0.25 is 1 / 2.5 = 0.4, and at 0.75 it is 1 + 0.5 * 3
    // = 2.5. Inverse(0.1,10) at 0.5 is (1/5.05 - 0.1) / 9.9, about 0.0099. StToFreq(20,121) spans
    // 120 semitones, so 0.5 is 60 of them, five octaves above 20: 640.
    const Case cases[] = {
        {"X", 0.3f, 0.3f}, // no arguments: power 1
        {"X(2)", 0.5f, 0.25f},
        {"InvX(2)", 0.5f, 0.75f},
        {"reverse", 0.2f, 0.8f},
        {"Exp(2)", 1.f, 1.f},
        {"Exp(2)", 0.f, 0.f},
        {"PotA", 0.5f, 0.0984f},
        {"PotA", 0.25f, 0.0244f},
        {"BipolarExp(3)", 0.5f, 0.5f},
        {"BipolarX(2)", 0.75f, 0.625f},
        {"BipolarX(2)", 0.25f, 0.375f},
        {"BipolarVariableCenterInvPow(2)", 0.5f, 0.5f}, // centre 0.5 by default
        {"BipolarVariableCenterInvPow(2,0.25)", 0.25f, 0.25f},
        {"EnveloppeTime", 0.5f, 0.037835404f},
        {"MixerTime", 0.5f, 0.0288217f},
        {"VuMeter", 1.f, 1.f},
        {"VuMeter", 0.f, 0.f},
        {"VuMeter", 0.7f, 0.f},
        {"Harmonic(4)", 0.f, 0.25f},
        {"Harmonic(4)", 0.25f, 0.4f},
        {"Harmonic(4)", 0.5f, 1.f},
        {"Harmonic(4)", 0.75f, 2.5f},
        {"Harmonic(4)", 1.f, 4.f},
        {"PiecewiseLinear(0.2)", 0.375f, 0.1f},
        {"PiecewiseLinear(0.2)", 0.75f, 0.2f},
        {"PiecewiseLinear(0.2)", 1.f, 1.f},
        {"Inverse(0.1,10)", 0.f, 1.f},
        {"Inverse(0.1,10)", 0.5f, 0.0099f},
        {"Inverse(0.1,10)", 1.f, 0.f},
        {"StToFreq(20,121)", 0.f, 20.f},
        {"StToFreq(20,121)", 0.5f, 640.f},
        {"StToFreq(20,121)", 1.f, 20480.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.position));
        PotardMappingStorage storage;
        ParsePotardMapping(storage, c.text);
        ParamMapping mapping;
        mapping.mStorage = storage;
        mapping.RebindCurrent();
        // The curve is read directly, so mMin and mMax play no part. The tolerance grows with the
        // result: 20480 may be off by about 2, small values by 0.0001.
        EXPECT_NEAR(mapping.GetMapping().Map(c.position), c.mapped, std::max(1e-4f, c.mapped * 1e-4f));
    }
}

TEST(PotardMapping, UnmapWorkedValues)
{
    EXPECT_NEAR(EnveloppeTimeMapping().Unmap(0.037835404f), 0.5f, 1e-6f);
    EXPECT_NEAR(MixerTimeMapping().Unmap(0.0288217f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(VuMeterMapping().Unmap(0.f), 0.f);
    // For VuMeter, Unmap does not mirror Map: 0.5 comes back as 0.7 although Map(0.7) is 0, so
    // each direction needs its own expected numbers.
    EXPECT_NEAR(VuMeterMapping().Unmap(1.f), 0.95f, 1e-6f);
    EXPECT_NEAR(VuMeterMapping().Unmap(0.5f), 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(HarmonicMapping(4.f).Unmap(1.f), 0.5f);
    // Out-of-table values of the fixed tables stay in 0..1.
    EXPECT_EQ(EnveloppeTimeMapping().Unmap(std::nanf("")), 0.f);
    EXPECT_EQ(MixerTimeMapping().Unmap(std::nanf("")), 0.f);
    // This is the largest float below 1, where scaling to a table index can round up to the last
    // entry.
    EXPECT_NEAR(EnveloppeTimeMapping().Map(0.99999994f), 1.f, 1e-5f);
    EXPECT_NEAR(MixerTimeMapping().Map(0.99999994f), 1.f, 1e-5f);
}

TEST(PotardMapping, ParsingReadsArgumentsAsTheTextGivesThem)
{
    EXPECT_EQ(Parsed("X(2.5").GetMapping().GetFirstParam(), 2.f); // "2." read, bracket missing
    // PotA keeps its fixed parameter whatever the brackets hold, even letters, which make
    // "linear(abc)" throw.
    EXPECT_EQ(Parsed("PotA(3)").GetMapping().GetFirstParam(), 4.429489f);
    EXPECT_EQ(Parsed("PotA(abc)").GetMapping().GetFirstParam(), 4.429489f);
    EXPECT_EQ(Parsed("X( 3)").GetMapping().GetFirstParam(), 3.f);
    EXPECT_EQ(Parsed("BipolarVariableCenterInvPow(3,0.25)").GetMapping().GetSecondParam(), 0.25f);
    EXPECT_EQ(Parsed("BipolarVariableCenterInvPow(2)").GetMapping().GetSecondParam(), 0.5f);
    EXPECT_EQ(Parsed("StToFreq(20,121)").GetMapping().GetSecondParam(), 121.f);
    // Absolute kinds give results beyond 0..1, such as 4 for Harmonic(4) at position 1, while
    // Exp(2) runs from 0 to 1.
    EXPECT_TRUE(Parsed("Harmonic(2)").mIsAbsolute);
    EXPECT_TRUE(Parsed("StToFreq(20,121)").mIsAbsolute);
    EXPECT_FALSE(Parsed("Exp(2)").mIsAbsolute);
}

// Under a host's decimal-comma LC_NUMERIC the curve arguments and the
// fine-tune remainder read the same.
TEST(PotardMapping, NumbersReadTheSameUnderACommaLocale)
{
    DecimalCommaNumeric locale;
    if (!locale.Active())
        GTEST_SKIP() << "no decimal-comma locale could be made";
    // A parser that followed the locale would stop at the point and read 2.
    EXPECT_EQ(Parsed("X(2.5)").GetMapping().GetFirstParam(), 2.5f);
    EXPECT_EQ(Parsed("BipolarVariableCenterInvPow(3,0.25)").GetMapping().GetSecondParam(), 0.25f);
    ParamMapping fine;
    fine.mPrecision = 1;
    fine.mFinetunePrecision = 3;
    // One decimal shows 2.5, which leaves 0.012 for the fine tune.
    EXPECT_NEAR(fine.GetFinetuneRemainder(2.512f), 0.012f, 1e-6f);
}

TEST(PotardMapping, BadTextsAndTypeIdsThrowAndLeaveTheStorage)
{
    const std::string notWellFormed = "Not well formed mapping tag ";
    struct Case
    {
        const char* text;
        std::string prefix;
    };
    // Names are case-sensitive and a space before the bracket is part of the name. Empty brackets
    // fail although a bare "X" is valid. Bare "Inverse" fails because its defaults do not put the
    // maximum above the minimum, and a bound of exactly 0 counts as crossing zero.
    const Case cases[] = {
        {"X()", notWellFormed + "X() - Expected: Type(Order,Center), where order is a float and type can be "
                                "X,InvX,Exp,BipolarExp,BipolarX"},
        {"linear(abc)", notWellFormed + "linear(abc)"},
        {"X(2,)", notWellFormed + "X(2,)"},
        {"potA", "Potard Mapping not found potA"},
        {"X (2)", "Potard Mapping not found X (2)"},
        {"Bogus", "Potard Mapping not found Bogus"},
        {"Inverse", "Max value must be bigger than min value"},
        {"Inverse(-1,1)", "Inverse Mapping range should not cross 0 value"},
        {"Inverse(0,1)", "Inverse Mapping range should not cross 0 value"},
        {"Inverse(5,2)", "Max value must be bigger than min value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The storage starts with a parameter that none of the bad texts contains, so a partial
        // write before the throw would show.
        PotardMappingStorage storage = PolynomialPotardMapping(7.f);
        const std::string message = MessageOf([&] { ParsePotardMapping(storage, c.text); });
        EXPECT_TRUE(StartsWith(message, c.prefix)) << message;
        // This has to be fatal, because std::get below throws when the variant holds another kind.
        ASSERT_TRUE(std::holds_alternative<PolynomialPotardMapping>(storage));
        EXPECT_EQ(std::get<PolynomialPotardMapping>(storage).GetFirstParam(), 7.f);
    }
    PotardMappingStorage storage;
    // 17 lies just above 16, the highest id in Kinds.
    EXPECT_TRUE(StartsWith(MessageOf([&] { ParamMapping::CreateMapping(storage, 17, 1.f, 1.f); }),
                           "Potard Mapping not found."));
    EXPECT_THROW(ParamMapping(0.f, 1.f, 99, 1.f), Vorlake::CException);
    // A negative range is accepted.
    EXPECT_NO_THROW(Parsed("Inverse(-10,-0.1)"));
}

TEST(ParamMapping, ClampsReversesAndScales)
{
    ParamMapping linear(5.f, 9.f, 0, 1.f); // type 0 forces 0..1
    EXPECT_EQ(linear.mMin, 0.f);
    EXPECT_EQ(linear.mMax, 1.f);

    ParamMapping m(-10.f, 10.f, kMappingX, 2.f);
    EXPECT_EQ(m.ToValue(1.5f), m.ToValue(1.f));
    // NaN is read as position 0 instead of spreading into the value.
    EXPECT_EQ(m.ToValue(std::nanf("")), m.ToValue(0.f));
    EXPECT_EQ(m.ToNormalized(50.f), 1.f);
    EXPECT_EQ(m.ToNormalized(-50.f), 0.f);

    // Reversed position 0 reads the curve at 1, which gives mMax only where the curve ends at 1.
    // Types 13 and 15 end at 0, and types 12 and 16 are absolute, so they are left out.
    for (unsigned type : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 14u})
    {
        ParamMapping reversed(2.f, 8.f, type, 2.f);
        reversed.mIsReversed = true;
        EXPECT_FLOAT_EQ(reversed.ToValue(0.f), 8.f) << type;
    }

    ParamMapping flat(3.f, 3.f, kMappingX, 2.f); // min = max
    flat.mIsReversed = true;
    // A range of zero width has nothing to divide by, so the fraction is taken as 0 whatever the
    // value.
    EXPECT_EQ(flat.ToNormalized(7.f), 1.f); // 1 - Unmap(0)

    // With mMin above mMax the fraction still runs from mMin: 6 gives (6 - 10) / (2 - 10) = 0.5,
    // and 20 lies before the start, so it clamps to 0.
    ParamMapping downward(10.f, 2.f, kMappingLinear, 1.f);
    EXPECT_EQ(downward.ToNormalized(10.f), 0.f);
    EXPECT_EQ(downward.ToNormalized(20.f), 0.f);
    EXPECT_EQ(downward.ToNormalized(0.f), 1.f);
    EXPECT_FLOAT_EQ(downward.ToNormalized(6.f), 0.5f);
}

TEST(ParamMapping, CopiesAndMovesNeverPointIntoTheSource)
{
    auto source = std::make_unique<ParamMapping>(0.f, 100.f, kMappingX, 2.f);
    source->mPrecision = 2;
    ParamMapping copy(*source);
    ParamMapping assigned;
    assigned = *source;
    ParamMapping moved(std::move(*source));
    EXPECT_FLOAT_EQ(source->ToValue(0.5f), 50.f); // moved-from: linear over the old range
    EXPECT_EQ(source->mPrecision, 2);
    // The source is freed before the copies are read, so a pointer left into it would dangle. Each
    // copy should give 0.5² * 100 = 25.
    source.reset();
    for (const ParamMapping* m : {&copy, &assigned, &moved})
    {
        EXPECT_FLOAT_EQ(m->ToValue(0.5f), 25.f);
        EXPECT_EQ(m->mPrecision, 2);
    }
    ParamMapping target;
    target = std::move(moved);
    EXPECT_FLOAT_EQ(target.ToValue(0.5f), 25.f);
    EXPECT_FLOAT_EQ(moved.ToValue(0.5f), 50.f);
}

TEST(TablePotardMapping, InterpolatesAndChecksItsTable)
{
    TablePotardMapping table({0.f, 1.f, 4.f, 9.f});
    // Four entries make three segments: 0.5 * 3 = 1.5, halfway between 1 and 4. Backwards, 4 is
    // entry 2 of 3.
    EXPECT_FLOAT_EQ(table.Map(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(table.Unmap(4.f), 2.f / 3.f);
    EXPECT_EQ(table.GetMinValue(), 0.f);
    EXPECT_EQ(table.GetMaxValue(), 9.f);
    // Positions outside 0..1 and NaN stay on the table.
    EXPECT_EQ(table.Map(1.5f), 9.f);
    EXPECT_EQ(table.Map(-3.f), 0.f);
    EXPECT_EQ(table.Map(std::nanf("")), 0.f);
    EXPECT_EQ(table.Map(1.f), 9.f);

    ParamMapping mapping;
    // The table is held by address, not copied, so it must outlive this mapping and its copies,
    // which share it.
    mapping.SetCustomMapping(&table);
    EXPECT_TRUE(mapping.mIsAbsolute);
    EXPECT_EQ(mapping.ToNormalized(-1.f), 0.f);
    EXPECT_EQ(mapping.ToNormalized(10.f), 1.f);
    ParamMapping shared(mapping);
    EXPECT_EQ(&shared.GetMapping(), &table);

    // A single entry has no segment to interpolate in, so it is returned as it is.
    TablePotardMapping single({3.f});
    EXPECT_EQ(single.Map(0.7f), 3.f);

    EXPECT_EQ(MessageOf([] { TablePotardMapping t({}); }), "TablePotardMapping: empty table.");
    // Equal neighbours are refused as well as falling ones, since a flat segment has no single
    // position to return to.
    EXPECT_EQ(MessageOf([] {
                  TablePotardMapping t({1.f, 1.f});
              }),
              "TablePotardMapping: table is not striclty increasing.");
    EXPECT_THROW(TablePotardMapping({2.f, 1.f}), std::invalid_argument);
}

TEST(PotardMapping, MapBufferAppliesTheCurveInWholeGroupsOfFour)
{
    TablePotardMapping table({0.f, 1.f, 4.f, 9.f});
    for (const KindCase& kind : Kinds())
    {
        SCOPED_TRACE(kind.text);
        const ParamMapping mapping = Parsed(kind.text);
        // The loop gives 41 values and two more follow, 43 in all. Ten groups of four cover
        // indices 0 to 39, leaving 40 to 42 as the remainder.
        std::vector<float> values;
        for (int i = 0; i <= 40; ++i)
            values.push_back(static_cast<float>(i) / 40.f);
        values.push_back(0.5f); // 42 values: the last two are not a whole group
        values.push_back(0.25f);
        std::vector<float> buffer = values;
        mapping.GetMapping().MapBuffer(buffer.data(), static_cast<unsigned>(buffer.size()));
        const bool identity = std::string(kind.text) == "linear";
        // These kinds convert the remainder too; the others leave it as it was.
        static const std::set<std::string> elementWise = {
            "BipolarX(3)", "EnveloppeTime", "MixerTime", "PiecewiseLinear(0.2)", "Inverse(0.1,10)", "StToFreq(20,121)"};
        const bool inGroups = elementWise.count(kind.text) == 0;
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            if ((i >= 40 && inGroups) || identity)
            {
                EXPECT_EQ(buffer[i], values[i]) << i;
                continue;
            }
            const float expected = mapping.GetMapping().Map(values[i]);
            // Group results may differ from Map in the last digits, so the tolerance is relative,
            // with a floor for values near 0.
            EXPECT_NEAR(buffer[i], expected, std::max(2e-6f, std::fabs(expected) * 2e-6f)) << "position " << values[i];
        }
    }
    // The first four are mapped, with 2 held at the table's end. The fifth stays 0.5, where a
    // mapped value would be 2.5.
    std::vector<float> buffer = {0.f, 0.5f, 1.f, 2.f, 0.5f};
    table.MapBuffer(buffer.data(), 5);
    EXPECT_EQ(buffer, (std::vector<float>{0.f, 2.5f, 9.f, 9.f, 0.5f}));
}

TEST(ValueText, FormatParamValueChoosesDecimalsByMagnitude)
{
    struct Case
    {
        float value;
        int precision;
        const char* text;
    };
    // Precision -1 picks the decimals from the size, from three at 0.5 to none at 500. A value
    // that rounds to zero loses its minus sign, and a tie rounds away from zero: -2.5 becomes -3.
    const Case cases[] = {
        {0.0004f, -1, "0.00"}, {0.5f, -1, "0.500"}, {5.f, -1, "5.00"},
        {50.f, -1, "50.0"},    {500.f, -1, "500"},  {-0.00001f, 3, "0.000"},
        {2.36f, 1, "2.4"},     {-2.5f, 0, "-3"},    {1.f, 40, "1.0000000000000000000000000000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatParamValue(c.value, c.precision), c.text) << c.value << " / " << c.precision;
    // Written out, this would take 31 digits, a point and 60 decimals, so the length has to be
    // capped.
    EXPECT_LE(FormatParamValue(1e30f, 60).size(), 63u);
}

TEST(ValueText, CombinedModeCutsTrailingFineTuneZeros)
{
    ParamMapping m;
    m.mPrecision = 1;
    m.mFinetunePrecision = 3;
    // Mode 2 formats with the fine precision, then cuts zeros back to mPrecision decimals: 2.500
    // becomes 2.5, and 3.000 becomes 3.0. Modes 0 and 1 use the coarse and the fine precision
    // without cutting.
    EXPECT_EQ(m.ValueToText(2.5f, 2), "2.5");
    EXPECT_EQ(m.ValueToText(2.512f, 2), "2.512");
    EXPECT_EQ(m.ValueToText(3.f, 2), "3.0");
    EXPECT_EQ(m.ValueToText(2.512f, 0), "2.5");
    EXPECT_EQ(m.ValueToText(2.512f, 1), "2.512");
    m.mPrecision = 0;
    m.mFinetunePrecision = 2;
    EXPECT_EQ(m.ValueToText(3.f, 2), "3");
    m.mPrecision = 3;
    m.mFinetunePrecision = 1;
    // The coarse precision is a minimum, so a smaller fine precision does not shorten the text.
    EXPECT_EQ(m.ValueToText(3.f, 2), "3.000");

    ParamMapping fine;
    fine.mPrecision = 1;
    fine.mFinetunePrecision = 3;
    EXPECT_NEAR(fine.GetFinetuneRemainder(2.512f), 0.012f, 1e-6f);
}

TEST(CurveInterpolate, BendsWithinTheSegment)
{
    EXPECT_FLOAT_EQ(CurveInterpolate(0.f, 0.f, 1.f, 10.f, 0.25f, 0.f), 2.5f);
    // A segment without width gives the midpoint of its two values, (1 + 3) / 2, whatever x and
    // the curve are.
    EXPECT_FLOAT_EQ(CurveInterpolate(2.f, 1.f, 2.f, 3.f, 7.f, 5.f), 2.f); // x1 = x2
    EXPECT_GT(CurveInterpolate(0.f, 0.f, 1.f, 1.f, 0.2f, -5.f), 0.6f);    // early
    EXPECT_LT(CurveInterpolate(0.f, 0.f, 1.f, 1.f, 0.8f, 5.f), 0.4f);     // late
    for (float x : {-1.f, 0.f, 0.3f, 1.f, 2.f})
    {
        // At such extreme bends the result is constant, even at the ends: at x = 1 it is still 2,
        // whereas a curve of -5 reaches the end value there.
        EXPECT_EQ(CurveInterpolate(0.f, 2.f, 1.f, 6.f, x, 1000.f), 2.f);
        EXPECT_EQ(CurveInterpolate(0.f, 2.f, 1.f, 6.f, x, -1000.f), 6.f);
        for (float curve : {-5.f, 0.f, 5.f})
        {
            const float y = CurveInterpolate(0.f, 2.f, 1.f, 6.f, x, curve);
            EXPECT_GE(y, 2.f);
            EXPECT_LE(y, 6.f);
        }
    }
    EXPECT_FLOAT_EQ(CurveInterpolate(0.f, 0.f, 1.f, 1.f, 1.f, -5.f), 1.f);
    EXPECT_FLOAT_EQ(CurveInterpolate(0.f, 0.f, 1.f, 1.f, 0.f, 5.f), 0.f);
}

} // namespace
