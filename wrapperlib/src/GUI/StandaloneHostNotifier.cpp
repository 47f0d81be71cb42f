/*
 * Sends numbered messages to the standalone host's listener, or holds them until one attaches.
 * Plain payloads pass through Post, which keeps a byte copy per message number, and lists pass
 * through PostList, which keeps the last vector. Attaching replays the kept payloads in ascending
 * message number and then the records; the kept numbers stay behind for a derived class to take.
 * Payloads are handed over by pointer, often to a local of the posting method, so a listener must
 * copy what it needs before it returns.
 */
#include "GUI/StandaloneHostNotifier.h"

#include <cstring>

namespace Vorlake::WrapperLib
{

namespace
{
// The payload as the host reads it: 16 bytes, the first value at offset 0 and the second at offset
// 8.
struct Int64Pair
{
    std::int64_t mFirst;
    std::int64_t mSecond;
};
} // namespace

void StandaloneHostNotifier::Post(std::int32_t inMessage, const void* inPayload, std::size_t inSize, bool inKeep)
{
    if (mListener != nullptr)
    {
        // A size of 0 always becomes a null payload, even when the caller passes a valid pointer
        // such as the c_str() of an empty text.
        mListener->OnStandaloneHostMessage(inMessage, inSize > 0 ? inPayload : nullptr);
        return;
    }
    // The bytes are copied because the payload is usually gone once the caller returns. A later
    // message of the same number replaces the earlier one.
    if (inKeep)
        mStored[inMessage] = std::string(static_cast<const char*>(inPayload), inSize);
}

// An empty list is still a message: the host gets a record with count 0 and a null first entry,
// not a null payload. While nobody listens, an empty list replaces the one that waited.
template <class Entry>
void StandaloneHostNotifier::PostList(std::int32_t inMessage, const std::vector<Entry>& inEntries,
                                      std::vector<Entry>& ioStored)
{
    // While no host listens only the last list waits.
    if (mListener == nullptr)
    {
        ioStored = inEntries;
        return;
    }
    const StandaloneHostList list{static_cast<std::int64_t>(inEntries.size()),
                                  inEntries.empty() ? nullptr : inEntries.data()};
    mListener->OnStandaloneHostMessage(inMessage, &list);
}

void StandaloneHostNotifier::PostTextWithNul(std::int32_t inMessage, const std::string& inText)
{
    // The extra byte is the terminating NUL, so the kept copy carries it too: "ab" is posted as 3
    // bytes. An empty text has size 0 and arrives as null.
    Post(inMessage, inText.c_str(), inText.empty() ? 0 : inText.size() + 1, true);
}

void StandaloneHostNotifier::OpenAudioSettings()
{
    Post(kOpenAudioSettings, nullptr, 0, true);
}

void StandaloneHostNotifier::PostText1(const std::string& inText)
{
    // Only the "nothing" state survives until the host attaches.
    Post(kText1, inText.c_str(), inText.empty() ? 0 : inText.size() + 1, inText.empty());
}

void StandaloneHostNotifier::PostText2(const std::string& inText)
{
    Post(kText2, inText.c_str(), inText.empty() ? 0 : inText.size() + 1, inText.empty());
}

void StandaloneHostNotifier::PostByte4(std::uint8_t inValue)
{
    Post(kByte4, &inValue, 1, true);
}

void StandaloneHostNotifier::PostText5(const std::string& inText)
{
    PostTextWithNul(kText5, inText);
}

void StandaloneHostNotifier::PostText6(const std::string& inText)
{
    PostTextWithNul(kText6, inText);
}

void StandaloneHostNotifier::PostSignal7()
{
    // Kept as an empty string, which attaching turns back into a null payload.
    Post(kSignal7, nullptr, 0, true);
}

void StandaloneHostNotifier::PostBytePair(std::uint8_t inFirst, std::uint8_t inSecond)
{
    const std::uint8_t bytes[2] = {inFirst, inSecond};
    Post(kBytePair, bytes, sizeof bytes, true);
}

void StandaloneHostNotifier::PostTimePair(std::int64_t inFirst, std::int64_t inSecond)
{
    const Int64Pair pair{inFirst, inSecond};
    Post(kTimePair, &pair, sizeof pair, false);
}

void StandaloneHostNotifier::PostMidiMessage(const std::uint8_t* inBytes, std::size_t inLength)
{
    const StandaloneHostMidi message{static_cast<std::int64_t>(inLength), inBytes};
    // Not kept: a copy of the record would hold only the pointer to the caller's bytes, not the
    // bytes themselves.
    Post(kMidiMessage, &message, sizeof message, false);
}

void StandaloneHostNotifier::PostFloat(float inValue)
{
    Post(kFloat, &inValue, sizeof inValue, true);
}

void StandaloneHostNotifier::PostInt(std::int32_t inValue)
{
    Post(kInt, &inValue, sizeof inValue, true);
}

void StandaloneHostNotifier::PostByte12(std::uint8_t inValue)
{
    Post(kByte12, &inValue, 1, true);
}

void StandaloneHostNotifier::PostPointer(const void* inPointer)
{
    // The pointer itself is the payload; it means nothing later, so it is not kept.
    Post(kPointer, &inPointer, sizeof inPointer, false);
}

void StandaloneHostNotifier::PostInputMidiChannel(std::uint8_t inChannel)
{
    Post(kInputMidiChannel, &inChannel, 1, true);
}

void StandaloneHostNotifier::PostRecords(const std::vector<Record>& inRecords)
{
    PostList(kRecords, inRecords, mStoredRecords);
}

void StandaloneHostNotifier::PostNumbers(const std::vector<std::int32_t>& inNumbers)
{
    PostList(kNumbers, inNumbers, mStoredNumbers);
}

void StandaloneHostNotifier::PostSampleRateRange(std::int32_t inMinimum, std::int32_t inMaximum)
{
    const std::int32_t range[2] = {inMinimum, inMaximum};
    // The order also holds for kept messages, since the map is replayed by number: 17 before 18.
    Post(kSampleRateRange, range, sizeof range, true);
    Post(kSampleRateMaximum, &inMaximum, sizeof inMaximum, true);
}

void StandaloneHostNotifier::AttachStandaloneHost(IStandaloneHostListener* inListener)
{
    // Set before the replay, so that whatever the listener posts in reply goes straight to it
    // instead of into the store.
    mListener = inListener;
    if (inListener == nullptr)
        return;
    // Taken out first: a listener that posts back while it receives is served at once.
    std::map<std::int32_t, std::string> stored;
    stored.swap(mStored);
    for (const auto& [message, payload] : stored)
        inListener->OnStandaloneHostMessage(message, payload.empty() ? nullptr : payload.data());
    // An empty vector means that no records were posted or that the last list was empty; neither
    // is announced on attaching.
    if (!mStoredRecords.empty())
    {
        std::vector<Record> records;
        // The swap leaves the member empty, so attaching a second time does not deliver the same
        // records again.
        records.swap(mStoredRecords);
        const StandaloneHostList list{static_cast<std::int64_t>(records.size()), records.data()};
        inListener->OnStandaloneHostMessage(kRecords, &list);
    }
}

} // namespace Vorlake::WrapperLib
