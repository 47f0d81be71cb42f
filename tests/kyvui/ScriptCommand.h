// kyvui build --script: plays mouse and key events on the built widgets.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class UIBuilder;
}

// One event per line, "#" starts a comment; NAME is a component title, X Y
// are local coordinates, MODS a "+"-joined list of ctrl, shift, alt, right:
//   down NAME X Y [MODS]    press (starts a gesture at X Y)
//   drag NAME X Y [MODS]    move while pressed
//   up NAME X Y [MODS]      release
//   dclick NAME X Y [MODS]  double click
//   wheel NAME DY [MODS]    one wheel step (DY in wheel units, + is up)
//   key NAME KEYS           typed characters, or return / escape / up / down /
//                           left / right
//   handled NAME KEY        one key (as for key) to the component; prints whether it took it
//   call TITLE.SLOT(ARGS)   calls a slot, as --call does
//   run MS                  runs the message loop that long (timers fire)
//   viewx NAME              prints a zoomable component's horizontal view position
//   press POPUP INDEX       clicks a message popup's button INDEX
//   text PARAM              prints a data parameter's block as text
//   show NAME               prints the widget's view, type and text
//   exists NAME             prints whether a component of that name is there
//   bounds NAME             prints its bounds in its parent (and " hidden" when it is)
//   value PARAM             prints the parameter's normalised value
//   undo / redo             walks the builder's undo history one step
//   history                 prints the history's entries, "*" before the
//                           current one
// NAME may be "OUTER>INNER": the component named INNER under OUTER.
// Every event line moves ioClockNs (when given) on by 20 ms, as the events'
// own times do, so that a history on that clock sees them apart.
// Throws naming the line for a malformed line or an unknown component.
void RunUiScript(Vorlake::JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const std::string& inPath,
                 std::ostream& ioOut, std::int64_t* ioClockNs = nullptr);
