/*
 * Plays a text script against a built UI, one verb per line, and writes what the verbs report to a
 * stream. A line is first offered to the verbs that name no component; after that a component name
 * is read and resolved, and the preset verbs, the inspection and key verbs and finally the mouse
 * verbs get their turn. One player object serves the whole script, so the last press position and
 * the event clock carry over from line to line. Failures travel as exceptions, and the first one
 * ends the script with its path and line number attached.
 */
#include "ScriptCommand.h"

#include "PresetScriptVerbs.h"
#include "TutoEditorVerbs.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "MultiColumnBrowser/IMCBBrowser.h"
#include "MultiColumnBrowser/MCBBrowserListContainer.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "PresetBrowser/SmartFilledController.h"
#include "widgets/ResultList.h"
#include "widgets/TextBox.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/views/TextSlider.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "tests/support/TextSliderTyping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <stdexcept>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
// Builds the flags from words joined by "+". A pressed state starts with the left button, and
// "right" swaps that button while keeping the keys: "ctrl+right" gives ctrl and the right button
// when pressed, ctrl alone otherwise. Empty pieces are skipped, so an empty text means just the
// button state; an unknown word throws.
juce::ModifierKeys ParseMods(const std::string& inText, bool inPressed)
{
    int flags = inPressed ? juce::ModifierKeys::leftButtonModifier : 0;
    std::stringstream words(inText);
    std::string word;
    while (std::getline(words, word, '+'))
    {
        if (word == "ctrl")
            flags |= juce::ModifierKeys::ctrlModifier;
        else if (word == "shift")
            flags |= juce::ModifierKeys::shiftModifier;
        else if (word == "alt")
            flags |= juce::ModifierKeys::altModifier;
        else if (word == "right")
            flags = (flags & ~juce::ModifierKeys::leftButtonModifier) |
                    (inPressed ? juce::ModifierKeys::rightButtonModifier : 0);
        else if (!word.empty())
            throw std::runtime_error("unknown modifier " + word);
    }
    return juce::ModifierKeys(flags);
}

// RunUiScript fills the first five members by position in braces, so their order matters; the
// clock keeps its default value.
struct Player
{
    UIBuilder& mBuilder;
    std::ostream& mOut;
    // Optional counter owned by the caller, in nanoseconds; null when nobody needs it.
    std::int64_t* mClockNs;
    // Position and time of the last press. Every event built afterwards carries them, which is how
    // a drag or release knows where it began.
    juce::Point<float> mDown;
    juce::Time mDownTime;
    // Every event gets its own time, so the wheel's repeated-event filter and
    // the double-click timing see distinct events.
    juce::Time mClock = juce::Time::getCurrentTime();

    // A child of that name, depth first.
    static juce::Component* FindChildNamed(juce::Component& inParent, const juce::String& inName)
    {
        // A child's whole subtree is searched before its next sibling, so with repeated names the
        // first in that order wins. The parent itself is not tested.
        for (juce::Component* child : inParent.getChildren())
        {
            if (child->getName() == inName)
                return child;
            if (juce::Component* found = FindChildNamed(*child, inName))
                return found;
        }
        return nullptr;
    }

    // A registered component, else one a widget made itself (the cells of a
    // list row) under a registered one.
    juce::Component& Find(const std::string& inName)
    {
        // "Outer>Inner": the component named Inner under the one named Outer.
        if (const std::size_t at = inName.rfind('>'); at != std::string::npos)
        {
            // Split at the last ">", so deeper paths resolve from the outside in: "A>B>C" first
            // finds "A>B" by this same function, then C below it.
            juce::Component& outer = Find(inName.substr(0, at));
            if (juce::Component* found = FindChildNamed(outer, juce::String(inName.substr(at + 1))))
                return *found;
            throw std::runtime_error("no component " + inName);
        }
        // A registered name wins over a child that happens to bear the same one.
        if (SmartComponent* component = mBuilder.FindComponent(inName))
            return *component;
        for (const auto& [name, component] : mBuilder.GetShared().mComponents)
            if (component != nullptr)
                if (juce::Component* found = FindChildNamed(*component, juce::String(inName)))
                    return *found;
        // Throws rather than returning null, so callers can use the reference without a check.
        throw std::runtime_error("no component " + inName);
    }

