// Basic types, result codes, four-character codes and the plain records that an
// AAX host and an AAX plug-in exchange. Our own layer, written for the AAX shell
// and its probe host, which share these headers; it makes no claim to match the
// binary interface of any other AAX host.
#pragma once

#include <cstddef>
#include <cstdint>

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t;
using AAX_CFieldIndex = std::int32_t;
using AAX_CPropertyValue = std::int32_t;
using AAX_CParamID = const char*;
using AAX_CParamValue = double;
using AAX_CSelector = std::uint32_t;
using AAX_CTimestamp = std::uint32_t;

// Result codes: 0 for success, negative error numbers otherwise.
enum : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
    AAX_ERROR_UNIMPLEMENTED = -20009,
    // The plug-in behind the call failed (threw) and its result is not there.
    AAX_ERROR_PLUGIN_FAILED = -20010,
};

// A four-character code, first character in the most significant byte.
constexpr AAX_CTypeID AAX_FourCC(const char (&inText)[5])
{
    return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(inText[0])) << 24) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(inText[1])) << 16) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(inText[2])) << 8) |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(inText[3]));
}

// Plug-in categories (one bit each).
enum : std::uint32_t
{
    AAX_ePlugInCategory_None = 0x0,
    AAX_ePlugInCategory_SWGenerators = 0x800,
};

// Stem formats: the layout index in the upper 16 bits, the channel count in the lower 16.
enum AAX_EStemFormat : std::int32_t
{
    AAX_eStemFormat_Mono = 0x00000001,
    AAX_eStemFormat_Stereo = 0x00010002,
    AAX_eStemFormat_None = -100,
};
constexpr std::int32_t AAX_StemFormatChannelCount(std::int32_t inFormat)
{
    return inFormat < 0 ? 0 : (inFormat & 0xFFFF);
}

// The procedures a plug-in registers with AddProcPtr.
enum AAX_EProcPtrID : std::int32_t
{
    kAAX_ProcPtrID_Create_EffectParameters = 0,
    kAAX_ProcPtrID_Create_EffectGUI = 1,
};

// MIDI node kinds of a component's context field.
enum AAX_EMIDINodeType : std::int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3,
};

// How a data-in port keeps its packets.
enum AAX_EDataInPortType : std::int32_t
{
    AAX_eDataInPortType_Buffered = 0,
    AAX_eDataInPortType_Unbuffered = 1,
};

// Options of a private-data field.
enum : std::uint32_t
{
    AAX_ePrivateDataOptions_DefaultOptions = 0,
};

// Property codes of a process procedure's property map. Codes 60, 151, 116 and
// 58 are passed on as the plug-in gives them; this layer reads no meaning into them.
enum AAX_EProperty : std::int32_t
{
    AAX_eProperty_NoID = 0,
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_Code58 = 58,
    AAX_eProperty_Code60 = 60,
    AAX_eProperty_Code116 = 116,
    AAX_eProperty_Code151 = 151,
};

// Where a parameter update comes from.
enum AAX_EUpdateSource : std::int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delay = 3,
};

// Parameter kinds.
enum AAX_EParameterType : std::int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};

// Notifications the host sends to the effect parameters.
constexpr AAX_CTypeID AAX_eNotificationEvent_EnteringOfflineMode = AAX_FourCC("AXof");
constexpr AAX_CTypeID AAX_eNotificationEvent_ExitingOfflineMode = AAX_FourCC("AXox");

// Assertion report flags of the host services.
enum : std::int32_t
{
    AAX_eAssertFlags_Log = 1,
    AAX_eAssertFlags_Dialog = 2,
};

// The identifier of the master bypass parameter that hosts look for.
inline constexpr const char* cDefaultMasterBypassID = "MasterBypassID";

// The standard controls chunk of the effect parameters base class.
constexpr AAX_CTypeID AAX_cControlsChunkID = AAX_FourCC("elck");
inline constexpr const char* AAX_cControlsChunkName = "Complete Controls State";

// A chunk record: a 56-byte header (kAAX_ChunkHeaderSize), then the data area.
struct AAX_SPlugInChunk
{
    std::int32_t fSize;
    std::int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    unsigned char fName[32];
    char fData[1];
};
constexpr std::size_t kAAX_ChunkHeaderSize = offsetof(AAX_SPlugInChunk, fData);
static_assert(kAAX_ChunkHeaderSize == 56, "the data area starts at byte 56");

// A point of the view: vertical first, then horizontal.
struct AAX_Point
{
    float vert = 0.0f;
    float horz = 0.0f;
};

// One MIDI message of a node's stream; mTimestamp is the sample offset in the block.
struct AAX_CMidiPacket
{
    AAX_CTimestamp mTimestamp = 0;
    std::uint32_t mLength = 0;
    unsigned char mData[4] = {0, 0, 0, 0};
    bool mIsImmediate = false;
};

// The packets of one block of a MIDI node.
struct AAX_CMidiStream
{
    std::uint32_t mBufferSize = 0;
    AAX_CMidiPacket* mBuffer = nullptr;
};

// The native process procedure: the begin and end of an array of pointers to
// algorithm contexts, one per instance.
using AAX_CProcessProc = void (*)(void* const inInstancesBegin[], const void* inInstancesEnd);
// Optional procedures of a process registration (never used by the shell).
using AAX_CInstanceInitProc = std::int32_t (*)(const void* inInstance, void* inControllerContext,
                                               std::int32_t inAction);
using AAX_CBackgroundProc = std::int32_t (*)();

// The version code this layer reports to hosts.
constexpr std::uint64_t AAX_SDK_VERSION_CODE = 0x204013449E0ull;
