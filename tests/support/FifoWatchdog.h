// A call that could be held by a FIFO nobody writes to, given a time: it runs
// on a thread of its own and, past the time, a writer opened on the FIFO lets
// the held open return, so a hang fails its test instead of stopping the run.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace testsupport
{

// The call's result, or nothing when it was still held after inSeconds.
template <typename Result>
std::optional<Result> RunReleasingFifo(const std::filesystem::path& inFifo, int inSeconds,
                                       std::function<Result()> inCall)
{
    auto done = std::make_shared<std::promise<Result>>();
    std::future<Result> result = done->get_future();
    std::thread([done, call = std::move(inCall)] { done->set_value(call()); }).detach();
    if (result.wait_for(std::chrono::seconds(inSeconds)) == std::future_status::ready)
        return result.get();
    const int writer = ::open(inFifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    result.wait_for(std::chrono::seconds(inSeconds));
    return std::nullopt;
}

} // namespace testsupport
