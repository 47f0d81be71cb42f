// Our AAX layer on its own: the controls chunk and its reader, the parameter
// delegates and manager, the live-object count and the registration routine.
#include "platform/aax/AAX_Description.h"
#include "platform/aax/AAX_EffectParameters.h"
#include "platform/aax/probe/ProbeHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Effect parameters of two float parameters and a bool one.
class TwoKnobs final : public AAX_CEffectParameters
{
public:
    // The tests that read or set values call Initialize first, since "a", "b" and "on" exist only
    // once this has run.
    AAX_Result EffectInit() override
    {
        // The taper runs from 0 to 1, so real and normalized values are the same number. The
        // default of 0.5 is what later tests look for when a parameter must be unchanged.
        for (const char* identifier : {"a", "b"})
            mParameterManager.AddParameter(std::make_unique<AAX_CParameter<float>>(
                identifier, identifier, 0.5f, std::make_unique<AAX_CLinearTaperDelegate<float>>(0.0f, 1.0f),
                std::make_unique<AAX_CNumberDisplayDelegate<float, 2, 0>>(), true));
        // This one starts as true, normalized 1.0, so a test that sets it to 0.0 makes a change
        // that a default cannot hide.
        mParameterManager.AddParameter(std::make_unique<AAX_CParameter<bool>>(
            "on", "On", true, std::make_unique<AAX_CBinaryTaperDelegate<bool>>(),
            std::make_unique<AAX_CBinaryDisplayDelegate<bool>>("off", "on"), true));
        return AAX_SUCCESS;
    }
    // The result code of the lookup is dropped; a failure shows only through the value returned.
    double Value(const char* inIdentifier) const
    {
        // No normalized value is negative, so a lookup that leaves this untouched fails the
        // comparison in the test.
        double value = -1.0;
        GetParameterNormalizedValue(inIdentifier, &value);
        return value;
    }
};

// The chunk a host stores, in storage of the size it was told.
std::vector<char> SaveChunk(AAX_IEffectParameters& inParameters)
{
    // The size has to be asked before the chunk: GetChunk refuses with
    // AAX_ERROR_INCORRECT_CHUNK_SIZE otherwise. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::uint32_t size = 0;
    EXPECT_EQ(inParameters.GetChunkSize(AAX_cControlsChunkID, &size), AAX_SUCCESS);
    std::vector<char> storage(size);
    EXPECT_EQ(inParameters.GetChunk(AAX_cControlsChunkID, reinterpret_cast<AAX_SPlugInChunk*>(storage.data())),
              AAX_SUCCESS);
    return storage;
}

// Appends the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03
// 02 01.
void PutUInt32(std::vector<char>& ioData, std::uint32_t inValue)
{
    for (int i = 0; i < 4; ++i)
        ioData.push_back(static_cast<char>(inValue >> (8 * i)));
}

// Copies the bit pattern, not the number, so NaN and infinity reach the reader as they are. The
// bytes go lowest first, as in PutUInt32.
void PutDouble(std::vector<char>& ioData, double inValue)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &inValue, 8);
    for (int i = 0; i < 8; ++i)
        ioData.push_back(static_cast<char>(bits >> (8 * i)));
}

// A data area of (identifier, value) entries.
std::vector<char> DataArea(const std::vector<std::pair<std::string, double>>& inEntries)
{
    // The layout is a count, then for each entry the identifier's length, its characters without a
    // terminator and the 8 bytes of the value. One entry named "a" takes 4 + 4 + 1 + 8 = 17 bytes.
    std::vector<char> data;
    PutUInt32(data, static_cast<std::uint32_t>(inEntries.size()));
    for (const auto& [identifier, value] : inEntries)
    {
        PutUInt32(data, static_cast<std::uint32_t>(identifier.size()));
        data.insert(data.end(), identifier.begin(), identifier.end());
        PutDouble(data, value);
    }
    return data;
}
} // namespace

