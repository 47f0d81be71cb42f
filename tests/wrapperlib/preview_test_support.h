// Pieces of the audio preview tests: short MP3 files encoded for the test run, their
// reference decoding, and a small HTTP server that listens on 127.0.0.1 only.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace previewtest
{

// A folder of this test process for its files.
inline std::filesystem::path WorkFolder()
{
    const char* base = std::getenv("KYV_TEST_TMP");
    std::filesystem::path folder = std::filesystem::path(base != nullptr && *base != 0 ? base : "/tmp") /
                                   ("preview-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string ReadFile(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Encodes inSeconds of two sine tones (left inLeftHz at 0.5, right inRightHz at
// 0.25) at 44.1 kHz as a 128 kbit/s MP3 with the lame encoder; returns the file,
// or an empty path when the encoder is missing or fails.
inline std::filesystem::path MakeToneMp3(const std::string& inName, double inLeftHz, double inRightHz,
                                         int inSeconds = 1)
{
    const std::filesystem::path folder = WorkFolder();
    const std::filesystem::path wav = folder / (inName + ".wav");
    const std::filesystem::path mp3 = folder / (inName + ".mp3");
    if (std::filesystem::exists(mp3))
        return mp3;
    constexpr int kRate = 44100;
    juce::AudioBuffer<float> tone(2, kRate * inSeconds);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        tone.setSample(0, i, static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * inLeftHz * t)));
        tone.setSample(1, i,
                       static_cast<float>(0.25 * std::sin(2.0 * juce::MathConstants<double>::pi * inRightHz * t)));
    }
    {
        juce::WavAudioFormat format;
        auto* out = new juce::FileOutputStream(juce::File(wav.string()));
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(out, kRate, 2, 16, {}, 0));
        if (writer == nullptr)
        {
            delete out;
            return {};
        }
        writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples());
    }
    const std::string command = "lame --quiet -b 128 '" + wav.string() + "' '" + mp3.string() + "'";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(mp3))
        return {};
    return mp3;
}

// The whole file decoded by the toolkit's MP3 reader from the local file: what a
// stream of the same bytes must deliver, sample for sample.
inline juce::AudioBuffer<float> DecodeMp3(const std::filesystem::path& inPath)
{
    juce::MP3AudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(new juce::FileInputStream(juce::File(inPath.string())), true));
    if (reader == nullptr)
        throw std::runtime_error("cannot decode " + inPath.string());
    juce::AudioBuffer<float> decoded(2, static_cast<int>(reader->lengthInSamples));
    reader->read(&decoded, 0, decoded.getNumSamples(), 0, true, true);
    return decoded;
}

// Serves fixed answers by path, one connection at a time, on 127.0.0.1.
class LoopbackHttpServer
{
public:
    struct Answer
    {
        int mStatus = 200;
        std::string mContentType;
        std::string mBody;
        // Sends the headers (with the full length) and half of the body, then keeps
        // the connection open until the client closes it, the server stops or ten
        // seconds have passed.
        bool mStallHalfWay = false;
        // Sends the headers (with the full length) and only this many bytes of the
        // body, then closes the connection; negative: the whole body.
        long mCutAfter = -1;
    };

    LoopbackHttpServer()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(mListener, 16) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t length = sizeof address;
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Run(); });
    }

    ~LoopbackHttpServer()
    {
        mStop = true;
        mThread.join();
        ::close(mListener);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Serve(const std::string& inPath, Answer inAnswer)
    {
        std::lock_guard lock(mMutex);
        mAnswers[inPath] = std::move(inAnswer);
    }

    std::string Url(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(mPort) + inPath; }

    int RequestCount(const std::string& inPath)
    {
        std::lock_guard lock(mMutex);
        return mRequests[inPath];
    }

    // Whether the client closed a stalled connection while the server still held it.
    bool StalledConnectionClosedByClient() const { return mStallClosedByClient; }
    // Whether a stalling answer has sent all it ever sends and now holds the connection.
    bool StallReached() const { return mStallReached; }

private:
    void Run()
    {
        while (!mStop)
        {
            pollfd listening{mListener, POLLIN, 0};
            if (::poll(&listening, 1, 20) <= 0)
                continue;
            const int connection = ::accept(mListener, nullptr, nullptr);
            if (connection < 0)
                continue;
            timeval sendLimit{30, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
            Handle(connection);
            ::close(connection);
        }
    }

    void Handle(int inConnection)
    {
        std::string request;
        char chunk[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            pollfd readable{inConnection, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                return;
            const ssize_t got = ::recv(inConnection, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            request.append(chunk, static_cast<std::size_t>(got));
        }
        const std::size_t pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        Answer answer{404, "text/plain", "not found", false};
        {
            std::lock_guard lock(mMutex);
            ++mRequests[path];
            if (const auto found = mAnswers.find(path); found != mAnswers.end())
                answer = found->second;
        }
        const std::string head =
            "HTTP/1.1 " + std::to_string(answer.mStatus) + (answer.mStatus == 200 ? " OK" : " Not Found") +
            "\r\nContent-Type: " + answer.mContentType + "\r\nContent-Length: " + std::to_string(answer.mBody.size()) +
            "\r\nConnection: close\r\n\r\n";
        std::string body = answer.mStallHalfWay ? answer.mBody.substr(0, answer.mBody.size() / 2) : answer.mBody;
        if (answer.mCutAfter >= 0)
            body.resize(std::min(body.size(), static_cast<std::size_t>(answer.mCutAfter)));
        if (!SendAll(inConnection, head + body) || !answer.mStallHalfWay)
            return;
        mStallReached = true;
        for (int held = 0; held < 500 && !mStop; ++held)
        {
            pollfd readable{inConnection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            if (::recv(inConnection, chunk, sizeof chunk, 0) <= 0)
            {
                mStallClosedByClient = true;
                return;
            }
        }
    }

    static bool SendAll(int inConnection, const std::string& inData)
    {
        std::size_t sent = 0;
        while (sent < inData.size())
        {
            const ssize_t done = ::send(inConnection, inData.data() + sent, inData.size() - sent, MSG_NOSIGNAL);
            if (done <= 0)
                return false;
            sent += static_cast<std::size_t>(done);
        }
        return true;
    }

    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mStallClosedByClient{false};
    std::atomic<bool> mStallReached{false};
    std::mutex mMutex;
    std::map<std::string, Answer> mAnswers;
    std::map<std::string, int> mRequests;
    std::thread mThread;
};

} // namespace previewtest
