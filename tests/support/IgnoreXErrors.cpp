// The toolkit leaves X errors to a program that is not an application of its
// own, and Xlib's default handler ends the process on any error, such as a
// query on another program's window that closed meanwhile (several test
// programs share one X server): the test tools ignore them, as a host does.
#include "IgnoreXErrors.h"

#include <X11/Xlib.h>

namespace kyvtest
{
namespace
{
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void IgnoreXErrors()
{
    XSetErrorHandler(IgnoreXError);
}
} // namespace kyvtest
