/*
 * Turns command-line options into a timed list of MIDI packets and parameter settings, then feeds
 * silence or a WAV file through one effect instance and stores the result. ParseRenderOptions has
 * to run first: it sorts the packets by sample, and the block loop in RenderEffect walks that list
 * forward with a single index. Within RenderEffect, state outlives a block through the private
 * field buffers, the bypass value and the packet indices, while the pointer table and the MIDI
 * input are refilled for each block. The parameters are created before the editor and torn down
 * after it.
 */
#include "platform/aax/probe/ProbeRender.h"

#include "platform/aax/AAX_EffectGUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace AaxProbe
{

namespace
{

// Stands behind the three MIDI context fields: input packets, output packets and the transport.
// One class serves all of them, with the unused part left empty: the transport node has no
// packets, and the other two return a null transport.
class MidiNode final : public AAX_IMIDINode
{
public:
    explicit MidiNode(AAX_ITransport* inTransport = nullptr) : mTransport(inTransport) {}
    void SetPackets(std::vector<AAX_CMidiPacket> inPackets)
    {
        // mStream points into mPackets, so both its fields are set again after the move. The
        // buffer holds until the next SetPackets call; an empty list gives size 0 and a null
        // buffer.
        mPackets = std::move(inPackets);
        mStream.mBufferSize = static_cast<std::uint32_t>(mPackets.size());
        mStream.mBuffer = mPackets.empty() ? nullptr : mPackets.data();
    }
    AAX_CMidiStream* GetNodeBuffer() override { return &mStream; }
    // Packets the effect sends are accepted and dropped, so the effect sees success while no MIDI
    // output is recorded.
    AAX_Result PostMIDIPacket(AAX_CMidiPacket*) override { return AAX_SUCCESS; }
    AAX_ITransport* GetTransport() override { return mTransport; }

private:
    AAX_ITransport* mTransport;
    std::vector<AAX_CMidiPacket> mPackets;
    AAX_CMidiStream mStream;
};

// A container without a window: the editor's timer runs, no editor opens.
class WindowlessContainer final : public AAX_IViewContainer
{
public:
    std::int32_t GetType() override { return kType_NULL; }
    void* GetPtr() override { return nullptr; }
    AAX_Result SetViewSize(const AAX_Point&) override { return AAX_SUCCESS; }
    AAX_Result GetModifiers(std::uint32_t* outModifiers) override
    {
        *outModifiers = 0;
        return AAX_SUCCESS;
    }
    AAX_Result HandleParameterMouseDown(AAX_CParamID, std::uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
    AAX_Result HandleParameterMouseDrag(AAX_CParamID, std::uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
    AAX_Result HandleParameterMouseUp(AAX_CParamID, std::uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
};

// Accepts a text only if strtod consumes it to the last character and the result is finite: "0.5"
// passes, while "", "0.5s", "inf" and "nan" fail. outValue is written even on failure, so it has
// meaning only after true.
bool Number(const std::string& inText, double* outValue)
{
    char* end = nullptr;
    *outValue = std::strtod(inText.c_str(), &end);
    return !inText.empty() && end != inText.c_str() && *end == '\0' && std::isfinite(*outValue);
}

// Keeps empty parts, so there is one part more than there are separators: "60::1" gives "60", ""
// and "1". Numbers depends on this, since a missing value then fails in Number instead of shifting
// the ones after it.
std::vector<std::string> Split(const std::string& inText, char inSeparator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t at = inText.find(inSeparator, start);
        parts.push_back(inText.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Numbers separated by ':', each within its range.
bool Numbers(const std::string& inText, std::size_t inCount, std::vector<double>* outValues)
{
    const std::vector<std::string> parts = Split(inText, ':');
    if (parts.size() != inCount)
        return false;
    outValues->clear();
    for (const std::string& part : parts)
    {
        double value = 0.0;
        if (!Number(part, &value))
            return false;
        outValues->push_back(value);
    }
    return true;
}

bool Byte(double inValue, int inMaximum)
{
    return inValue >= 0 && inValue <= inMaximum && inValue == std::floor(inValue);
}

// Writes the low inBytes bytes with the least significant first, the order RIFF files use,
// whatever the machine's own order: 16 in four bytes becomes 10 00 00 00 in hex.
void PutUInt(std::ofstream& ioFile, std::uint32_t inValue, int inBytes)
{
    for (int i = 0; i < inBytes; ++i)
        ioFile.put(static_cast<char>((inValue >> (8 * i)) & 0xFF));
}
} // namespace

bool ParseRenderOptions(const std::vector<std::string>& inOptions, RenderOptions* outOptions, std::string* outError)
{
    RenderOptions& options = *outOptions;
    // Captures options by reference and so reads mRate at the time of the call, not here. That is
    // why it is used only in the second loop: at 48000 Hz, 0.5 s becomes sample 24000, wherever
    // --rate stood on the command line.
    auto at = [&](double inSeconds) { return static_cast<std::int64_t>(std::llround(inSeconds * options.mRate)); };
    // Times are read once the rate is known.
    std::vector<std::pair<std::string, std::string>> timed;
    for (std::size_t i = 0; i < inOptions.size(); ++i)
    {
        const std::string& option = inOptions[i];
        if (option == "--bypass")
        {
            options.mBypass = true;
            continue;
        }
        if (i + 1 >= inOptions.size())
        {
            *outError = option + " needs a value";
            return false;
        }
        const std::string& value = inOptions[++i];
        double number = 0.0;
        // The numeric options below store through a comma expression at the end of an && chain, so
        // a field is assigned only after its range checks pass and keeps its earlier value
        // otherwise.
        bool ok = true;
        if (option == "--out")
            options.mOut = value;
        else if (option == "--in")
            options.mInputWav = value;
        else if (option == "--rate")
            ok = Number(value, &number) && number >= 8000 && number <= 384000 && (options.mRate = float(number), true);
        else if (option == "--block")
            ok = Number(value, &number) && number >= 1 && number <= 65536 && number == std::floor(number) &&
                 (options.mBlock = static_cast<std::int32_t>(number), true);
        else if (option == "--seconds")
            ok = Number(value, &number) && number > 0 && number <= 600 && (options.mSeconds = number, true);
        else if (option == "--tempo")
            ok = Number(value, &number) && number > 0 && number <= 999 && (options.mTempo = number, true);
        else if (option == "--in-stem" || option == "--out-stem")
        {
            const AAX_EStemFormat format = value == "mono"     ? AAX_eStemFormat_Mono
                                           : value == "stereo" ? AAX_eStemFormat_Stereo
                                                               : AAX_eStemFormat_None;
            ok = format != AAX_eStemFormat_None;
            (option == "--in-stem" ? options.mInput : options.mOutput) = format;
        }
        else if (option == "--param")
        {
            const std::size_t equals = value.find('=');
            ok = equals != std::string::npos && Number(value.substr(equals + 1), &number);
            if (ok)
                options.mParams.emplace_back(value.substr(0, equals), number);
        }
        else if (option == "--read")
            options.mReads.push_back(value);
        else if (option == "--note" || option == "--cc" || option == "--bend" || option == "--program" ||
                 option == "--packet")
            timed.emplace_back(option, value);
        else
            ok = false;
        if (!ok)
        {
            *outError = "bad option " + option + " " + value;
            return false;
        }
    }
    for (const auto& [option, value] : timed)
    {
        std::vector<double> v;
        TimedPacket packet;
        bool ok = true;
        if (option == "--note")
        {
            // PITCH:START_S:LENGTH_S:VELOCITY, channel 1.
            ok = Numbers(value, 4, &v) && Byte(v[0], 127) && v[1] >= 0 && v[2] > 0 && Byte(v[3], 127);
            if (ok)
            {
                // One note becomes two packets, on and off. At 48000 Hz, 60:0.5:0.25:100 gives 90
                // 3C 64 at sample 24000 and 80 3C 00 at sample 36000.
                options.mPackets.push_back(
                    {at(v[1]), {0x90, static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[3])}});
                options.mPackets.push_back({at(v[1] + v[2]), {0x80, static_cast<unsigned char>(v[0]), 0}});
            }
        }
        else if (option == "--cc")
        {
            // NUMBER:VALUE:TIME_S
            ok = Numbers(value, 3, &v) && Byte(v[0], 127) && Byte(v[1], 127) && v[2] >= 0;
            if (ok)
                options.mPackets.push_back(
                    {at(v[2]), {0xB0, static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1])}});
        }
        else if (option == "--bend")
        {
            // VALUE (0..16383):TIME_S
            ok = Numbers(value, 2, &v) && Byte(v[0], 16383) && v[1] >= 0;
            if (ok)
            {
                // Splits the 14-bit value into two 7-bit data bytes, low one first, as MIDI wants:
                // the centre 8192 becomes 00 40 in hex, and 16383 becomes 7F 7F.
                const int bend = static_cast<int>(v[0]);
                options.mPackets.push_back(
                    {at(v[1]), {0xE0, static_cast<unsigned char>(bend & 0x7F), static_cast<unsigned char>(bend >> 7)}});
            }
        }
        else if (option == "--program")
        {
            ok = Numbers(value, 2, &v) && Byte(v[0], 127) && v[1] >= 0;
            if (ok)
                options.mPackets.push_back({at(v[1]), {0xC0, static_cast<unsigned char>(v[0]), 0}});
        }
        else
        {
            // SAMPLE:HEX, two to six hex digits.
            const std::vector<std::string> parts = Split(value, ':');
            double sample = 0.0;
            // The position here is a sample number, not a time. Checking for an even count of pure
            // hex digits first lets strtoul below convert each pair without an error test:
            // 480:C005 gives C0 05 00 at sample 480.
            ok = parts.size() == 2 && Number(parts[0], &sample) && sample >= 0 && sample == std::floor(sample) &&
                 parts[1].size() >= 2 && parts[1].size() <= 6 && parts[1].size() % 2 == 0 &&
                 parts[1].find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
            if (ok)
            {
                packet.mSample = static_cast<std::int64_t>(sample);
                for (std::size_t b = 0; b < parts[1].size() / 2; ++b)
                    packet.mData[b] =
                        static_cast<unsigned char>(std::strtoul(parts[1].substr(2 * b, 2).c_str(), nullptr, 16));
                options.mPackets.push_back(packet);
            }
        }
        if (!ok)
        {
            *outError = "bad option " + option + " " + value;
            return false;
        }
    }
    // RenderEffect takes packets from the front until one lies past the block, so the list must be
    // in time order. The stable sort keeps packets of the same sample in command-line order, for
    // instance a --program before a --note that starts with it.
    std::stable_sort(options.mPackets.begin(), options.mPackets.end(),
                     [](const TimedPacket& inA, const TimedPacket& inB) { return inA.mSample < inB.mSample; });
    if (options.mOut.empty())
    {
        *outError = "render needs --out FILE.wav";
        return false;
    }
    return true;
}

bool WriteWav(const std::string& inPath, const std::vector<std::vector<float>>& inChannels, float inRate)
{
    std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const std::uint32_t channels = static_cast<std::uint32_t>(inChannels.size());
    const std::uint32_t frames = channels > 0 ? static_cast<std::uint32_t>(inChannels[0].size()) : 0;
    const std::uint32_t dataBytes = frames * channels * 4;
    file.write("RIFF", 4);
    // The RIFF size counts everything after itself: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the
    // data header, then the samples. One second of stereo at 48000 Hz has 384000 sample bytes, so
    // 384036 is written.
    PutUInt(file, 36 + dataBytes, 4);
    file.write("WAVEfmt ", 8);
    PutUInt(file, 16, 4);
    PutUInt(file, 3, 2); // IEEE float
    PutUInt(file, channels, 2);
    PutUInt(file, static_cast<std::uint32_t>(inRate), 4);
    PutUInt(file, static_cast<std::uint32_t>(inRate) * channels * 4, 4);
    PutUInt(file, channels * 4, 2);
    PutUInt(file, 32, 2);
    file.write("data", 4);
    PutUInt(file, dataBytes, 4);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::uint32_t c = 0; c < channels; ++c)
            file.write(reinterpret_cast<const char*>(&inChannels[c][f]), 4);
    return static_cast<bool>(file);
}

bool ReadWav(const std::string& inPath, std::vector<std::vector<float>>* outChannels, std::string* outError)
{
    std::ifstream file(inPath, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t inAt) {
        return inAt + 4 <= bytes.size()
                   ? static_cast<std::uint32_t>(bytes[inAt] | (bytes[inAt + 1] << 8) | (bytes[inAt + 2] << 16) |
                                                (std::uint32_t(bytes[inAt + 3]) << 24))
                   : 0u;
    };
    auto u16 = [&](std::size_t inAt) { return inAt + 2 <= bytes.size() ? bytes[inAt] | (bytes[inAt + 1] << 8) : 0; };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    {
        *outError = inPath + ": not a WAV file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees at + 8 <= bytes.size(), so the subtraction cannot wrap. A
        // chunk that claims more bytes than remain stops the search and leads to the error at the
        // end.
        if (size > bytes.size() - body)
            break;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16)
        {
            format = u16(body);
            channels = u16(body + 2);
            bits = u16(body + 14);
        }
        else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && channels > 0)
        {
            const int width = bits / 8;
            // Rejecting other sample types here also keeps width above zero for the division
            // below: it can be 2, 3 or 4 bytes. Bytes that do not fill a last whole frame are left
            // out.
            if (!((format == 1 && (bits == 16 || bits == 24)) || (format == 3 && bits == 32)))
                break;
            const std::size_t frames = size / static_cast<std::size_t>(width * channels);
            outChannels->assign(static_cast<std::size_t>(channels), std::vector<float>(frames));
            for (std::size_t f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c)
                {
                    const unsigned char* p = bytes.data() + body + (f * channels + c) * width;
                    float sample = 0.0f;
                    // Integers are scaled so that the lowest value becomes -1.0. The 24-bit bytes
                    // go into the upper three bytes of a 32-bit integer, which puts their sign bit
                    // in place: 00 00 40 becomes 0x40000000, and divided by 2147483648 that is
                    // 0.5.
                    if (format == 3)
                        std::memcpy(&sample, p, 4);
                    else if (bits == 16)
                        sample = static_cast<std::int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
                    else
                        sample = static_cast<float>(
                            static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (std::uint32_t(p[2]) << 24)) /
                            2147483648.0);
                    (*outChannels)[static_cast<std::size_t>(c)][f] = sample;
                }
            return true;
        }
        // RIFF chunks start on even offsets, so an odd size is followed by a pad byte: a chunk at
        // 12 with 5 bytes of data puts the next one at 26.
        at = body + size + (size & 1);
    }
    *outError = inPath + ": no 16-bit, 24-bit or 32-bit float samples";
    return false;
}