    juce::MouseEvent Event(juce::Component& inComponent, juce::Point<float> inAt, juce::ModifierKeys inMods,
                           int inClicks = 1)
    {
        // Moves on before the event is built. A press records the clock first, so with a press
        // time of T the press event carries T+20 ms and the release after it T+40 ms. The last
        // argument of the event marks it as dragged when its position differs from the press
        // position.
        mClock = mClock + juce::RelativeTime::milliseconds(20);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inAt, inMods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, mClock, mDown,
                                mDownTime, inClicks, inAt != mDown);
    }

    // The text is a key name, "ctrl+" with one character, or plain text typed character by
    // character. "return" is one key press, "ctrl+z" one press of Z with the command modifier,
    // which JUCE maps to ctrl except on Apple systems, and "abc" three presses.
    void Key(juce::Component& ioComponent, const std::string& inKeys)
    {
        std::vector<juce::KeyPress> keys;
        if (inKeys == "return")
            keys.emplace_back(juce::KeyPress::returnKey);
        else if (inKeys == "escape")
            keys.emplace_back(juce::KeyPress::escapeKey);
        else if (inKeys == "down")
            keys.emplace_back(juce::KeyPress::downKey);
        else if (inKeys == "up")
            keys.emplace_back(juce::KeyPress::upKey);
        else if (inKeys == "left")
            keys.emplace_back(juce::KeyPress::leftKey);
        else if (inKeys == "right")
            keys.emplace_back(juce::KeyPress::rightKey);
        else if (inKeys == "tab")
            keys.emplace_back(juce::KeyPress::tabKey);
        else if (inKeys == "home")
            keys.emplace_back(juce::KeyPress::homeKey);
        else if (inKeys == "end")
            keys.emplace_back(juce::KeyPress::endKey);
        else if (inKeys.size() == 6 && inKeys.rfind("ctrl+", 0) == 0)
            keys.emplace_back(std::toupper(static_cast<unsigned char>(inKeys[5])), juce::ModifierKeys::commandModifier,
                              static_cast<juce::juce_wchar>(inKeys[5]));
        else
            for (const char c : inKeys)
                keys.emplace_back(static_cast<int>(c), juce::ModifierKeys(), static_cast<juce::juce_wchar>(c));
        // The target is worked out again for each key, because a key may open an editor or move
        // the focus and the next one has to follow it.
        for (const juce::KeyPress& key : keys)
        {
            // The focused component when one has the focus under this
            // display, else the widget itself.
            juce::Component* target = juce::Component::getCurrentlyFocusedComponent();
            // Focus elsewhere in the UI does not count: the keys go to the named component or to
            // something inside it.
            if (target == nullptr || !ioComponent.isParentOf(target))
                target = &ioComponent;
            // An unfocused text box: typing goes into its editor, Return and
            // Escape reach it as from a focused editor.
            if (auto* box = dynamic_cast<TextBox*>(&ioComponent); box != nullptr && target == &ioComponent)
            {
                juce::TextEditor& editor = box->GetEditor();
                if (key.isKeyCode(juce::KeyPress::returnKey))
                    box->textEditorReturnKeyPressed(editor);
                else if (key.isKeyCode(juce::KeyPress::escapeKey))
                    box->textEditorEscapeKeyPressed(editor);
                else
                    editor.insertTextAtCaret(juce::String::charToString(key.getTextCharacter()));
                // The text box has dealt with this key, so it must not be sent a second time
                // below.
                continue;
            }
            // A text field's editor holds the focus once it is open.
            if (auto* field = dynamic_cast<TextSlider*>(&ioComponent); field != nullptr && target == &ioComponent)
                target = &testsupport::TextSliderKeyTarget(*field, key);
            target->keyPressed(key);
        }
    }

    // Prints one line put together from independent casts. A component that fits several of the
    // interfaces gets the part for each, and a plain one just its name.
    void Show(juce::Component& inComponent)
    {
        mOut << inComponent.getName();
        if (auto* slider = dynamic_cast<ISlider*>(&inComponent))
            mOut << " view=" << slider->GetViewName() << " type=" << slider->GetTypeName();
        if (auto* smart = dynamic_cast<SmartComponent*>(&inComponent))
            mOut << " text=" << smart->GetText();
        if (auto* list = dynamic_cast<SimpleFilledComponent*>(&inComponent))
        {
            mOut << " first=" << list->GetFirstVisible() << " visible=";
            std::string names;
            // Elements that are hidden are left out, and the comma comes only once a name is
            // there, so the list has no leading separator.
            for (std::size_t i = 0; i < list->GetShownCount(); ++i)
                if (list->GetElement(i).isVisible())
                    names += (names.empty() ? "" : ",") + list->GetElement(i).GetText();
            mOut << names;
        }
        // A multi-column browser: its selected and pre-selected paths and its columns.
        if (auto* browser = dynamic_cast<IMCBBrowser*>(&inComponent))
        {
            // No node prints as "-", which keeps the field in place.
            const auto path = [](const MCBTreeNode* inNode) { return inNode ? inNode->GetPath(false) : "-"; };
            mOut << " selected=" << path(browser->GetSelectedNode()) << " pre=" << path(browser->GetPreSelectedNode())
                 << " visible=" << (browser->isVisible() ? 1 : 0) << " columns=";
            // Each column reads name:slots:selected:preselected, with a comma in front of all but
            // the first.
            for (const MCBBrowserListContainer* column : browser->GetLists())
                mOut << (column == browser->GetLists().front() ? "" : ",") << column->getName() << ":"
                     << column->GetSlotCount() << ":" << column->GetSelectedIndex() << ":"
                     << column->GetPreSelectedIndex();
        }
        // A list that shows its rows model (the assignment list): its rows
        // (the first three cells joined by ",") and its selection.
        if (auto* rows = dynamic_cast<ISRows*>(&inComponent))
        {
            mOut << " rows=";
            // Rows are separated by semicolons: two rows print as "a,b,c;d,e,f".
            for (std::size_t row = 0; row < rows->GetRowCount(); ++row)
                mOut << (row == 0 ? "" : ";") << rows->GetCellText(static_cast<int>(row), 0) << ","
                     << rows->GetCellText(static_cast<int>(row), 1) << ","
                     << rows->GetCellText(static_cast<int>(row), 2);
            // Only a ResultList has a selection to print; each row number is followed by a space,
            // the last one too.
            if (auto* list = dynamic_cast<ResultList*>(&inComponent))
            {
                mOut << " sel=";
                for (const int row : list->GetSelectedRows())
                    mOut << row << " ";
            }
        }
        mOut << "\n";
    }

    IUndoSystem& History()
    {
        // The undo history is an extra interface that a builder may or may not implement. Lacking
        // the interface and returning no history end in the same exception.
        auto* getter = dynamic_cast<IUndoSystemGetter*>(&mBuilder);
        IUndoSystem* undo = getter != nullptr ? getter->GetUndoSystem() : nullptr;
        if (undo == nullptr)
            throw std::runtime_error("no undo history");
        return *undo;
    }

    // The verbs that name no component; false for the others.
    bool ModelLine(const std::string& inVerb, std::istringstream& ioIn)
    {
        // The tutorial editor's verbs get the first look, so one of them would hide a verb of the
        // same name below. On false the caller reads a component name from this same stream, so a
        // branch may take input only once its verb has matched.
        if (kyvui::TutoEditorVerb(mBuilder, inVerb, ioIn, mOut))
            return true;
        if (inVerb == "undo")
            History().Undo();
        else if (inVerb == "redo")
            History().Redo();
        else if (inVerb == "history")
        {
            IUndoSystem& undo = History();
            // The upper bound is included, so there is one more entry than transactions: two
            // transactions print three lines, with the star at the current index.
            for (int i = 0; i <= undo.GetNumTransactions(); ++i)
                mOut << (i == undo.GetCurrentIndex() ? "* " : "  ") << undo.GetEntryName(i) << "\n";
        }
        else if (inVerb == "wait")
        {
            // Steps the event clock: "wait MS".
            int ms = 0;
            // Negative times are refused, which keeps the event clock from running backwards. No
            // real time passes and no message is delivered here; "run" does that.
            if (!(ioIn >> ms) || ms < 0)
                throw std::runtime_error("wait needs milliseconds");
            mClock = mClock + juce::RelativeTime::milliseconds(ms);
            // One millisecond is 1,000,000 ns, so "wait 500" adds 500,000,000 on top of the step
            // each command line makes. The factor is widened first, as 3000 ms would already
            // overflow a 32-bit product.
            if (mClockNs != nullptr)
                *mClockNs += static_cast<std::int64_t>(ms) * 1'000'000;
        }
        else if (inVerb == "run")
        {
            // Runs the message loop for real time, "run MS": timers fire, posted
            // messages (a text editor's change reports) are delivered.
            int ms = 0;
            if (!(ioIn >> ms) || ms < 0)
                throw std::runtime_error("run needs milliseconds");
            // Leaves the event clock and the caller's counter alone; a script that needs those to
            // move as well uses "wait".
            juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
        }
        else if (inVerb == "call")
        {
            std::string call;
            std::getline(ioIn >> std::ws, call);
            // Echoed before the call, so the line stands ahead of whatever the slot prints and is
            // there even if the call throws.
            mOut << "call " << call << "\n";
            CallUiSlot(mBuilder.GetShared(), call);
        }
        else if (inVerb == "viewx")
        {
            // "viewx NAME": the horizontal view position of a zoomable component.
            std::string name;
            std::getline(ioIn >> std::ws, name);
            auto* zoomable = dynamic_cast<ZoomableComponent*>(&Find(name));
            if (zoomable == nullptr)
                throw std::runtime_error("no zoomable component " + name);
            mOut << "viewx " << name << " = " << zoomable->GetViewport().getViewPositionX() << "\n";
        }
        else if (inVerb == "press")
        {
            // "press POPUP INDEX": a message popup's button clicked as the user does.
            std::string name;
            int index = 0;
            // A number follows the name, so a name with spaces needs quotes here, unlike in the
            // verbs that take the rest of the line as the name.
            ioIn >> std::quoted(name) >> index;
            auto* popup = dynamic_cast<MessagePopup*>(&Find(name));
            if (popup == nullptr)
                throw std::runtime_error("no message popup " + name);
            // Printed before the click, since the click may close the popup or change its texts.
            mOut << "press " << name << " \"" << popup->GetButtonText(index) << "\" (" << popup->GetMessageText()
                 << ")\n";
            popup->ClickButton(index);
        }
        else if (inVerb == "condition")
        {
            // "condition types|subtypes|banks": the condition the selection of
            // that filter of the build's preset browser puts on the presets.
            namespace Filters = Vorlake::JuceVorlakeLib::SearchFilters;
            std::string category;
            ioIn >> category;
            Vorlake::JuceVorlakeLib::IFilterOwner* owner =
                Vorlake::JuceVorlakeLib::ScopedFilterOwner::Find(mBuilder.GetShared());
            const std::pair<const char*, Filters::FiltersCategories> kinds[] = {{"types", Filters::FilterTypes},
                                                                                {"subtypes", Filters::FilterSubtypes},
                                                                                {"banks", Filters::FilterBanks}};
            Vorlake::JuceVorlakeLib::SmartFilledController* filter = nullptr;
            // An unknown word and a build without a filter owner both leave the filter null and
            // end in the exception below.
            for (const auto& [word, kind] : kinds)
                if (category == word && owner != nullptr)
                    filter = owner->GetFilterController(kind);
            if (filter == nullptr)
                throw std::runtime_error("no preset browser filter " + category);
            std::string condition;
            std::string joins;
            // Fills both strings; only the condition is printed.
            filter->BuildCondition(" OR ", condition, joins);
            mOut << "condition " << category << " = " << condition << "\n";
        }
        else if (inVerb == "text")
        {
            // "text PARAM": a data parameter's block read as text.
            auto* builder = dynamic_cast<ModelUIBuilder*>(&mBuilder);
            std::string name;
            std::getline(ioIn >> std::ws, name);
            // Stays -1 without a parameter model, so an id of 0 or more also proves that the
            // builder pointer is set.
            const int id = builder != nullptr ? builder->GetModel().FindId(name) : -1;
            if (id < 0)
                throw std::runtime_error("no parameter " + name);
            const std::vector<std::uint8_t> bytes = builder->GetModel().GetData(id);
            std::string text(bytes.begin(), bytes.end());
            // Cuts the text at its first zero byte: the four bytes 'A', 'b', 0, 0 leave "Ab".
            // Without this the padding would be printed as well.
            text.resize(std::strlen(text.c_str()));
            mOut << "text " << name << " = \"" << text << "\"\n";
        }
        else if (inVerb == "set")
        {
            // Sets a parameter as the plug-in would and tells its views:
            // "set VALUE NAME" (the normalised value first, the name may
            // hold spaces).
            auto* builder = dynamic_cast<ModelUIBuilder*>(&mBuilder);
            float value = 0.0f;
            std::string name;
            // The value stands first because the name takes all that remains of the line.
            if (!(ioIn >> value))
                throw std::runtime_error("set needs a value, then a parameter name");
            std::getline(ioIn >> std::ws, name);
            const int id = builder != nullptr ? builder->GetModel().FindId(name) : -1;
            if (id == -1)
                throw std::runtime_error("no parameter " + name);
            builder->GetModel().SetValue(id, value, true);
        }
        else if (inVerb == "value")
        {
            auto* builder = dynamic_cast<ModelUIBuilder*>(&mBuilder);
            std::string name;
            std::getline(ioIn >> std::ws, name);
            // The inner lookup turns the name into an id, the outer one the id into the parameter;
            // a null from either case is reported as a missing parameter.
            ParameterModel::Parameter* parameter =
                builder != nullptr ? builder->GetModel().Find(builder->GetModel().FindId(name)) : nullptr;
            if (parameter == nullptr)
                throw std::runtime_error("no parameter " + name);
            // Six decimals, so 0.5 prints as 0.500000.
            mOut << "value " << name << " = " << juce::String(parameter->mValue, 6).toStdString() << "\n";
        }
        else
            return false;
        return true;
    }

    // Tries the groups of verbs in a fixed order and returns at the first match. Each stage reads
    // on from where the previous one left the stream, so moving a stage changes what the later
    // ones read.
    void Line(const std::string& inLine)
    {
        std::istringstream in(inLine);
        std::string verb;
        std::string name;
        in >> verb;
        // Blank lines and lines whose first word starts with "#" are skipped before the counter
        // moves, so they cost no time.
        if (verb.empty() || verb[0] == '#')
            return;
        // Steps 20 ms for every command line, whatever its verb, before the verb runs. The event
        // clock is separate and moves only with mouse events and "wait".
        if (mClockNs != nullptr)
            *mClockNs += 20'000'000;
        if (ModelLine(verb, in))
            return;
        in >> std::quoted(name);
        // Has to come before the general lookup below, which would throw for the very name this
        // verb asks about.
        if (verb == "exists")
        {
            // "exists NAME": whether such a component is there (shown or not).
            bool found = true;
            // Find reports a missing component only by throwing, so the exception is the answer
            // "no" here.
            try
            {
                Find(name);
            }
            catch (const std::runtime_error&)
            {
                found = false;
            }
            mOut << "exists " << name << " = " << (found ? 1 : 0) << "\n";
            return;
        }
        juce::Component& component = Find(name);
        // Comes after the lookup because these verbs act on a component, and before the verbs
        // below, so a preset verb would win over one of the same name.
        if (kyvui::PresetScriptVerb(verb, component, in, mOut))
            return;
        if (verb == "show")
            return Show(component);
        if (verb == "bounds")
        {
            // "bounds NAME": where the component is in its parent, and whether it is visible.
            const juce::Rectangle<int> b = component.getBounds();
            mOut << "bounds " << name << " = " << b.getX() << "," << b.getY() << "," << b.getWidth() << ","
                 << b.getHeight() << (component.isVisible() ? "" : " hidden") << "\n";
            return;
        }
        if (verb == "handled")
        {
            // "handled NAME KEY": one key to the component itself, and whether it took it.
            std::string key;
            in >> key;
            // Five names are recognised; anything else is sent as escape.
            const juce::KeyPress press = key == "left"     ? juce::KeyPress(juce::KeyPress::leftKey)
                                         : key == "right"  ? juce::KeyPress(juce::KeyPress::rightKey)
                                         : key == "up"     ? juce::KeyPress(juce::KeyPress::upKey)
                                         : key == "down"   ? juce::KeyPress(juce::KeyPress::downKey)
                                         : key == "return" ? juce::KeyPress(juce::KeyPress::returnKey)
                                                           : juce::KeyPress(juce::KeyPress::escapeKey);
            // Skips the focus lookup that "key" makes, so the result is the component's own.
            mOut << "handled " << key << " = " << (component.keyPressed(press) ? 1 : 0) << "\n";
            return;
        }
        if (verb == "key")
        {
            // Read as a single word, so the typed text cannot hold spaces.
            std::string keys;
            in >> keys;
            return Key(component, keys);
        }
        if (verb == "wheel")
        {
            float dy = 0.0f;
            std::string mods;
            if (!(in >> dy))
                throw std::runtime_error("wheel needs a delta");
            in >> mods;
            // The braces zero the other fields, so the event carries a vertical movement and
            // nothing else.
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = dy;
            const juce::Point<float> centre = component.getLocalBounds().getCentre().toFloat();
            // The press position is put at the same point, otherwise the event would count as
            // dragged from wherever the last press was.
            mDown = centre;
            component.mouseWheelMove(Event(component, centre, ParseMods(mods, false)), wheel);
            return;
        }
        float x = 0.0f;
        float y = 0.0f;
        std::string mods;
        // Every verb that gets this far needs coordinates, measured from the component's own top
        // left corner. An unknown verb without them is therefore reported as lacking X Y, and as
        // unknown only when they are given.
        if (!(in >> x >> y))
            throw std::runtime_error(verb + " needs X Y");
        in >> mods;
        const juce::Point<float> at(x, y);
        // The keys held, as the toolkit keeps them for code that asks while
        // it handles the event (additive selection with ctrl held).
        juce::ModifierKeys::currentModifiers = ParseMods(mods, verb == "down" || verb == "drag");
        if (verb == "down")
        {
            // Both are set before the event is built, since the event copies them. After "down" at
            // 10,10 a "drag" to 30,10 carries 10,10 as its start and is marked as dragged.
            mDown = at;
            mDownTime = mClock;
            component.mouseDown(Event(component, at, ParseMods(mods, true)));
        }
        else if (verb == "drag")
            component.mouseDrag(Event(component, at, ParseMods(mods, true)));
        else if (verb == "up")
            component.mouseUp(Event(component, at, ParseMods(mods, false)));
        else if (verb == "enter" || verb == "exit")
        {
            // The pointer entering or leaving the component reaches the
            // groups that watch its subtree, as JUCE hands them on; the
            // groups tell their owners once the message loop runs.
            const juce::MouseEvent event = Event(component, at, ParseMods(mods, false));
            // Walks from the component up to the top, so nested groups are all told, the innermost
            // first. Each gets the event converted to its own coordinates.
            for (juce::Component* c = &component; c != nullptr; c = c->getParentComponent())
                if (auto* group = dynamic_cast<MouseEnterGroup*>(c))
                {
                    if (verb == "enter")
                        group->GetMouseListener().mouseEnter(event.getEventRelativeTo(c));
                    else
                        group->GetMouseListener().mouseExit(event.getEventRelativeTo(c));
                }
            // Runs the loop for 20 ms so that the groups' messages can arrive before the next
            // script line looks at the result.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        else if (verb == "dclick")
        {
            // Sends the double click alone, with a click count of 2; a script that needs the press
            // and release around it has to write them out.
            mDown = at;
            mDownTime = mClock;
            component.mouseDoubleClick(Event(component, at, ParseMods(mods, false), 2));
        }
        else
            throw std::runtime_error("unknown event " + verb);
    }
};
} // namespace

