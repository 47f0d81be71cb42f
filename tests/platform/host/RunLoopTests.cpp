/*
 * Drives kyvhost::RunLoop with a real pipe and a short timer, and checks when handlers are called
 * and that the loop lets go of them. The handlers are reference-counted objects that record what
 * reached them, so the test reads their fields after each idle or settle call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/host/RunLoop.h"

using namespace Steinberg;
using namespace Steinberg::Linux;

namespace
{

class Reader : public FObject, public IEventHandler
{
public:
    void PLUGIN_API onFDIsSet(FileDescriptor fd) override
    {
        char byte;
        if (read(fd, &byte, 1) == 1)
            received += byte;
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(IEventHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
    std::string received;
};

// Unregisters itself from inside its own callback, so the loop must cope with its timer list
// changing while it delivers a tick.
class SelfRemovingTimer : public FObject, public ITimerHandler
{
public:
    explicit SelfRemovingTimer(IRunLoop* loop) : loop(loop) {}
    void PLUGIN_API onTimer() override
    {
        ++ticks;
        loop->unregisterTimer(this);
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
    IRunLoop* loop;
    int ticks = 0;
};

} // namespace

TEST(RunLoop, DescriptorHandlersAndTimers)
{
    IPtr<kyvhost::RunLoop> loop = owned(new kyvhost::RunLoop);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    IPtr<Reader> reader = owned(new Reader);
    EXPECT_EQ(loop->registerEventHandler(reader, fds[0]), kResultTrue);
    EXPECT_EQ(loop->registerEventHandler(reader, -1), kInvalidArgument);
    EXPECT_EQ(loop->idle(0), 0); // nothing to read yet
    ASSERT_EQ(write(fds[1], "k", 1), 1);
    EXPECT_EQ(loop->idle(100), 1);
    EXPECT_EQ(reader->received, "k");
    EXPECT_EQ(loop->unregisterEventHandler(reader), kResultTrue);
    EXPECT_EQ(loop->unregisterEventHandler(reader), kResultFalse);
    // The byte makes the descriptor readable again, so an unchanged received string proves that
    // the handler is really gone.
    ASSERT_EQ(write(fds[1], "v", 1), 1);
    loop->idle(10);
    EXPECT_EQ(reader->received, "k");

    IPtr<SelfRemovingTimer> timer = owned(new SelfRemovingTimer(loop));
    EXPECT_EQ(loop->registerTimer(timer, 0), kInvalidArgument);
    EXPECT_EQ(loop->registerTimer(timer, 2), kResultTrue);
    loop->settle(20);
    EXPECT_EQ(timer->ticks, 1); // it removed itself at the first tick
    EXPECT_TRUE(loop->empty());
    // The one reference left is the test's own; the loop holds none after the timer is
    // unregistered.
    EXPECT_EQ(timer->getRefCount(), 1);
    close(fds[0]);
    close(fds[1]);
}