TEST(AaxControlsChunk, SavesAndRestoresEveryParameterWithItsNameAndVersion)
{
    // Made with new and ended with Release, because the object is reference counted and starts
    // with one reference.
    TwoKnobs* saved = new TwoKnobs();
    saved->Initialize(nullptr);
    // 0.125 is exact in a float, so the comparison after the round trip needs no tolerance. "b" is
    // left alone to show that defaults are saved and restored too.
    saved->UpdateParameterNormalizedValue("a", 0.125, AAX_eUpdateSource_Parameter);
    saved->UpdateParameterNormalizedValue("on", 0.0, AAX_eUpdateSource_Parameter);
    std::vector<char> storage = SaveChunk(*saved);
    const auto* chunk = reinterpret_cast<const AAX_SPlugInChunk*>(storage.data());
    // The size field counts the header as well as the data, the same total that GetChunkSize gave.
    EXPECT_EQ(chunk->fSize, static_cast<std::int32_t>(storage.size()));
    EXPECT_EQ(chunk->fVersion, AAX_CChunkDataParser::kVersion);
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk->fName), "Complete Controls State");

    // A second object still at its defaults, so 0.125 and 0.0 can have come only from the chunk.
    TwoKnobs* restored = new TwoKnobs();
    restored->Initialize(nullptr);
    EXPECT_EQ(restored->SetChunk(AAX_cControlsChunkID, chunk), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(restored->Value("a"), 0.125);
    EXPECT_DOUBLE_EQ(restored->Value("b"), 0.5);
    EXPECT_DOUBLE_EQ(restored->Value("on"), 0.0);
    saved->Release();
    restored->Release();
}

