// The shell's one effect as AAX hosts see it: the description of the
// instrument (its algorithm component, context fields, MIDI nodes and
// properties), the layout of the algorithm context, and the render callback.
#pragma once

#include "platform/aax/AAX_Description.h"
#include "platform/aax/AAX_IController.h"

#include <cstddef>
#include <cstdint>

class Avshim_Parameters;

// The per-instance record the host fills before every render call: one
// pointer-sized field per context entry, its index the byte offset divided by
// the pointer size.
struct Avshim_AlgorithmContext
{
    std::int32_t* mBypass;                   // 0: data-in port, the master bypass state
    float* mSampleRate;                      // 1
    AAX_IMIDINode* mMidiInput;               // 2
    AAX_IMIDINode* mMidiOutput;              // 3
    AAX_IMIDINode* mTransportNode;           // 4
    float* const* mInputs;                   // 5
    float* const* mOutputs;                  // 6
    std::int32_t* mSideChain;                // 7: 8-byte private block, handed on as null
    std::int32_t* mBufferLength;             // 8
    void* mPrivate9;                         // 9: 8-byte private block, cleared
    struct Avshim_PrivateData* mPrivateData; // 10
};

// Private data of field 10: the instance's effect parameters. Owns nothing.
struct Avshim_PrivateData
{
    Avshim_Parameters* mParameters;
};
static_assert(sizeof(Avshim_PrivateData) == 8, "the private block of field 10 is 8 bytes");

constexpr AAX_CFieldIndex AvshimField(std::size_t inOffset)
{
    return static_cast<AAX_CFieldIndex>(inOffset / sizeof(void*));
}
#define AVSHIM_FIELD(inMember) AvshimField(offsetof(Avshim_AlgorithmContext, inMember))

enum : AAX_CFieldIndex
{
    kField_Bypass = AVSHIM_FIELD(mBypass),
    kField_SampleRate = AVSHIM_FIELD(mSampleRate),
    kField_MidiInput = AVSHIM_FIELD(mMidiInput),
    kField_MidiOutput = AVSHIM_FIELD(mMidiOutput),
    kField_Transport = AVSHIM_FIELD(mTransportNode),
    kField_AudioIn = AVSHIM_FIELD(mInputs),
    kField_AudioOut = AVSHIM_FIELD(mOutputs),
    kField_SideChain = AVSHIM_FIELD(mSideChain),
    kField_BufferLength = AVSHIM_FIELD(mBufferLength),
    kField_Private9 = AVSHIM_FIELD(mPrivate9),
    kField_PrivateData = AVSHIM_FIELD(mPrivateData),
};
static_assert(kField_PrivateData == 10 && sizeof(Avshim_AlgorithmContext) == 11 * sizeof(void*),
              "the algorithm context has eleven fields");

// Describes the one effect into the collection (once per registration).
AAX_Result GetEffectDescriptions(AAX_ICollection* inCollection);
AAX_Result Avshim_GetPlugInDescription(AAX_IEffectDescriptor& ioDescriptor);
void Avshim_DescribeAlgorithmComponent(AAX_IComponentDescriptor& ioComponent);

// The native process procedure of the component.
void Avshim_RenderCallback(void* const inInstancesBegin[], const void* inInstancesEnd);
