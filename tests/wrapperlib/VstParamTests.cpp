#include "Params/VstParam.h"

#include "ParamsTestSupport.h"
#include "platform/vst3/stringconvert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vorlake::WrapperLib;
namespace Vst = Steinberg::Vst;

namespace
{

std::string Utf8(const Vst::String128 inText)
{
    return VST3::StringConvert::convert(inText, 128);
}

std::u16string Wide(const std::string& inText)
{
    return VST3::StringConvert::convert(inText);
}

// Parameters are reference counted: the test keeps one reference.
struct ParamHolder
{
    explicit ParamHolder(VstParam* inParam) : param(inParam) {}
    ~ParamHolder() { param->release(); }
    VstParam* operator->() const { return param; }
    VstParam* param;
};

ItemList Items(std::vector<std::string> inNames)
{
    ItemList items;
    items.mNames = std::move(inNames);
    for (std::size_t i = 0; i < items.mNames.size(); ++i)
        items.mValues.push_back(static_cast<std::int32_t>(i));
    return items;
}

ParamHolder MakeList(const ItemList* inItems, ParameterNotifier* inNotifier = nullptr)
{
    return ParamHolder(new VstParam(7, true, "Mode", "", 0.f, kVstCanAutomate, inItems, 0, ParamMapping(), inNotifier));
}

TEST(VstParam, DescribesItselfToTheHost)
{
    const ItemList items = Items({"A", "B", "C", "D"});
    ParamMapping mapping(0.f, 10.f, Vorlake::MappingTools::kMappingLinear, 1.f);
    const std::string longName(200, 'x');
    ParamHolder p(new VstParam(1000004, true, longName, "s-ms", 0.25f, kVstProgramChange, &items, 0, mapping, nullptr));
    const Vst::ParameterInfo& info = p->getInfo();
    EXPECT_EQ(info.id, 1000004u);
    EXPECT_EQ(Utf8(info.title), std::string(127, 'x'));
    EXPECT_EQ(Utf8(info.shortTitle), std::string(127, 'x'));
    EXPECT_EQ(Utf8(info.units), "s");
    EXPECT_EQ(info.stepCount, 3);
    EXPECT_EQ(info.defaultNormalizedValue, 0.25);
    EXPECT_EQ(info.flags, 0x8000);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(p->getNormalized(), 0.25);
    EXPECT_EQ(p->getPrecision(), 4);
    EXPECT_EQ(p->GetValue()->GetFloat(), 0.25f);
    EXPECT_EQ(p->GetName(), longName);

    struct UnitCase
    {
        const char* unit;
        const char* shown;
    };
    for (const UnitCase& c : {UnitCase{"s-ms", "s"}, UnitCase{"ms-s", "ms"}, UnitCase{"Hz", "Hz"},
                              UnitCase{"s-msx", "s"}, UnitCase{"", ""}})
    {
        ParamHolder q(new VstParam(1, false, "P", c.unit, 0.f, 1, nullptr, 0, mapping, nullptr));
        EXPECT_EQ(Utf8(q->getInfo().units), c.shown) << c.unit;
        EXPECT_EQ(q->getInfo().stepCount, 0);
    }

    p->SetName("");
    EXPECT_EQ(Utf8(p->getInfo().title), "Undefined");
    EXPECT_EQ(p->GetName(), "Undefined");
    p->SetName("Filter");
    EXPECT_EQ(Utf8(p->getInfo().shortTitle), "Filter");
}

TEST(VstParam, ListParametersStepThroughTheirItems)
{
    const ItemList items = Items({"A", "B", "C", "D"});
    ParamHolder p = MakeList(&items);
    struct Case
    {
        double normalized;
        double plain;
    };
    for (const Case& c : {Case{0.99, 3}, Case{0.2, 0}, Case{0.26, 1}, Case{1.0, 3}, Case{0.0, 0}, Case{-1.0, 0}})
        EXPECT_EQ(p->toPlain(c.normalized), c.plain) << c.normalized;
    EXPECT_FLOAT_EQ(static_cast<float>(p->toNormalized(2)), 2.f / 3.f);
    EXPECT_FLOAT_EQ(static_cast<float>(p->toNormalized(2.9)), 2.f / 3.f);
    EXPECT_EQ(p->toNormalized(10), 1.); // beyond the list: the last item
    EXPECT_EQ(p->toNormalized(-2), 0.);

    const ItemList none;
    ParamHolder empty = MakeList(&none);
    EXPECT_EQ(empty->getInfo().stepCount, 0);
    EXPECT_EQ(empty->toPlain(0.7), 0.);
    EXPECT_EQ(empty->toNormalized(3), 0.);
    Vst::String128 text;
    empty->toString(0.5, text);
    EXPECT_EQ(Utf8(text), "");

    p->toString(0.6, text);
    EXPECT_EQ(Utf8(text), "C");
}

// The host's value text takes its decimals from the value's magnitude, for
// every mapping precision: a description counting in whole steps (precision
// 0, as the envelope rates 0..99) reads "99.0" and "0.000" like any other.
TEST(VstParam, HostTextsTakeTheirDecimalsFromTheMagnitude)
{
    struct Case
    {
        int precision;
        float plain;
        const char* text;
    };
    for (const Case& c :
         {Case{0, 99.f, "99.0"}, Case{0, 0.f, "0.000"}, Case{0, 7.f, "7.00"}, Case{0, 250.f, "250"},
          Case{-1, 99.f, "99.0"}, Case{-1, 0.f, "0.000"}, Case{2, 440.f, "440"}, Case{2, 0.5f, "0.500"}})
    {
        ParamMapping mapping(0.f, 500.f, Vorlake::MappingTools::kMappingLinear, 1.f);
        mapping.mPrecision = c.precision;
        ParamHolder p(new VstParam(4, false, "Level", "", 0.f, 1, nullptr, 0, mapping, nullptr));
        Vst::String128 text;
        p->toString(p->toNormalized(c.plain), text);
        EXPECT_EQ(Utf8(text), c.text) << c.precision << " " << c.plain;
    }
}

TEST(VstParam, ContinuousTextsUseMagnitudeDecimals)
{
    ParamMapping identity(-1000.f, 1000.f, Vorlake::MappingTools::kMappingLinear, 1.f);
    ParamHolder p(new VstParam(3, false, "Gain", "dB", 0.5f, 1, nullptr, 0, identity, nullptr));
    struct Case
    {
        float plain;
        const char* text;
    };
    for (const Case& c : {Case{123.456f, "123"}, Case{12.345f, "12.3"}, Case{1.2345f, "1.23"}, Case{0.12345f, "0.123"},
                          Case{-150.f, "-150"}})
    {
        Vst::String128 text;
        std::fill(std::begin(text), std::end(text), u'#');
        p->toString(p->toNormalized(c.plain), text);
        EXPECT_EQ(Utf8(text), c.text) << c.plain;
        EXPECT_EQ(text[127], 0);
    }
    p->toString(0.5, nullptr); // nothing happens

    Vst::ParamValue normalized = -1;
    EXPECT_TRUE(p->fromString(Wide("500").c_str(), normalized));
    EXPECT_FLOAT_EQ(static_cast<float>(normalized), 0.75f);
    EXPECT_TRUE(p->fromString(Wide(" -1000 dB").c_str(), normalized));
    EXPECT_FLOAT_EQ(static_cast<float>(normalized), 0.f);
    normalized = 0.3;
    EXPECT_FALSE(p->fromString(Wide("loud").c_str(), normalized));
    EXPECT_FALSE(p->fromString(nullptr, normalized));
    EXPECT_EQ(normalized, 0.3);
}

TEST(VstParam, ListTextsMatchWholeItemNamesOrIndexes)
{
    const ItemList onOff = Items({"Off", "On"});
    ParamHolder p = MakeList(&onOff);
    struct Case
    {
        const char* text;
        bool ok;
        double normalized;
    };
    const Case cases[] = {{"On", true, 1.0}, {"Off", true, 0.0}, {"1", true, 1.0},    {"0", true, 0.0},
                          {"2", false, 0.0}, {"-1", false, 0.0}, {"abc", false, 0.0}, {"", false, 0.0},
                          {"O", false, 0.0}, {"On ", false, 0.0}};
    for (const Case& c : cases)
    {
        Vst::ParamValue normalized = 0.42;
        EXPECT_EQ(p->fromString(Wide(c.text).c_str(), normalized), c.ok) << c.text;
        EXPECT_EQ(normalized, c.ok ? c.normalized : 0.42) << c.text;
    }

    const ItemList accented = Items({"Aus",
                                     "Zur\xC3\xBC"
                                     "ck",
                                     "\xE6\xAD\xA3\xE5\xBC\xA6"});
    ParamHolder q = MakeList(&accented);
    // Names are compared unit by unit against the item's bytes: only ASCII
    // names match; the others are reached by their index.
    Vst::ParamValue normalized = 0.25;
    EXPECT_TRUE(q->fromString(Wide("Aus").c_str(), normalized));
    EXPECT_EQ(normalized, 0.0);
    normalized = 0.25;
    EXPECT_FALSE(q->fromString(Wide("Zur\xC3\xBC"
                                    "ck")
                                   .c_str(),
                               normalized));
    EXPECT_FALSE(q->fromString(Wide("\xE6\xAD\xA3\xE5\xBC\xA6").c_str(), normalized));
    EXPECT_EQ(normalized, 0.25);
    EXPECT_TRUE(q->fromString(Wide("2").c_str(), normalized));
    EXPECT_EQ(normalized, 1.0);
    Vst::String128 text;
    q->toString(0.5, text);
    EXPECT_EQ(Utf8(text), "Zur\xC3\xBC"
                          "ck");
}

TEST(VstParam, AppliedValuesReachTheHostValue)
{
    paramstest::LogLines log;
    ParameterNotifier notifier;
    const ItemList items = Items({"A", "B"});
    ParamHolder p = MakeList(&items, &notifier);
    p->SetValue(ParamValue(1.5f), 0, kNotifyNever); // origin 0/1: direct, unclamped
    EXPECT_EQ(p->getNormalized(), 1.5);
    p->SetValue(ParamValue(1.5f), 2, kNotifyNever); // other origins: clamped
    EXPECT_EQ(p->getNormalized(), 1.0);
    p->SetValue(ParamValue(0.25f), 6, kNotifyNever);
    EXPECT_EQ(p->getNormalized(), 0.25);
    ParamValue block;
    block.SetData(nullptr, 4);
    p->SetValue(std::move(block), 2, kNotifyNever); // a byte block reads as 0
    EXPECT_EQ(p->getNormalized(), 0.0);
    EXPECT_EQ(log.Count("GetFloat called on a ParamValue containing data."), 1u);
}

} // namespace
