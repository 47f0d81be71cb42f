// What the host gives each effect instance: the controller (sample rate, stem
// formats, latency, packets for the instance's data-in ports), the automation
// delegate, the transport, MIDI nodes and the view container of an editor.
#pragma once

#include "platform/aax/AAX.h"

#include <cstdint>

class AAX_IEffectParameters;

// Parameter automation through the host: a plug-in that changes a parameter
// asks the host, and the host answers with UpdateParameterNormalizedValue.
class AAX_IAutomationDelegate
{
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result RegisterParameter(AAX_CParamID inParameterID) = 0;
    virtual AAX_Result UnregisterParameter(AAX_CParamID inParameterID) = 0;
    virtual AAX_Result PostSetValueRequest(AAX_CParamID inParameterID, double inNormalizedValue) const = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID inParameterID) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID inParameterID) = 0;
};

// Transport state of the host's timeline (the transport MIDI node and the GUI read it).
class AAX_ITransport
{
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* outBeatsPerMinute) const = 0;
    virtual AAX_Result GetCurrentMeter(std::int32_t* outNumerator, std::int32_t* outDenominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* outPlaying) const = 0;
    // Ticks at 960000 per quarter note.
    virtual AAX_Result GetCurrentTickPosition(std::int64_t* outTicks) const = 0;
    // The tick at a sample location of the timeline (960000 per quarter note).
    virtual AAX_Result GetCustomTickPosition(std::int64_t* outTicks, std::int64_t inSampleLocation) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(std::int64_t* outSampleLocation) const = 0;
    virtual AAX_Result GetCurrentLoopPosition(bool* outLooping, std::int64_t* outLoopStartTick,
                                              std::int64_t* outLoopEndTick) const = 0;
};

// A MIDI node of the algorithm context: the packets of this block (input), a
// way to send packets (output), and for the transport node the transport.
class AAX_IMIDINode
{
public:
    virtual ~AAX_IMIDINode() = default;
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    virtual AAX_Result PostMIDIPacket(AAX_CMidiPacket* inPacket) = 0;
    virtual AAX_ITransport* GetTransport() = 0;
};

// The native window an editor opens in.
class AAX_IViewContainer
{
public:
    enum Type : std::int32_t
    {
        kType_NULL = 0,
        kType_X11Window = 1,
    };
    virtual ~AAX_IViewContainer() = default;
    virtual std::int32_t GetType() = 0;
    // The window (an X11 window id, as a pointer-sized value).
    virtual void* GetPtr() = 0;
    virtual AAX_Result SetViewSize(const AAX_Point& inSize) = 0;
    // The keyboard modifiers held now, and mouse gestures on a parameter's
    // control that the host may take over (for example for automation).
    virtual AAX_Result GetModifiers(std::uint32_t* outModifiers) = 0;
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID inIdentifier, std::uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseDrag(AAX_CParamID inIdentifier, std::uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseUp(AAX_CParamID inIdentifier, std::uint32_t inModifiers) = 0;
};

// One per effect instance, made by the host.
class AAX_IController
{
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(float* outSampleRate) const = 0;
    virtual AAX_Result GetInputStemFormat(AAX_EStemFormat* outFormat) const = 0;
    virtual AAX_Result GetOutputStemFormat(AAX_EStemFormat* outFormat) const = 0;
    virtual AAX_Result SetSignalLatency(std::int32_t inSamples) = 0;
    virtual AAX_Result GetSignalLatency(std::int32_t* outSamples) const = 0;
    // A packet for one of the instance's data-in ports.
    virtual AAX_Result PostPacket(AAX_CFieldIndex inField, const void* inData, std::uint32_t inSize) = 0;
    // The automation delegate; null when the host offers none.
    virtual AAX_IAutomationDelegate* GetAutomationDelegate() = 0;
    // The transport; null when the host offers none.
    virtual AAX_ITransport* GetTransport() = 0;
    // The instance's effect parameters (the GUI reaches them through this).
    virtual AAX_IEffectParameters* GetEffectParameters() = 0;
};
