// Called first in the main of a test program that opens windows on a shared X
// server (Xlib's names stay out of the callers).
#pragma once

namespace kyvtest
{
void IgnoreXErrors();
} // namespace kyvtest