TEST(AaxControlsChunk, ChunkIdsIndicesAndSizesAreChecked)
{
    TwoKnobs* parameters = new TwoKnobs();
    parameters->Initialize(nullptr);
    // Starts at a nonzero value so that the reset to 0 on failure can be seen; the same goes for
    // the 7 in size below.
    AAX_CTypeID id = 1;
    EXPECT_EQ(parameters->GetChunkIDFromIndex(1, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ(id, 0u);
    std::uint32_t size = 7;
    EXPECT_EQ(parameters->GetChunkSize(AAX_FourCC("Kyv1"), &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(size, 0u);
    // Without the size asked first, or after the state grew, nothing is written.
    std::vector<char> storage(1024, 'x');
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    // GetChunk is not told how long the storage is. It can only go by the size last asked for, so
    // even 1024 bytes are refused here.
    EXPECT_EQ(parameters->GetChunk(AAX_cControlsChunkID, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    // This makes the size known, and the parameter added next makes it out of date. In the layout
    // of DataArea "late" would need 4 + 4 + 8 = 16 bytes more than the caller was told.
    parameters->GetChunkSize(AAX_cControlsChunkID, &size);
    parameters->ParameterManager().AddParameter(std::make_unique<AAX_CParameter<bool>>(
        "late", "Late", false, std::make_unique<AAX_CBinaryTaperDelegate<bool>>(),
        std::make_unique<AAX_CBinaryDisplayDelegate<bool>>("no", "yes"), true));
    EXPECT_EQ(parameters->GetChunk(AAX_cControlsChunkID, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(storage[0], 'x');
    parameters->Release();
}

TEST(AaxControlsChunk, ADamagedChunkIsRefusedWithAReportAndChangesNothing)
{
    // Of the 17 bytes 14 remain: the count, length and name are whole, but the value has only 5 of
    // its 8 bytes.
    std::vector<char> cut = DataArea({{"a", 0.25}});
    cut.resize(cut.size() - 3);
    std::vector<char> huge;
    PutUInt32(huge, 0xFFFFFFFFu);
    std::vector<char> longName;
    // One entry whose name claims 2147483647 bytes while a single one follows. Adding anything to
    // that length in a signed 32-bit integer would overflow, so the reader has to hold it against
    // the bytes left.
    PutUInt32(longName, 1);
    PutUInt32(longName, 0x7FFFFFFFu);
    longName.push_back('a');
    // In the "above 1" case a valid "a" comes before the bad "b". Since "a" must still be 0.5
    // afterwards, the whole chunk has to be checked before the first value is applied.
    const std::vector<std::pair<std::string, std::vector<char>>> cases = {
        {"empty data area", {}},
        {"cut short", cut},
        {"a count beyond its bytes", huge},
        {"an identifier longer than the chunk", longName},
        {"a value above 1", DataArea({{"a", 0.25}, {"b", 1.5}})},
        {"a negative value", DataArea({{"a", -0.25}})},
        {"not a number", DataArea({{"a", std::numeric_limits<double>::quiet_NaN()}})},
        {"infinity", DataArea({{"b", std::numeric_limits<double>::infinity()}})},
    };
    for (const auto& [what, data] : cases)
    {
        SCOPED_TRACE(what);
        // A new host for each case, so its list of reports starts empty and exactly one is
        // expected.
        AaxProbe::HostUnknown host;
        AAXStartup(&host);
        TwoKnobs* parameters = new TwoKnobs();
        parameters->Initialize(nullptr);
        std::vector<char> storage(kAAX_ChunkHeaderSize + data.size() + 1, 0);
        auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
        chunk->fSize = static_cast<std::int32_t>(kAAX_ChunkHeaderSize + data.size());
        // An empty vector may return a null pointer from data(), which memcpy must not be given
        // even for zero bytes.
        if (!data.empty())
            std::memcpy(chunk->fData, data.data(), data.size());
        EXPECT_EQ(parameters->SetChunk(AAX_cControlsChunkID, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
        EXPECT_DOUBLE_EQ(parameters->Value("a"), 0.5);
        EXPECT_DOUBLE_EQ(parameters->Value("b"), 0.5);
        // ASSERT, because the next line reads element 0.
        ASSERT_EQ(host.Services().Reports().size(), 1u);
        EXPECT_NE(host.Services().Reports()[0].find("controls chunk refused"), std::string::npos);
        parameters->Release();
        AAXShutdown(&host);
    }
    // A size field smaller than the header.
    TwoKnobs* parameters = new TwoKnobs();
    // The loop has shut its host down, so these refusals also have to work with none started.
    parameters->Initialize(nullptr);
    std::vector<char> storage(kAAX_ChunkHeaderSize + 8, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    // Taking the header size from 12 gives a negative data length, which would be huge as an
    // unsigned number; the field has to be compared with the header first.
    chunk->fSize = 12;
    EXPECT_EQ(parameters->SetChunk(AAX_cControlsChunkID, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(parameters->SetChunk(AAX_cControlsChunkID, nullptr), AAX_ERROR_NULL_OBJECT);
    parameters->Release();
}

TEST(AaxControlsChunk, UnknownIdentifiersInAChunkAreSkipped)
{
    // The unknown entry comes first, so the reader must step over its 4 + 4 + 8 = 16 bytes to find
    // "b". "a" is absent and keeps its default.
    const std::vector<char> data = DataArea({{"gone", 0.9}, {"b", 0.75}});
    std::vector<char> storage(kAAX_ChunkHeaderSize + data.size(), 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    chunk->fSize = static_cast<std::int32_t>(storage.size());
    std::memcpy(chunk->fData, data.data(), data.size());
    TwoKnobs* parameters = new TwoKnobs();
    parameters->Initialize(nullptr);
    EXPECT_EQ(parameters->SetChunk(AAX_cControlsChunkID, chunk), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(parameters->Value("b"), 0.75);
    EXPECT_DOUBLE_EQ(parameters->Value("a"), 0.5);
    parameters->Release();
}

TEST(AaxParameters, DelegatesMapAndShowValues)
{
    // The range is 24 wide: 0 maps to (0 + 12) / 24 = 0.5, and 0.25 maps back to -12 + 0.25 * 24 =
    // -6. Input above the range is clamped, and NaN gives the minimum.
    const AAX_CLinearTaperDelegate<float> taper(-12.0f, 12.0f);
    EXPECT_DOUBLE_EQ(taper.RealToNormalized(0.0f), 0.5);
    EXPECT_DOUBLE_EQ(taper.RealToNormalized(24.0f), 1.0);
    EXPECT_FLOAT_EQ(taper.NormalizedToReal(0.25), -6.0f);
    EXPECT_FLOAT_EQ(taper.NormalizedToReal(std::numeric_limits<double>::quiet_NaN()), -12.0f);
    std::string text;
    // The second template argument is the number of decimals, the third the number of spaces put
    // after the number.
    AAX_CNumberDisplayDelegate<float, 2, 0>().ValueToString(0.126f, &text);
    EXPECT_EQ(text, "0.13");
    AAX_CNumberDisplayDelegate<float, 1, 2>().ValueToString(3.0f, &text);
    EXPECT_EQ(text, "3.0  ");
    AAX_CBinaryDisplayDelegate<bool>("bypass", "on").ValueToString(false, &text);
    EXPECT_EQ(text, "bypass");

    AAX_CParameter<float> parameter("1", "One", 0.5f, std::make_unique<AAX_CLinearTaperDelegate<float>>(),
                                    std::make_unique<AAX_CNumberDisplayDelegate<float>>(), true);
    // Comparisons with NaN are false, so a stored NaN would fail both checks below.
    for (const double value : {-1.0, 2.0, std::numeric_limits<double>::quiet_NaN()})
    {
        parameter.SetNormalizedValue(value);
        EXPECT_GE(parameter.GetNormalizedValue(), 0.0);
        EXPECT_LE(parameter.GetNormalizedValue(), 1.0);
    }
}

TEST(AaxParameters, TheManagerKeepsOrderAndRefusesADuplicateIdentifier)
{
    AAX_CParameterManager manager;
    auto make = [](const char* inIdentifier) {
        return std::make_unique<AAX_CParameter<bool>>(
            inIdentifier, inIdentifier, false, std::make_unique<AAX_CBinaryTaperDelegate<bool>>(),
            std::make_unique<AAX_CBinaryDisplayDelegate<bool>>("0", "1"), true);
    };
    EXPECT_TRUE(manager.AddParameter(make("x")));
    EXPECT_TRUE(manager.AddParameter(make("y")));
    // A separate object with an identifier already taken. It and the null pointer are refused
    // without using up a position: "y" stays at index 1 of 2.
    EXPECT_FALSE(manager.AddParameter(make("x")));
    EXPECT_FALSE(manager.AddParameter(nullptr));
    EXPECT_EQ(manager.NumParameters(), 2);
    EXPECT_EQ(manager.GetParameterIndex("y"), 1);
    EXPECT_EQ(manager.GetParameterIndex("z"), -1);
    EXPECT_EQ(manager.GetParameter(2), nullptr);
    EXPECT_EQ(manager.GetParameter(-1), nullptr);
}

TEST(AaxRegistration, TheHostGetsTheCollectionAndExceptionsStayInside)
{
    IACFPluginDefinition* definition = nullptr;
    auto describe = [](AAX_ICollection* inCollection) -> AAX_Result {
        inCollection->SetManufacturerName("Maker");
        return AAX_SUCCESS;
    };
    ASSERT_EQ(AAXRegisterPlugin(nullptr, &definition, describe), ACF_OK);
    // The description a host keeps does not hold the module in use.
    EXPECT_EQ(ACFGetLiveObjectCount(), 0);
    void* record = nullptr;
    // A successful query adds a reference, which is why two Release calls follow: one for this and
    // one for the definition handed out by AAXRegisterPlugin.
    ASSERT_EQ(definition->QueryInterface(IID_IAAXCollection, &record), ACF_OK);
    EXPECT_EQ(static_cast<AAX_IDescriptionRecord*>(record)->GetRecord().mManufacturerName, "Maker");
    definition->Release();
    definition->Release();

    // The variable still holds the released pointer at this point, so the null check proves that a
    // failed registration overwrites it.
    auto failing = [](AAX_ICollection*) -> AAX_Result { return AAX_ERROR_NULL_OBJECT; };
    EXPECT_EQ(AAXRegisterPlugin(nullptr, &definition, failing), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(definition, nullptr);
    auto throwing = [](AAX_ICollection*) -> AAX_Result { throw std::runtime_error("broken description"); };
    // Capturing has to start before the call, as the message is written while the exception is
    // being caught.
    testing::internal::CaptureStderr();
    EXPECT_EQ(AAXRegisterPlugin(nullptr, &definition, throwing), ACF_E_UNEXPECTED);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("AAXRegisterPlugin exception caught: broken description"),
              std::string::npos);
    EXPECT_EQ(definition, nullptr);
}

TEST(AaxRegistration, EffectParametersCountAsLiveObjectsUntilReleased)
{
    // The count is shared by the whole process, so an object left unreleased by an earlier test in
    // the same run would fail this one.
    EXPECT_EQ(ACFGetLiveObjectCount(), 0);
    TwoKnobs* parameters = new TwoKnobs();
    void* again = nullptr;
    // This adds a reference to the same object. The count stays at 1 because it counts objects,
    // not references, and drops only with the last Release.
    ASSERT_EQ(parameters->QueryInterface(IID_IAAXEffectParameters, &again), ACF_OK);
    EXPECT_EQ(ACFGetLiveObjectCount(), 1);
    parameters->Release();
    EXPECT_EQ(ACFGetLiveObjectCount(), 1);
    static_cast<AAX_IEffectParameters*>(again)->Release();
    EXPECT_EQ(ACFGetLiveObjectCount(), 0);
}
