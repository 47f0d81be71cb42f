// The keyboard map of the test's own X server, changed from outside the
// toolkit (the X headers stay out of the tests' sources).
#pragma once

namespace focustest
{

// Makes the key of X key code inKeyCode type the Latin-1 letter inLetter
// (lower case, Shift upper case). False without a server.
bool MapKeyToLetter(int inKeyCode, char inLetter);

// Makes the key of X key code inKeyCode type the keysyms inPlain and, with
// Shift, inShifted. False without a server.
bool MapKeyToKeysyms(int inKeyCode, unsigned long inPlain, unsigned long inShifted);

} // namespace focustest
