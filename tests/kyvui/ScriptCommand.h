// kyvui build --script: plays mouse and key events on the built widgets.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI

// One event per line, "#" starts a comment; NAME is a component title, X Y
// are local coordinates, MODS a "+"-joined list of ctrl, shift, alt, right:
//   down NAME X Y [MODS]    press (starts a gesture at X Y)
//   drag NAME X Y [MODS]    move while pressed
//   up NAME X Y [MODS]      release
//   dclick NAME X Y [MODS]  double click
//   wheel NAME DY [MODS]    one wheel step (DY in wheel units, + is up)
//   key NAME KEYS           typed characters, or return / escape / up /
//                           down / left / right / tab / home / end
//   handled NAME KEY        one key (as for key) to the component; prints whether it took it
//   show NAME               prints the widget's view, type and text (a
//                           filter list: its first shown entry and the
//                           names of its visible elements; a multi-column
//                           browser: its selection and columns)
//   call Title.Slot(ARGS)   calls the slot as --call does, printing the call
//   viewx NAME              prints a zoomable component's horizontal view position
//   press POPUP INDEX       clicks a message popup's button INDEX
//   text PARAM              prints a data parameter's block as text
//   exists NAME             prints whether a component of that name is there
//   bounds NAME             prints its bounds in its parent (and " hidden" when it is)
//   value PARAM             prints the parameter's normalised value
//   undo / redo             walks the builder's undo history one step
//   history                 prints the history's entries, "*" before the
//                           current one
//   wait MS                 steps the event clock (no time passes)
//   run MS                  runs the message loop for MS ms of real time
//                           (timers fire, posted change reports arrive)
// NAME may be "OUTER>INNER": the component named INNER under OUTER.
// Every event line moves ioClockNs (when given) on by 20 ms, as the events'
// own times do, so that a history on that clock sees them apart.
// Throws naming the line for a malformed line or an unknown component.
// "Title.Slot(args)": the slot called through a connection from a signal
// without arguments, as a GUI file's connect element would. Throws when the
// call cannot be connected.
void CallUiSlot(Vorlake::JuceVorlakeLib::DeclarativeUI::SShared& ioShared, const std::string& inCall);

void RunUiScript(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const std::string& inPath,
                 std::ostream& ioOut, std::int64_t* ioClockNs = nullptr);
