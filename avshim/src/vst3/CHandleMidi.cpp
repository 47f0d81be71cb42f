#include "vst3/CHandleMidi.h"

#include "basictools/Log.h"
#include "vst3/CFakeHostVST3.h"
#include "vst3/CVST3Loader.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr const char* kCategory = "midi";
constexpr float kByteScale = 1.0f / 127.0f;

// The point at its offset in the parameter's queue; false when the changes
// have no room for the parameter. outIndex is the queue's index.
bool AddPoint(ParameterChanges& ioChanges, int32 inID, int32 inOffset, double inValue, int32* outIndex = nullptr)
{
    int32 index = 0;
    IParamValueQueue* queue = ioChanges.addParameterData(static_cast<ParamID>(inID), index);
    if (queue == nullptr)
        return false;
    if (outIndex != nullptr)
        *outIndex = index;
    int32 point = 0;
    queue->addPoint(inOffset, inValue, point);
    return true;
}
} // namespace

void CHandleMidi::PushInputMidiEvents(AAX_IMIDINode* inNode, EventList* ioEvents, ParameterChanges& ioChanges,
                                      CVST3Loader& ioLoader, CFakeHostVST3& ioFakeHost)
{
    if (inNode == nullptr)
        return;
    const AAX_CMidiStream* stream = inNode->GetNodeBuffer();
    if (stream == nullptr || stream->mBuffer == nullptr)
        return;
    for (std::uint32_t i = 0; i < stream->mBufferSize; ++i)
    {
        const AAX_CMidiPacket& packet = stream->mBuffer[i];
        const unsigned char status = packet.mData[0];
        const int16 channel = static_cast<int16>(status & 0x0F);
        // Data bytes as MIDI defines them.
        const unsigned char data1 = packet.mData[1] & 0x7F;
        const unsigned char data2 = packet.mData[2] & 0x7F;
        const int32 offset = static_cast<int32>(packet.mTimestamp);
        Event event{};
        event.busIndex = 0;
        event.sampleOffset = offset;
        event.flags = packet.mIsImmediate ? Event::kIsLive : 0;
        const int32* table = nullptr;
        const bool mapped = ioLoader.controllerTable(channel, &table);
        switch (status & 0xF0)
        {
            case 0x80:
                event.type = Event::kNoteOffEvent;
                event.noteOff.channel = channel;
                event.noteOff.pitch = data1;
                event.noteOff.velocity = data2 * kByteScale;
                event.noteOff.noteId = -1;
                CLog::Write(kCategory, kLogDebug, "CHandleMidi::PushInputMidiEvents kNoteOff - pitch:", int(data1));
                if (ioEvents != nullptr)
                    ioEvents->addEvent(event);
                break;
            case 0x90:
                // A velocity of 0 stays a note-on, as the plug-in may tell them apart.
                event.type = Event::kNoteOnEvent;
                event.noteOn.channel = channel;
                event.noteOn.pitch = data1;
                event.noteOn.velocity = data2 * kByteScale;
                event.noteOn.noteId = -1;
                CLog::Write(kCategory, kLogDebug, "CHandleMidi::PushInputMidiEvents kNoteOn - pitch:", int(data1));
                if (ioEvents != nullptr)
                    ioEvents->addEvent(event);
                break;
            case 0xA0:
                CLog::Write(kCategory, kLogDebug, "CHandleMidi::PushInputMidiEvents kPolyPressure");
                event.type = Event::kPolyPressureEvent;
                event.polyPressure.channel = channel;
                event.polyPressure.pitch = data1;
                event.polyPressure.pressure = data2 * kByteScale;
                event.polyPressure.noteId = -1;
                if (ioEvents != nullptr)
                    ioEvents->addEvent(event);
                break;
            case 0xB0:
            {
                if (!mapped)
                {
                    CLog::Write(kCategory, kLogError,
                                "CHandleMidi::PushInputMidiEvents Input Controller Event - channel empty");
                    break;
                }
                const int32 id = table[data1];
                if (id == -1)
                {
                    CLog::Write(kCategory, kLogWarning, "CHandleMidi::PushInputMidiEvents Param not define");
                    break;
                }
                const double value = data2 * (1.0 / 127.0);
                if (int32 index = 0; AddPoint(ioChanges, id, offset, value, &index))
                    CLog::Write(kCategory, kLogDebug, "CHandleMidi::PushInputMidiEvents kController AddPoint index ",
                                index, " - value ", value, " timestamp ", packet.mTimestamp);
                ioFakeHost.PushControllerValue(static_cast<ParamID>(id), value);
                break;
            }
            case 0xE0:
                CLog::Write(kCategory, kLogDebug, "CHandleMidi::PushInputMidiEvents kPitchBendStatus");
                if (mapped && table[kPitchBend] != -1)
                {
                    const double value = ((data2 << 7) | data1) / 16383.0;
                    AddPoint(ioChanges, table[kPitchBend], offset, value);
                    ioFakeHost.PushControllerValue(static_cast<ParamID>(table[kPitchBend]), value);
                }
                break;
            case 0xD0:
                CLog::Write(kCategory, kLogDebug, "CHandleMidi::PushInputMidiEvents kAfterTouchStatus");
                if (mapped && table[kAfterTouch] != -1)
                {
                    const double value = data1 * (1.0 / 127.0);
                    AddPoint(ioChanges, table[kAfterTouch], offset, value);
                    ioFakeHost.PushControllerValue(static_cast<ParamID>(table[kAfterTouch]), value);
                }
                break;
            case 0xC0:
            {
                CLog::Write(kCategory, kLogDebug, "CHandleMidi::PushInputMidiEvents kProgramChangeStatus");
                const int32 parameter = ioLoader.programChangeParameter(channel);
                ParameterInfo info{};
                if (parameter == -1 || ioLoader.controller() == nullptr ||
                    ioLoader.controller()->getParameterInfo(parameter, info) != kResultOk)
                    break;
                // A program beyond the steps, or a parameter without steps, is dropped.
                if (info.stepCount > 0 && data1 <= info.stepCount)
                    ioLoader.addAudioThreadInputChange(static_cast<ParamID>(parameter),
                                                       static_cast<double>(data1) / info.stepCount, offset);
                break;
            }
            default:
                break;
        }
    }
}
