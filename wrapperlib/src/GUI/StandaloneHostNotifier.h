// The one-way channel from the plug-in to the maker's standalone host: the
// plug-in posts numbered messages with small payloads; while the host has not
// attached its listener, the latest payload of each kind waits here and is
// delivered when it attaches.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

class IStandaloneHostListener
{
public:
    virtual ~IStandaloneHostListener() = default;
    // inPayload is null for messages without one; its length follows from the message.
    virtual void OnStandaloneHostMessage(std::int32_t inMessage, const void* inPayload) = 0;
};

// The record of messages 13 and 16: how many entries, and the first one.
struct StandaloneHostList
{
    std::int64_t mCount = 0;
    const void* mFirst = nullptr;
};

// The record of message 3 when it carries MIDI: the length, then the bytes.
struct StandaloneHostMidi
{
    std::int64_t mLength = 0;
    const std::uint8_t* mBytes = nullptr;
};

class StandaloneHostNotifier
{
public:
    enum Message : std::int32_t
    {
        kOpenAudioSettings = 0,
        kText1 = 1,
        kText2 = 2,
        kTimePair = 3,
        kMidiMessage = 3,
        kByte4 = 4,
        kText5 = 5,
        kText6 = 6,
        kSignal7 = 7,
        kBytePair = 8,
        kFloat = 9,
        kInt = 10,
        kPointer = 11,
        kByte12 = 12,
        kRecords = 13,
        kInputMidiChannel = 14,
        kNumbers = 16,
        kSampleRateRange = 17,
        kSampleRateMaximum = 18,
    };
    using Record = std::array<char, 512>;

    virtual ~StandaloneHostNotifier() = default;

    virtual void OpenAudioSettings();                                       // 0
    virtual void PostText1(const std::string& inText);                      // 1, kept only when empty
    virtual void PostText2(const std::string& inText);                      // 2, kept only when empty
    virtual void PostByte4(std::uint8_t inValue);                           // 4
    virtual void PostText5(const std::string& inText);                      // 5
    virtual void PostText6(const std::string& inText);                      // 6
    virtual void PostSignal7();                                             // 7
    virtual void PostBytePair(std::uint8_t inFirst, std::uint8_t inSecond); // 8
    virtual void PostTimePair(std::int64_t inFirst, std::int64_t inSecond); // 3, never kept
    // One MIDI message for the host to feed to the plug-in's MIDI input: message
    // 3 with a StandaloneHostMidi record, delivered at once; dropped while no host listens.
    void PostMidiMessage(const std::uint8_t* inBytes, std::size_t inLength);
    virtual void PostFloat(float inValue);                                // 9
    virtual void PostInt(std::int32_t inValue);                           // 10
    virtual void PostByte12(std::uint8_t inValue);                        // 12
    virtual void PostPointer(const void* inPointer);                      // 11, never kept
    virtual void PostInputMidiChannel(std::uint8_t inChannel);            // 14
    virtual void PostRecords(const std::vector<Record>& inRecords);       // 13
    virtual void PostNumbers(const std::vector<std::int32_t>& inNumbers); // 16
    // Delivers what waited (each kind once, then the record list) and passes
    // later messages on at once; null detaches.
    virtual void AttachStandaloneHost(IStandaloneHostListener* inListener);
    virtual void DetachStandaloneHost() { mListener = nullptr; }
    // The audio rates the host may offer, in Hz: message 17 with the minimum,
    // then message 18 with the maximum. Message 17 carries the maximum too,
    // after the minimum: messages come without their size, and a host that
    // reads the whole range from message 17 (8 bytes, as kyv-host does)
    // would read past a payload of the minimum alone; one that reads only
    // the minimum reads the first 4.
    void PostSampleRateRange(std::int32_t inMinimum, std::int32_t inMaximum);

    IStandaloneHostListener* GetStandaloneHostListener() const { return mListener; }
    // Any numbered message: passed on now, or kept as the latest of its kind.
    void Notify(std::int32_t inMessage, const void* inPayload, std::size_t inSize)
    {
        Post(inMessage, inPayload, inSize, true);
    }

protected:
    // The numbers posted while no host listened: they are the owner's to deliver.
    const std::vector<std::int32_t>& GetStoredNumbers() const { return mStoredNumbers; }
    // Hands them over and forgets them.
    std::vector<std::int32_t> TakeStoredNumbers() { return std::exchange(mStoredNumbers, {}); }

private:
    void Post(std::int32_t inMessage, const void* inPayload, std::size_t inSize, bool inKeep);
    void PostTextWithNul(std::int32_t inMessage, const std::string& inText);
    template <class Entry>
    void PostList(std::int32_t inMessage, const std::vector<Entry>& inEntries, std::vector<Entry>& ioStored);

    IStandaloneHostListener* mListener = nullptr;
    std::map<std::int32_t, std::string> mStored;
    std::vector<Record> mStoredRecords;
    std::vector<std::int32_t> mStoredNumbers;
};

} // namespace Vorlake::WrapperLib
