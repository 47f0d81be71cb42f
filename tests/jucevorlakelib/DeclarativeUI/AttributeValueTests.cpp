/*
 * Checks how attribute values convert and compare, and how attributes are read, written and copied
 * through the accessors of a table. A table maps each name to an accessor with a kind, flags, a
 * getter and a setter. The holder used here keeps its values in a map and counts the setter calls,
 * so a test can see which attributes a copy really wrote. The getters and setters cast the holder
 * to a concrete class, so a table may only be used with the kind of holder it was declared for.
 * Refusals are compared by their exact message.
 */
#include "DeclarativeUI/AttributeValue.h"
#include "DeclarativeUI/AttributesTable.h"
#include "DeclarativeUI/SmartComponent.h"

#include "GuiXmlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
using guitest::MessageOf;

// Opaque red in ARGB order, which the messages print as FFFF0000.
const juce::Colour kRed(0xFFFF0000u);

TEST(AttributeValue, ConversionsAndTheirRefusals)
{
    const std::string shared = "fader";
    // One row is one conversion. The callable does the cast and, where a result is expected,
    // checks it as well.
    struct Case
    {
        const char* label;
        // A std::function rather than a plain function pointer, because the last row captures the
        // local string.
        std::function<void()> convert;
        const char* message; // empty: converts
    };
    // The number rows sit on the limits. 2^63 as a double is one above the largest int64 and 2^64
    // one above the largest uint64, so both are refused. A fraction is cut towards zero, so -1.5
    // becomes -1 as int64, but it is refused as uint64. 2^32 fits uint64 and not unsigned. 2^130
    // is finite as a double and beyond the range of float. NaN has no integer value, yet converts
    // to bool as false. A bool is stored as a number, so its refusal says "Number attribute '1'".
    const Case cases[] = {
        {"bool to int64", [] { EXPECT_EQ(static_cast<std::int64_t>(AttributeValue(true)), 1); }, ""},
        {"bool to double", [] { EXPECT_EQ(static_cast<double>(AttributeValue(true)), 1.0); }, ""},
        {"bool to colour", [] { (void)static_cast<juce::Colour>(AttributeValue(true)); },
         "Number attribute '1' can't convert to juce::Colour."},
        {"colour to bool", [] { (void)static_cast<bool>(AttributeValue(kRed)); },
         "Colour attribute 'FFFF0000' can't convert to bool"},
        {"colour to uint64", [] { (void)static_cast<std::uint64_t>(AttributeValue(kRed)); },
         "Colour attribute 'FFFF0000' can't convert to int"},
        {"colour to text", [] { (void)static_cast<const std::string&>(AttributeValue(kRed)); },
         "Colour attribute 'FFFF0000' can't implicitly convert to string. Use ToString()."},
        {"unsigned 2^63 to int64", [] { (void)static_cast<std::int64_t>(AttributeValue(std::uint64_t{1} << 63)); },
         "Attribute value '9223372036854775808' doesn't fit in an int64."},
        {"unsigned 2^32 to unsigned", [] { (void)static_cast<unsigned>(AttributeValue(std::uint64_t{1} << 32)); },
         "Attribute value '4294967296' doesn't fit in an unsigned."},
        {"unsigned 2^32 to uint64",
         [] { EXPECT_EQ(static_cast<std::uint64_t>(AttributeValue(std::uint64_t{1} << 32)), std::uint64_t{1} << 32); },
         ""},
        {"-1.5 to int64", [] { EXPECT_EQ(static_cast<std::int64_t>(AttributeValue(-1.5)), -1); }, ""},
        {"-1.5 to uint64", [] { (void)static_cast<std::uint64_t>(AttributeValue(-1.5)); },
         "Attribute value '-1.500000' doesn't fit in an uint64."},
        {"2^63 to int64", [] { (void)static_cast<std::int64_t>(AttributeValue(9223372036854775808.0)); },
         "Attribute value '9223372036854775808.000000' doesn't fit in an int64."},
        {"2^64 to uint64", [] { (void)static_cast<std::uint64_t>(AttributeValue(18446744073709551616.0)); },
         "Attribute value '18446744073709551616.000000' doesn't fit in an uint64."},
        {"NaN to int64", [] { (void)static_cast<std::int64_t>(AttributeValue(std::nan(""))); },
         "Attribute value 'nan' doesn't fit in an int64."},
        {"NaN to bool", [] { EXPECT_FALSE(static_cast<bool>(AttributeValue(std::nan("")))); }, ""},
        {"3e9 to int", [] { (void)static_cast<int>(AttributeValue(std::int64_t{3000000000})); },
         "Attribute value '3000000000' doesn't fit in an int."},
        {"2^130 to float", [] { (void)static_cast<float>(AttributeValue(std::ldexp(1.0, 130))); },
         "Attribute value '1361129467683753853853498429727072845824.000000' doesn't fit in a float."},
        {"negative to uint64", [] { (void)static_cast<std::uint64_t>(AttributeValue(std::int64_t{-3})); },
         "Attribute value '-3' doesn't fit in an uint64."},
        {"text to bool", [] { (void)static_cast<bool>(AttributeValue("on")); },
         "std::string attribute 'on' can't convert to bool."},
        {"text to double", [] { (void)static_cast<double>(AttributeValue("2")); },
         "std::string attribute '2' can't implicitly convert to double. Use ToDouble()"},
        {"number to text", [] { (void)static_cast<std::string_view>(AttributeValue(2.5)); },
         "Number attribute '2.500000' can't implicitly convert to string. Use ToString()."},
        {"text reference", [&] { EXPECT_EQ(static_cast<const std::string&>(AttributeValue(&shared)), "fader"); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The whole text must match, and some messages end in a full stop while others do not. For
        // a row with an empty message this only proves that nothing was thrown; the value is
        // checked by the EXPECT inside the callable.
        EXPECT_EQ(MessageOf(c.convert), c.message);
    }
}

TEST(AttributeValue, EqualityFollowsTheLeftKind)
{
    const std::string fader = "fader";
    // Text is compared by content, whether the value was made from a pointer to a string or from a
    // string.
    EXPECT_TRUE(AttributeValue(&fader) == AttributeValue(std::string("fader")));
    EXPECT_TRUE(AttributeValue(std::int64_t{1}) == AttributeValue(true));
    // Unlike == on doubles, this comparison calls NaN equal to 3.0, so a result of true does not
    // prove that two numbers are the same.
    EXPECT_TRUE(AttributeValue(std::nan("")) == AttributeValue(3.0));
    EXPECT_FALSE(AttributeValue(2.0) == AttributeValue(2.5));
    EXPECT_TRUE(AttributeValue(kRed) == AttributeValue(juce::Colour(0xFFFF0000u)));
    // The left side is text, so the right side is converted to text. A colour refuses that, which
    // means that a comparison can throw.
    EXPECT_EQ(MessageOf([] { (void)(AttributeValue("x") == AttributeValue(kRed)); }),
              "Colour attribute 'FFFF0000' can't implicitly convert to string. Use ToString().");
}

// A holder whose attributes live in a map, counting the writes.
class MapHolder : public AttributesHolder
{
public:
    // Only a reference to the table is kept, so the table must outlive the holder.
    explicit MapHolder(const AttributesTable& inTable) : mTable(inTable) {}
    const AttributesTable& GetAttributes() const override { return mTable; }

    // Fills the accessor that AddAttribute returns. The flags argument replaces the default
    // instead of adding to it. Getter and setter cast to MapHolder without a check, so the table
    // must not be used with another class of holder.
    static void Declare(AttributesTable& ioTable, const std::string& inName, AttributeKind inKind,
                        std::uint32_t inFlags = AttributeAccessor::kWritable)
    {
        AttributeAccessor& accessor = ioTable.AddAttribute(inName);
        accessor.mKind = inKind;
        accessor.mFlags = inFlags;
        // The name is captured by value because the lambda outlives this call. at() throws for a
        // name without a value, so a test must fill mValues before an attribute is read.
        accessor.mGetter = [inName](const AttributesHolder& h) {
            return static_cast<const MapHolder&>(h).mValues.at(inName);
        };
        // Unlike the getter, the setter creates a missing entry. It counts each call, even one
        // that stores an equal value.
        accessor.mSetter = [inName](AttributesHolder& h, const AttributeValue& v) {
            auto& holder = static_cast<MapHolder&>(h);
            holder.mValues[inName] = v;
            ++holder.mWrites;
        };
    }

    const AttributesTable& mTable;
    std::map<std::string, AttributeValue> mValues;
    int mWrites = 0;
};

TEST(AttributesHolder, CopiesOnlyDifferingValuesOfMatchingAttributes)
{
    AttributesTable slider("slider");
    MapHolder::Declare(slider, "label", AttributeKind::String);
    MapHolder::Declare(slider, "size", AttributeKind::Int);
    // Passing kNotCopied replaces the default, so this attribute does not carry kWritable either.
    MapHolder::Declare(slider, "secret", AttributeKind::Int, AttributeAccessor::kNotCopied);
    const std::string fader = "fader";

    MapHolder from(slider), to(slider);
    // The label is made from a pointer here and from a separate string in the target, so the two
    // are equal in text but not in storage.
    from.mValues = {{"label", AttributeValue(&fader)}, {"size", AttributeValue(3)}, {"secret", AttributeValue(1)}};
    to.mValues = {
        {"label", AttributeValue(std::string("fader"))}, {"size", AttributeValue(4)}, {"secret", AttributeValue(2)}};
    to.CopyAttributesFrom(from);
    EXPECT_EQ(to.mWrites, 1); // only size: the equal texts and the left-out attribute stay
    EXPECT_EQ(static_cast<int>(to.mValues["size"]), 3);
    EXPECT_EQ(static_cast<int>(to.mValues["secret"]), 2);

    // Another class: matched by name, skipped when the kinds differ.
    AttributesTable knob("knob");
    MapHolder::Declare(knob, "label", AttributeKind::String);
    // Same name as the slider's attribute but Double instead of Int. The 9.0 must therefore not
    // arrive, and size keeps the 3 from the first copy.
    MapHolder::Declare(knob, "size", AttributeKind::Double);
    MapHolder other(knob);
    other.mValues = {{"label", AttributeValue(std::string("knob"))}, {"size", AttributeValue(9.0)}};
    to.CopyAttributesFrom(other);
    // The label is String in both tables and its text differs, so it is copied across classes.
    EXPECT_EQ(static_cast<std::string_view>(to.mValues["label"]), "knob");
    EXPECT_EQ(static_cast<int>(to.mValues["size"]), 3);
}

TEST(AttributesTable, ConstantAttributesReplaceAndIgnoreWrites)
{
    AttributesTable table("combination");
    MapHolder::Declare(table, "type", AttributeKind::Int);
    // The attribute value is made from this string's address. Static storage keeps the address
    // valid for longer than the table lives.
    static const std::string kFader = "fader";
    // SetAttributeValue returns the table, so calls can be chained. The second call replaces the
    // first, and with it the kind, which goes from Int to String.
    table.SetAttributeValue("type", AttributeValue(1)).SetAttributeValue("type", AttributeValue(&kFader));
    const AttributeAccessor* accessor = table.Find("type");
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->mKind, AttributeKind::String);
    EXPECT_EQ(accessor->mFlags, AttributeAccessor::kWritable | AttributeAccessor::kNotCopied);
    // The holder has no values at all. The getter from Declare would throw here, so reading
    // "fader" shows that the constant has replaced it.
    MapHolder holder(table);
    // The write is accepted without an error and has no effect, although the flags include
    // kWritable.
    accessor->mSetter(holder, AttributeValue(std::string("knob")));
    EXPECT_EQ(static_cast<std::string_view>(accessor->mGetter(holder)), "fader");
}

TEST(AttributesTable, ImageAttributesReadAndLoadTheComponentsImage)
{
    AttributesTable table("widget");
    table.AddImageAttribute("bg-image");
    const AttributeAccessor* image = table.Find("bg-image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mKind, AttributeKind::String);
    EXPECT_EQ(image->mFlags, AttributeAccessor::kImage);
    // Image attributes work on a real component: the accessor is handed the widget, not a
    // MapHolder.
    SmartComponent widget("w");
    // The widget loads the image: a real file is needed.
    const juce::File png = juce::File::createTempFile(".png");
    {
        juce::Image pixels(juce::Image::ARGB, 4, 3, true, juce::SoftwareImageType());
        // The enclosing braces matter. The stream flushes and closes the file when it is
        // destroyed, which must happen before the setter below loads the image.
        juce::FileOutputStream stream(png);
        juce::PNGImageFormat().writeImageToStream(pixels, stream);
    }
    const std::string path = png.getFullPathName().toStdString();
    image->mSetter(widget, AttributeValue(path));
    EXPECT_EQ(static_cast<std::string_view>(image->mGetter(widget)), path);
    // The file may only go once the setter has loaded it; the remaining steps do not need it.
    png.deleteFile();
    // NO_IMAGE is a keyword, not a path: it removes the image, and the getter then returns empty
    // text.
    image->mSetter(widget, AttributeValue(std::string("NO_IMAGE")));
    EXPECT_EQ(static_cast<std::string_view>(image->mGetter(widget)), "");
}

} // namespace