// Calls a slot by way of the normal connection code: a one-off signal is connected to the slot
// text and fired once, so the arguments are read just as in any other connection. The text is
// split at the first dot: "Mixer.SetGain(0.5)" gives the title Mixer and the slot SetGain(0.5),
// and later dots stay in the arguments.
void CallUiSlot(SShared& ioShared, const std::string& inCall)
{
    const std::size_t dot = inCall.find('.');
    if (dot == std::string::npos)
        throw std::runtime_error("kyvui: --call expects Title.Slot(args), got " + inCall);
    Signals caller;
    SignalOf<void()> signal;
    // The signal is registered under the name that Connect is given below, so this has to happen
    // first.
    caller.RegisterSignal<void()>("Call", &signal);
    SignalConnector connector(&caller, &ioShared.GetSlotsByName(inCall.substr(0, dot)));
    // A failed connection throws before the signal fires, so a wrong call does not pass unnoticed.
    if (!connector.Connect("Call", inCall.substr(dot + 1)))
        throw std::runtime_error("kyvui: cannot call " + inCall);
    signal();
}

// Runs the lines in order until the end of the file or the first failure; effects of the lines
// before a failure remain. The clock pointer may be null.
void RunUiScript(UIBuilder& ioBuilder, const std::string& inPath, std::ostream& ioOut, std::int64_t* ioClockNs)
{
    std::ifstream file(inPath);
    if (!file)
        throw std::runtime_error("kyvui: cannot read script " + inPath);
    // Made once for the whole file, as "drag" and "up" rely on the press that an earlier line
    // recorded.
    Player player{ioBuilder, ioOut, ioClockNs, {}, {}};
    std::string line;
    int number = 0;
    while (std::getline(file, line))
    {
        // Counted before the line is played, blank and comment lines included, so the number
        // matches what a text editor shows, starting at 1.
        ++number;
        try
        {
            player.Line(line);
        }
        catch (const std::exception& error)
        {
            throw std::runtime_error("kyvui: script " + inPath + " line " + std::to_string(number) + ": " +
                                     error.what());
        }
    }
}