int RenderEffect(const AAX_SCollectionRecord& inRecord, const RenderOptions& inOptions, RunLoop* ioRunLoop)
{
    if (inRecord.mEffects.empty() || inRecord.mEffects[0].mComponents.empty() ||
        inRecord.mEffects[0].mComponents[0].mProcesses.empty())
    {
        std::fputs("aax-probe: the module describes no process procedure\n", stderr);
        return 1;
    }
    const AAX_SEffectRecord& effect = inRecord.mEffects[0];
    const AAX_CProcessProc process = effect.mComponents[0].mProcesses[0].mProc;
    AAX_CCreateEffectParametersProc createParameters = nullptr;
    AAX_CCreateEffectGUIProc createGUI = nullptr;
    for (const AAX_SProcPtrRecord& proc : effect.mProcPtrs)
    {
        if (proc.mID == kAAX_ProcPtrID_Create_EffectParameters)
            createParameters = reinterpret_cast<AAX_CCreateEffectParametersProc>(proc.mProc);
        else if (proc.mID == kAAX_ProcPtrID_Create_EffectGUI)
            createGUI = reinterpret_cast<AAX_CCreateEffectGUIProc>(proc.mProc);
    }
    AAX_IEffectParameters* parameters = createParameters != nullptr ? createParameters() : nullptr;
    if (parameters == nullptr)
    {
        std::fputs("aax-probe: no effect parameters were created\n", stderr);
        return 1;
    }
    // The effect is given the controller's address, so the controller must outlive Uninitialize
    // and Release below.
    Controller controller(inOptions.mRate, inOptions.mInput, inOptions.mOutput);
    Transport transport(inOptions.mTempo, inOptions.mRate);
    controller.SetEffectParameters(parameters);
    parameters->Initialize(&controller);
    AAX_IEffectGUI* gui = createGUI != nullptr ? createGUI() : nullptr;
    WindowlessContainer container;
    if (gui != nullptr)
    {
        gui->Initialize(&controller);
        gui->SetViewContainer(&container);
    }
    controller.Pump();
    for (const auto& [identifier, value] : inOptions.mParams)
    {
        const AAX_Result result =
            parameters->UpdateParameterNormalizedValue(identifier.c_str(), value, AAX_eUpdateSource_Parameter);
        controller.Pump();
        std::printf("param \"%s\" = %.6g: result %d\n", identifier.c_str(), value, result);
    }
    if (inOptions.mBypass)
    {
        parameters->UpdateParameterNormalizedValue(cDefaultMasterBypassID, 1.0, AAX_eUpdateSource_Parameter);
        controller.Pump();
    }

    const int inputs = AAX_StemFormatChannelCount(inOptions.mInput);
    const int outputs = AAX_StemFormatChannelCount(inOptions.mOutput);
    const auto frames = static_cast<std::size_t>(std::llround(inOptions.mSeconds * inOptions.mRate));
    std::vector<std::vector<float>> in(static_cast<std::size_t>(inputs), std::vector<float>(frames, 0.0f));
    if (!inOptions.mInputWav.empty())
    {
        std::vector<std::vector<float>> wav;
        std::string error;
        if (!ReadWav(inOptions.mInputWav, &wav, &error))
        {
            std::fprintf(stderr, "aax-probe: %s\n", error.c_str());
            parameters->Release();
            return 1;
        }
        // A file with fewer channels than the input repeats its last one, so mono feeds both sides
        // of a stereo input; surplus channels are ignored. Longer files are cut at the render
        // length and shorter ones are followed by silence. Samples go in one for one, without
        // conversion to the render rate.
        for (std::size_t c = 0; c < in.size() && !wav.empty(); ++c)
        {
            const std::vector<float>& source = wav[std::min(c, wav.size() - 1)];
            std::copy_n(source.begin(), std::min(source.size(), frames), in[c].begin());
        }
    }
    std::vector<std::vector<float>> out(static_cast<std::size_t>(outputs), std::vector<float>(frames, 0.0f));

    // The context fields and the blocks they point to.
    std::int32_t bypass = 0;
    float rate = inOptions.mRate;
    std::int32_t length = 0;
    // Aligned as the records the effect keeps in them.
    alignas(8) unsigned char private7[8];
    alignas(8) unsigned char private9[8];
    alignas(8) unsigned char private10[8];
    // The three blocks start uninitialised and are handed to the effect to fill here, so this has
    // to come before the first process call. They are not reset between blocks, which lets the
    // effect keep its state there.
    parameters->ResetFieldData(7, private7, sizeof private7);
    parameters->ResetFieldData(9, private9, sizeof private9);
    parameters->ResetFieldData(10, private10, sizeof private10);
    MidiNode midiIn, midiOut, transportNode(&transport);
    std::vector<float*> inputPointers(static_cast<std::size_t>(inputs));
    std::vector<float*> outputPointers(static_cast<std::size_t>(outputs));
    void* fields[11] = {};

    std::size_t nextPacket = 0;
    // Index of the first controller packet not yet looked at. It carries on from block to block,
    // so a bypass change queued during one block is picked up at the start of the next.
    std::size_t nextPacketRead = 0;
    // The editor timer is paced by rendered frames, not by the clock: 0.05 s is 2400 frames at
    // 48000 Hz. With blocks of 256 it fires after the tenth block, at 2560 frames, and counts from
    // 0 again.
    const std::size_t timerFrames = static_cast<std::size_t>(inOptions.mRate * 0.05f);
    std::size_t sinceTimer = 0;
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(inOptions.mBlock))
    {
        const std::size_t count = std::min(frames - start, static_cast<std::size_t>(inOptions.mBlock));
        length = static_cast<std::int32_t>(count);
        // The master bypass as the host keeps it: the latest packet of field 0.
        for (; nextPacketRead < controller.Packets().size(); ++nextPacketRead)
        {
            const Packet& packet = controller.Packets()[nextPacketRead];
            if (packet.mField == 0 && packet.mBytes.size() == 4)
                std::memcpy(&bypass, packet.mBytes.data(), 4);
        }
        std::vector<AAX_CMidiPacket> packets;
        for (; nextPacket < inOptions.mPackets.size() &&
               inOptions.mPackets[nextPacket].mSample < static_cast<std::int64_t>(start + count);
             ++nextPacket)
        {
            const TimedPacket& timed = inOptions.mPackets[nextPacket];
            AAX_CMidiPacket packet;
            // Timestamps count from the start of the block: a packet for sample 300 gets 44 in the
            // block that starts at 256. Packets timed past the end of the render are never
            // delivered.
            packet.mTimestamp =
                static_cast<AAX_CTimestamp>(std::max<std::int64_t>(0, timed.mSample - std::int64_t(start)));
            packet.mLength = 3;
            std::memcpy(packet.mData, timed.mData, 3);
            packets.push_back(packet);
        }
        midiIn.SetPackets(std::move(packets));
        transport.SetSample(static_cast<std::int64_t>(start));
        for (int c = 0; c < inputs; ++c)
            inputPointers[static_cast<std::size_t>(c)] = in[static_cast<std::size_t>(c)].data() + start;
        for (int c = 0; c < outputs; ++c)
            outputPointers[static_cast<std::size_t>(c)] = out[static_cast<std::size_t>(c)].data() + start;
        fields[0] = &bypass;
        fields[1] = &rate;
        // The cast picks the interface pointer before the type is lost in void*, so that the field
        // can be read back as an AAX_IMIDINode.
        fields[2] = static_cast<AAX_IMIDINode*>(&midiIn);
        fields[3] = static_cast<AAX_IMIDINode*>(&midiOut);
        fields[4] = static_cast<AAX_IMIDINode*>(&transportNode);
        fields[5] = inputPointers.data();
        fields[6] = outputPointers.data();
        fields[7] = private7;
        fields[8] = &length;
        fields[9] = private9;
        // Field 10 points to the block the effect filled: its private data.
        fields[10] = private10;
        void* instances[1] = {fields};
        process(instances, instances + 1);
        controller.Pump();
        // Run is given the absolute end of this block on the audio timeline in milliseconds, not
        // the block's duration: with blocks of 256 at 48000 Hz, about 5.33, then 10.67.
        if (ioRunLoop != nullptr)
            ioRunLoop->Run(static_cast<double>(start + count) * 1000.0 / inOptions.mRate);
        sinceTimer += count;
        if (gui != nullptr && sinceTimer >= timerFrames)
        {
            gui->TimerWakeup();
            sinceTimer = 0;
        }
    }
    if (gui != nullptr)
    {
        // A last wakeup gives the editor a turn after the final block. It is then taken down in
        // reverse order of its setup, while the parameters still exist.
        gui->TimerWakeup();
        gui->SetViewContainer(nullptr);
        gui->Uninitialize();
        gui->Release();
    }
    for (const std::string& identifier : inOptions.mReads)
    {
        // Reads come after the audio but before Uninitialize, so they show the state the render
        // left. The start value of -1 lies outside the normalized range and stays visible if the
        // call writes nothing.
        double value = -1.0;
        std::string text;
        const AAX_Result result = parameters->GetParameterNormalizedValue(identifier.c_str(), &value);
        parameters->GetParameterValueString(identifier.c_str(), &text);
        std::printf("read \"%s\": result %d, value %.6g \"%s\"\n", identifier.c_str(), result, value, text.c_str());
    }
    parameters->Uninitialize();
    parameters->Release();

    double sum = 0.0;
    float peak = 0.0f;
    for (const auto& channel : out)
        for (const float sample : channel)
        {
            sum += static_cast<double>(sample) * sample;
            peak = std::max(peak, std::fabs(sample));
        }
    // The level covers all channels together, so a signal on one side of a stereo output reads
    // about 3 dB lower than the same signal on both. The two guards avoid dividing by zero with no
    // outputs or no frames.
    const double samples = static_cast<double>(frames) * static_cast<double>(std::max(outputs, 1));
    const double rms = samples > 0 ? std::sqrt(sum / samples) : 0.0;
    if (!WriteWav(inOptions.mOut, out, inOptions.mRate))
    {
        std::fprintf(stderr, "aax-probe: %s could not be written\n", inOptions.mOut.c_str());
        return 1;
    }
    std::printf("rendered %zu frames of %d channels at %g Hz in blocks of %d: rms %.6f, peak %.6f\n", frames, outputs,
                static_cast<double>(inOptions.mRate), inOptions.mBlock, rms, static_cast<double>(peak));
    return 0;
}

} // namespace AaxProbe
