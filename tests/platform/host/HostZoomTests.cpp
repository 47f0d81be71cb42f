#include <gtest/gtest.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/host/HostError.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Snapshot.h"
#include "platform/vst3/pluginview.h"

using namespace Steinberg;
using namespace Steinberg::Linux;
using kyvhost::RunLoop;

namespace
{

const ViewRect kSizes[] = {{0, 0, 800, 600}, {0, 0, 1000, 750}, {0, 0, 1200, 900}, {0, 0, 1600, 1200}};

// An editor whose zoom keys step through four sizes, resizing as it handles
// the key, and which, once it first reaches its largest size, hands the loop
// work of its own that cuts its height (as an editor fitting itself to a
// short screen on a poll after it opened).
class ZoomingView : public CPluginView, public IEventHandler
{
public:
    ZoomingView(RunLoop& loop, bool cutsLargest) : mLoop(loop), mCutsLargest(cutsLargest)
    {
        setRect(kSizes[0]);
        if (pipe(mPipe) != 0)
            mPipe[0] = mPipe[1] = -1;
    }
    ~ZoomingView() override
    {
        mLoop.unregisterEventHandler(this);
        close(mPipe[0]);
        close(mPipe[1]);
    }

    tresult PLUGIN_API onKeyDown(char16 key, int16, int16) override
    {
        const int next = mStep + (key == '+' ? 1 : key == '-' ? -1 : 0);
        // Past either end the key changes nothing.
        if (next < 0 || next >= int(std::size(kSizes)) || next == mStep)
            return kResultTrue;
        mStep = next;
        setRect(kSizes[mStep]);
        if (mCutsLargest && !mCut && mStep + 1 == int(std::size(kSizes)))
        {
            mCut = true;
            mLoop.registerEventHandler(this, mPipe[0]);
            const char byte = 1;
            EXPECT_EQ(write(mPipe[1], &byte, 1), 1);
        }
        return kResultTrue;
    }
    void PLUGIN_API onFDIsSet(FileDescriptor fd) override
    {
        char byte;
        EXPECT_EQ(read(fd, &byte, 1), 1);
        mLoop.unregisterEventHandler(this);
        ViewRect cut = getRect();
        cut.bottom = cut.top + 1150;
        setRect(cut);
    }

    DEFINE_INTERFACES
    DEF_INTERFACE(IEventHandler)
    END_DEFINE_INTERFACES(CPluginView)
    REFCOUNT_METHODS(CPluginView)

private:
    RunLoop& mLoop;
    bool mCutsLargest;
    bool mCut = false;
    int mStep = 0;
    int mPipe[2] = {-1, -1};
};

// The zoom's steps are the sizes the editor takes for its keys: work the
// editor does afterwards on its own (a later cut of the largest size's
// height) neither stops the walk short of the asked size nor shows in the
// sizes a refused zoom names.
TEST(KyvHostZoom, StepsAreTheSizesTheEditorTakesForItsKeys)
{
    struct Case
    {
        bool cutsLargest;
        int percent;
        ViewRect wanted;
        std::string error; // empty: the asked size is reached
    };
    const std::string offered = "it offers 800x600, 1000x750, 1200x900, 1600x1200";
    for (const Case& c : {
             Case{false, 200, {0, 0, 1600, 1200}, ""},
             Case{true, 200, {0, 0, 1600, 1200}, ""},
             Case{true, 150, {0, 0, 1200, 900}, ""},
             Case{true, 130, {0, 0, 1040, 780}, offered + " (nearest 1000x750)"},
             Case{true, 250, {0, 0, 2000, 1500}, offered + " (nearest 1600x1200)"},
         })
    {
        SCOPED_TRACE(std::to_string(c.percent) + "%" + (c.cutsLargest ? ", largest cut later" : ""));
        IPtr<RunLoop> loop = owned(new RunLoop);
        IPtr<ZoomingView> view = owned(new ZoomingView(*loop, c.cutsLargest));
        std::string error;
        try
        {
            kyvhost::zoomEditorTo(*view, *loop, c.wanted, c.percent);
        }
        catch (const kyvhost::HostError& e)
        {
            error = e.what();
        }
        if (c.error.empty())
        {
            EXPECT_EQ(error, "");
            // At the asked step; its height may have been cut since.
            EXPECT_EQ(view->getRect().getWidth(), c.wanted.getWidth());
        }
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
