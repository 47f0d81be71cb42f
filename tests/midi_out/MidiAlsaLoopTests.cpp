// The toolkit's MIDI output on a real ALSA sequencer: a port "KYV Loop" of
// our own reads back what the output port sends. Machines without a usable
// sequencer (no /dev/snd/seq, as in containers) skip it, saying why.
#include "Midi/MidiOutputPorts.h"
#include "platform/midi/MidiDevices.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace Vorlake::WrapperLib;

TEST(MidiAlsa, LoopPortReadsBackTheBytes)
{
    if (::access("/dev/snd/seq", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no ALSA sequencer: /dev/snd/seq cannot be opened here";
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        GTEST_SKIP() << "no ALSA sequencer: snd_seq_open failed";
    snd_seq_set_client_name(sequencer, "KYV Loop");
    // The WRITE and SUBS_WRITE capabilities let other clients send to this port and subscribe to
    // it, which makes it a destination that can be listed as an output device.
    const int loop =
        snd_seq_create_simple_port(sequencer, "KYV Loop", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(loop, 0);

    ::unsetenv("KYV_MIDI_OUT_DIR");
    const std::vector<Vorlake::MidiDevices::OutputDeviceInfo> devices = Vorlake::MidiDevices::GetOutputDevices();
    int index = -1;
    // The name is searched for as a substring, since the listed name may hold more than the port's
    // own. The position in this list is the index OpenPortByIndex expects.
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i].mName.find("KYV Loop") != std::string::npos)
            index = static_cast<int>(i);
    ASSERT_GE(index, 0) << "the loop port is not listed";
    JuceMidiOutputPortFactory factory;
    std::unique_ptr<IMidiOutputPort> port = factory.OpenPortByIndex(index);
    ASSERT_NE(port, nullptr);
    const std::vector<std::uint8_t> sent = {0xF0, 0x00, 0x20, 0x6B, 0x02, 0x02, 0x03, 0x05, 0x40, 0xF7};
    ASSERT_TRUE(port->SendMessageNow(juce::MidiMessage(sent.data(), static_cast<int>(sent.size()))));

    std::vector<std::uint8_t> received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // A SysEx message may arrive split over several events, so pieces are appended until the
    // closing 0xF7. The empty check comes first because back() on an empty vector is undefined.
    // The deadline turns a lost message into a failed comparison, not a hang.
    while ((received.empty() || received.back() != 0xF7) && std::chrono::steady_clock::now() < deadline)
    {
        snd_seq_event_t* event = nullptr;
        // The sequencer was opened non-blocking, so a negative result can just mean that nothing
        // has arrived yet. Events of other types are passed over in the same way.
        if (snd_seq_event_input(sequencer, &event) >= 0 && event != nullptr && event->type == SND_SEQ_EVENT_SYSEX)
        {
            // The bytes belong to the sequencer's input buffer, so they are copied before the next
            // read.
            const auto* bytes = static_cast<const std::uint8_t*>(event->data.ext.ptr);
            received.insert(received.end(), bytes, bytes + event->data.ext.len);
        }
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    port.reset();
    snd_seq_close(sequencer);
    EXPECT_EQ(received, sent);
}
