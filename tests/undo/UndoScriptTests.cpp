// The recording rules of the undo history as scripted sequences: each script is
// a list of steps (time passing, parameter edits, gestures, transactions,
// undo and redo) with checks of the history's entry names and current index.

#include "UndoTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace undotest;
using Names = std::vector<std::string>;

// Each value has its own case in RunScript. That switch has no default, so a value added here
// without a case would pass as a step that does nothing.
enum class Op
{
    Wait,  // mMs
    Init,  // mParam := mValue without recording
    Edit,  // mParam := mValue, recorded
    Begin, // gesture of mParam
    End,   // end of mParam's gesture
    Undo,
    Redo,
    // Entry 0 is the initial state, so with three recorded transactions the valid entries are 0 to
    // 3.
    GoTo, // mParam is the entry
    Clear,
    Propose,  // mName
    Open,     // BeginTransaction(mName, mFlag)
    Close,    // EndTransaction(mFlag)
    Enable,   // SetEnabled(mFlag)
    Check,    // entry names mNames, current index mIndex, optional value of mParam
    CheckNew, // WillStartNewTransaction() == mFlag
    User,     // a user's operation mName (a click) that sets mParam to mValue
};

// One flat record serves all operations. A step fills only the fields that its operation reads and
// the others keep their defaults, so a field means nothing without looking at mOp.
struct Step
{
    Op mOp = Op::Wait;
    std::uint32_t mParam = 0;
    float mValue = 0.f;
    std::int64_t mMs = 0;
    std::string mName;
    bool mFlag = false;
    Names mNames;
    std::int32_t mIndex = 0;
    // Left empty, the check compares only names and index; set, it also compares the value of
    // mParam.
    std::optional<float> mExpectedValue;
};

Step Make(Op inOp, std::uint32_t inParam = 0, float inValue = 0.f)
{
    Step step;
    step.mOp = inOp;
    step.mParam = inParam;
    step.mValue = inValue;
    return step;
}
Step Wait(std::int64_t inMs)
{
    Step step = Make(Op::Wait);
    step.mMs = inMs;
    return step;
}
Step Init(std::uint32_t inParam, float inValue)
{
    return Make(Op::Init, inParam, inValue);
}
Step Edit(std::uint32_t inParam, float inValue)
{
    return Make(Op::Edit, inParam, inValue);
}
Step Begin(std::uint32_t inParam)
{
    return Make(Op::Begin, inParam);
}
Step End(std::uint32_t inParam)
{
    return Make(Op::End, inParam);
}
Step DoUndo()
{
    return Make(Op::Undo);
}
Step DoRedo()
{
    return Make(Op::Redo);
}
Step GoTo(std::uint32_t inEntry)
{
    return Make(Op::GoTo, inEntry);
}
Step DoClear()
{
    return Make(Op::Clear);
}
// The flag is read differently by each operation: undo in reverse for Open, merging allowed for
// Close, on or off for Enable, and the expected answer for CheckNew.
Step Named(Op inOp, std::string inName, bool inFlag)
{
    Step step = Make(inOp);
    step.mName = std::move(inName);
    step.mFlag = inFlag;
    return step;
}
Step Propose(std::string inName)
{
    // The flag is only a filler, as RunScript does not read it for a proposal.
    return Named(Op::Propose, std::move(inName), false);
}
Step Open(std::string inName, bool inUndoInReverse)
{
    return Named(Op::Open, std::move(inName), inUndoInReverse);
}
Step Close(bool inAllowMerge)
{
    return Named(Op::Close, {}, inAllowMerge);
}
Step Enable(bool inOn)
{
    return Named(Op::Enable, {}, inOn);
}
Step WillStartNew(bool inExpected)
{
    return Named(Op::CheckNew, {}, inExpected);
}
Step User(std::string inName, std::uint32_t inParam, float inValue)
{
    Step step = Make(Op::User, inParam, inValue);
    step.mName = std::move(inName);
    return step;
}
// The names include the initial state as entry 0, so an index of 1 means that the first
// transaction is applied and any later ones are still to be redone.
Step Check(Names inNames, std::int32_t inIndex)
{
    Step step = Make(Op::Check);
    step.mNames = std::move(inNames);
    step.mIndex = inIndex;
    return step;
}
Step CheckValue(Names inNames, std::int32_t inIndex, std::uint32_t inParam, float inValue)
{
    // The check is built first and then extended, so the names and the index are compared in the
    // same way with or without a value.
    Step step = Check(std::move(inNames), inIndex);
    step.mParam = inParam;
    step.mExpectedValue = inValue;
    return step;
}

constexpr std::uint32_t kCutoff = FakeParams::kCutoff;
constexpr std::uint32_t kMode = FakeParams::kMode;
const std::string kInitial = "Initial State";

struct Script
{
    const char* mTitle;
    std::vector<Step> mSteps;
};

// Each script gets its own history, clock and parameters, so scripts can be added, removed or
// reordered without changing each other's results.
void RunScript(const Script& inScript)
{
    UndoFixture fixture;
    FakeParams params;
    UndoSystem& undo = fixture.mUndo;
    int stepNumber = 0;
    for (const Step& step : inScript.mSteps)
    {
        ++stepNumber;
        // All scripts run inside one test, so a failure is found by this trace: it gives the title
        // and the step, counted from 1. It is renewed on each pass of the loop.
        SCOPED_TRACE(std::string(inScript.mTitle) + ", step " + std::to_string(stepNumber));
        switch (step.mOp)
        {
            case Op::Wait:
                // Time moves only through the fixture's clock, so the limits are hit exactly and
                // without sleeping: changes 100 ms apart share a transaction, while changes 200 ms
                // apart do not.
                fixture.mClock.AdvanceMs(step.mMs);
                break;
            case Op::Init:
                // The value is written past the history and becomes the old value of the next
                // edit: Init 0.1 followed by Edit 0.2 gives "0.10 Hz > 0.20 Hz".
                params.mValues[step.mParam] = step.mValue;
                break;
            case Op::Edit:
                // The parameter takes the new value even when the history refuses the change. In
                // the echo script 0.25 arrives 100 ms after an undo and is not recorded, yet the
                // next entry starts from 0.25 and not from 0.20.
                params.Edit(undo, step.mParam, step.mValue);
                break;
            case Op::Begin:
                // An open gesture holds its transaction open past the merge window: edits 300 and
                // 400 ms apart still become one change, from 0.20 to 0.70.
                undo.BeginParamGesture(static_cast<std::int32_t>(step.mParam));
                break;
            case Op::End:
                // The end of a gesture does two things. It removes a transaction whose change came
                // back to its start, as with 0.2, 0.6, 0.2, which reads "<Empty Transaction>"
                // until then. It also restarts the merge window, so an edit 100 ms later still
                // joins.
                undo.EndParamGesture(static_cast<std::int32_t>(step.mParam));
                break;
            case Op::Undo:
                // An undo keeps the later entries for a redo until a new change is recorded. From
                // index 1 of 0.1 > 0.2 > 0.3, an edit to 0.5 replaces the second entry with "0.20
                // Hz > 0.50 Hz".
                undo.Undo();
                break;
            case Op::Redo:
                undo.Redo();
                break;
            case Op::GoTo:
                // An entry beyond the history is ignored and not clamped: with entries 0 to 3,
                // going to 4 leaves the index where it was.
                undo.GoTo(step.mParam);
                break;
            case Op::Clear:
                // Clearing also starts a quiet period of 3 s: an edit 2900 ms later is dropped and
                // one 200 ms after that is recorded. Edits inside a gesture and user operations
                // are recorded even during that time.
                undo.Clear();
                break;
            case Op::Propose:
                // A proposal opens nothing by itself; it waits for a change within 120 ms. That
                // change then starts a new transaction under the proposed name, even where it
                // would have merged with the previous one. After 150 ms, or while a transaction is
                // open, the proposal has no effect.
                undo.ProposeTransactionName(step.mName);
                break;
            case Op::Open:
                // While the transaction is open, changes join it whatever the time between them,
                // even 1000 ms, and the name given here stays.
                undo.BeginTransaction(step.mName, step.mFlag);
                break;
            case Op::Close:
                // With true, later changes may still join within the merge window: one after 50 ms
                // does, one 500 ms after that does not. With false, even a change 10 ms later
                // opens its own transaction.
                undo.EndTransaction(step.mFlag);
                break;
            case Op::Enable:
                undo.SetEnabled(step.mFlag);
                break;
            case Op::Check:
                // These are expectations and not assertions, so a failed check does not hide the
                // results of the steps after it.
                EXPECT_EQ(EntryNames(undo), step.mNames);
                EXPECT_EQ(undo.GetCurrentIndex(), step.mIndex);
                if (step.mExpectedValue)
                {
                    EXPECT_FLOAT_EQ(params.Value(step.mParam), *step.mExpectedValue);
                }
                break;
            case Op::CheckNew:
                // The answer is false while recording is off and during the echo time after an
                // undo: 100 ms after the undo it is false, and at exactly 120 ms it is true.
                EXPECT_EQ(undo.WillStartNewTransaction(), step.mFlag);
                break;
            case Op::User:
            {
                const std::uint32_t id = step.mParam;
                // The old value has to be read before the write below, otherwise undo would
                // restore the new value.
                const float before = params.Value(id);
                const float after = step.mValue;
                // Each call makes a separate action with its own copies of the id and the value,
                // because the history runs it long after this step is over. The parameters are
                // held by reference, so the actions may run only while this function's params
                // exist.
                const auto set = [&params, id](float inValue) {
                    return [&params, id, inValue] {
                        params.mValues[id] = inValue;
                        // True tells the history that the action is complete, so an undo or redo
                        // of it finishes at once and does not wait.
                        return true;
                    };
                };
                // The value is set here and not by the history, so the operation takes effect even
                // when recording is off and no entry is made.
                params.mValues[id] = after;
                // The redo action comes first and the undo action second; swapped, an undo would
                // apply the new value again. A user operation never merges: two of them 10 ms
                // apart are two entries.
                undo.AddUserLambdaChange(set(after), set(before), step.mName);
                break;
            }
        }
    }
    // No script may end with an undo or redo still under way.
    EXPECT_FALSE(undo.IsBusy());
}

// Each script sets its start values, acts, and states the whole expected list of entries, so an
// unwanted extra entry fails as surely as a missing one. To add a rule, add a script with times on
// both sides of its limit.
const std::vector<Script>& Scripts()
{
    // The Mode texts follow from three list items, Saw, Square and Noise: the value times three,
    // cut to a whole number, picks the item. So 0.5 gives 1.5, item 1, Square, and 1.0 gives 3,
    // which is held at the last item, Noise. Building the list once also keeps the returned
    // reference valid for the whole run.
    static const std::vector<Script> scripts = {
        {"one gesture through many values is one change from the first to the last value",
         {Init(kCutoff, 0.2f), Begin(kCutoff), Edit(kCutoff, 0.3f), Wait(300), Edit(kCutoff, 0.5f), Wait(400),
          Edit(kCutoff, 0.7f), End(kCutoff), Check({kInitial, "Cutoff : 0.20 Hz > 0.70 Hz"}, 1)}},

        {"a gesture that ends where it started leaves nothing once it ends",
         {Init(kCutoff, 0.2f), Begin(kCutoff), Edit(kCutoff, 0.6f), Wait(300), Edit(kCutoff, 0.2f),
          Check({kInitial, "<Empty Transaction>"}, 1), End(kCutoff), Check({kInitial}, 0)}},

        {"changes 100 ms apart join one transaction",
         {Init(kCutoff, 0.1f), Init(kMode, 0.f), Edit(kCutoff, 0.4f), Wait(100), Edit(kMode, 0.5f),
          Check({kInitial, "Cutoff : 0.10 Hz > 0.40 Hz | Mode : Saw > Square"}, 1)}},

        {"changes 200 ms apart form two transactions",
         {Init(kCutoff, 0.1f), Init(kMode, 0.f), Edit(kCutoff, 0.4f), Wait(200), Edit(kMode, 1.f),
          Check({kInitial, "Cutoff : 0.10 Hz > 0.40 Hz", "Mode : Saw > Noise"}, 2)}},

        {"a second move of the same knob in the merge window merges into its change",
         {Init(kCutoff, 0.1f), Init(kMode, 0.f), Edit(kCutoff, 0.4f), Wait(50), Edit(kMode, 0.5f), Wait(50),
          Edit(kCutoff, 0.9f), Check({kInitial, "Cutoff : 0.10 Hz > 0.90 Hz | Mode : Saw > Square"}, 1)}},

        {"a change after an undo drops the redo tail and opens a new transaction",
         {Init(kCutoff, 0.1f), Edit(kCutoff, 0.2f), Wait(200), Edit(kCutoff, 0.3f), Wait(200), DoUndo(),
          CheckValue({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Cutoff : 0.20 Hz > 0.30 Hz"}, 1, kCutoff, 0.2f),
          Wait(200), Edit(kCutoff, 0.5f),
          Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Cutoff : 0.20 Hz > 0.50 Hz"}, 2)}},

        {"a change within 120 ms after an undo step is an echo and not recorded",
         {Init(kCutoff, 0.1f), Edit(kCutoff, 0.2f), Wait(200), Edit(kCutoff, 0.3f), Wait(200), DoUndo(), Wait(100),
          Edit(kCutoff, 0.25f), Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Cutoff : 0.20 Hz > 0.30 Hz"}, 1),
          WillStartNew(false), Wait(20), WillStartNew(true), Edit(kCutoff, 0.6f),
          Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Cutoff : 0.25 Hz > 0.60 Hz"}, 2)}},

        {"nothing is recorded within 3 s after a clear",
         {Init(kCutoff, 0.1f), Edit(kCutoff, 0.2f), DoClear(), Check({kInitial}, 0), Wait(2900), Edit(kCutoff, 0.3f),
          Check({kInitial}, 0), Wait(200), Edit(kCutoff, 0.4f), Check({kInitial, "Cutoff : 0.30 Hz > 0.40 Hz"}, 1)}},

        {"a user's gesture within 3 s after a clear is recorded: an edit, not the echo of a restore",
         {Init(kCutoff, 0.1f), DoClear(), Wait(100), Edit(kCutoff, 0.2f), Check({kInitial}, 0), Begin(kCutoff),
          Edit(kCutoff, 0.3f), End(kCutoff), Check({kInitial, "Cutoff : 0.20 Hz > 0.30 Hz"}, 1), DoUndo(),
          CheckValue({kInitial, "Cutoff : 0.20 Hz > 0.30 Hz"}, 0, kCutoff, 0.2f)}},

        {"a user's operation is its own entry also right after a clear, an undo step or another change",
         {Init(kCutoff, 0.1f), DoClear(), Wait(100), User("Switch", kCutoff, 0.5f), Check({kInitial, "Switch"}, 1),
          Wait(10), User("Copy", kMode, 1.f), Check({kInitial, "Switch", "Copy"}, 2), DoUndo(), Wait(10),
          User("Switch", kCutoff, 0.2f), Check({kInitial, "Switch", "Switch"}, 2), DoUndo(),
          CheckValue({kInitial, "Switch", "Switch"}, 1, kCutoff, 0.5f), Wait(200), DoUndo(),
          CheckValue({kInitial, "Switch", "Switch"}, 0, kCutoff, 0.1f)}},

        {"a user's operation is not recorded while recording is off",
         {Init(kCutoff, 0.1f), Enable(false), User("Switch", kCutoff, 0.5f), Enable(true), Check({kInitial}, 0),
          Wait(200), Edit(kMode, 0.5f), Check({kInitial, "Mode : Saw > Square"}, 1)}},

        {"a proposed name followed by a change within 120 ms names a new transaction",
         {Init(kCutoff, 0.1f), Init(kMode, 0.f), Edit(kCutoff, 0.2f), Wait(50), Propose("Randomise"), Wait(50),
          Edit(kMode, 0.5f), Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Randomise"}, 2), Wait(10),
          Edit(kCutoff, 0.3f), Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Randomise"}, 2)}},

        {"a proposal older than 120 ms is ignored",
         {Init(kCutoff, 0.1f), Propose("Randomise"), Wait(150), Edit(kCutoff, 0.2f),
          Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz"}, 1)}},

        {"a proposal is ignored while a transaction is open",
         {Init(kCutoff, 0.1f), Open("Copy Envelope", true), Propose("Randomise"), Edit(kCutoff, 0.2f), Close(true),
          Check({kInitial, "Copy Envelope"}, 1)}},

        {"an open transaction keeps every change however far apart, and later changes join it when merging is allowed",
         {Init(kCutoff, 0.1f), Init(kMode, 0.f), Open("Paste", true), Edit(kCutoff, 0.2f), Wait(1000), Edit(kMode, 1.f),
          Close(true), Check({kInitial, "Paste"}, 1), Wait(50), Edit(kCutoff, 0.3f), Check({kInitial, "Paste"}, 1),
          Wait(500), Edit(kCutoff, 0.4f), Check({kInitial, "Paste", "Cutoff : 0.30 Hz > 0.40 Hz"}, 2)}},

        {"a transaction closed without merging makes the next change open a new one",
         {Init(kCutoff, 0.1f), Open("Paste", true), Edit(kCutoff, 0.2f), Close(false), Wait(10), Edit(kCutoff, 0.3f),
          Check({kInitial, "Paste", "Cutoff : 0.20 Hz > 0.30 Hz"}, 2)}},

        {"two transactions opened back to back are two entries",
         {Init(kCutoff, 0.1f), Open("First", true), Edit(kCutoff, 0.2f), Close(true), Open("Second", true),
          Edit(kCutoff, 0.3f), Close(true), Check({kInitial, "First", "Second"}, 2)}},

        {"a gesture that recorded keeps later changes in its transaction, the merge window restarts at its end",
         {Init(kCutoff, 0.1f), Init(kMode, 0.f), Begin(kCutoff), Edit(kCutoff, 0.2f), Wait(500), Begin(kMode),
          Edit(kMode, 0.5f), End(kMode), Wait(500), End(kCutoff), Wait(100), Edit(kMode, 1.f),
          Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz | Mode : Saw > Noise"}, 1), Wait(200), Edit(kCutoff, 0.f),
          Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz | Mode : Saw > Noise", "Cutoff : 0.20 Hz > 0.00 Hz"}, 2)}},

        {"the first change of a fresh gesture joins a change less than 120 ms old, and opens its own later",
         {Init(kCutoff, 0.1f), Init(kMode, 0.f), Edit(kMode, 0.5f), Wait(10), Begin(kCutoff), Edit(kCutoff, 0.2f),
          End(kCutoff), Check({kInitial, "Mode : Saw > Square | Cutoff : 0.10 Hz > 0.20 Hz"}, 1), Wait(200),
          Begin(kCutoff), Edit(kCutoff, 0.3f), End(kCutoff),
          Check({kInitial, "Mode : Saw > Square | Cutoff : 0.10 Hz > 0.20 Hz", "Cutoff : 0.20 Hz > 0.30 Hz"}, 2)}},

        {"recording disabled records nothing",
         {Init(kCutoff, 0.1f), Enable(false), Edit(kCutoff, 0.2f), WillStartNew(false), Check({kInitial}, 0),
          Enable(true), Edit(kCutoff, 0.3f), Check({kInitial, "Cutoff : 0.20 Hz > 0.30 Hz"}, 1)}},

        {"undo at the first entry and redo at the last do nothing",
         {Init(kCutoff, 0.1f), DoUndo(), Check({kInitial}, 0), Edit(kCutoff, 0.2f), DoRedo(),
          CheckValue({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz"}, 1, kCutoff, 0.2f), Wait(200), DoUndo(), DoUndo(),
          CheckValue({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz"}, 0, kCutoff, 0.1f)}},

        {"go-to walks several entries and ignores entries beyond the history",
         {Init(kCutoff, 0.1f), Edit(kCutoff, 0.2f), Wait(200), Edit(kCutoff, 0.3f), Wait(200), Edit(kCutoff, 0.4f),
          Wait(200), GoTo(0),
          CheckValue(
              {kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Cutoff : 0.20 Hz > 0.30 Hz", "Cutoff : 0.30 Hz > 0.40 Hz"}, 0,
              kCutoff, 0.1f),
          GoTo(4),
          Check({kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Cutoff : 0.20 Hz > 0.30 Hz", "Cutoff : 0.30 Hz > 0.40 Hz"},
                0),
          GoTo(2),
          CheckValue(
              {kInitial, "Cutoff : 0.10 Hz > 0.20 Hz", "Cutoff : 0.20 Hz > 0.30 Hz", "Cutoff : 0.30 Hz > 0.40 Hz"}, 2,
              kCutoff, 0.3f)}},

    };
    return scripts;
}

TEST(UndoScripts, EachScriptGivesItsHistory)
{
    for (const Script& script : Scripts())
        RunScript(script);
}

// -- Names of parameter changes -------------------------------------------------------------------

TEST(UndoChangeNames, ValueTextsByParameterKind)
{
    FakeParams params;
    struct Case
    {
        std::uint32_t mParam;
        // ParamValue holds either a number or a block of data, so one table can cover both kinds.
        ParamValue mBefore;
        ParamValue mAfter;
        std::string mName;
    };
    ParamValue data;
    data.SetData("abcdef", 6);
    // For the list parameter, 0.4 x 3 is 1.2, which is cut to item 1, Square. A data parameter has
    // no readable value, so its name says only that it was modified.
    const Case cases[] = {
        {FakeParams::kCutoff, 0.25f, 0.5f, "Cutoff : 0.25 Hz > 0.50 Hz"},
        {FakeParams::kMode, 0.f, 0.4f, "Mode : Saw > Square"},
        {FakeParams::kMode, 0.99f, 1.f, "Mode : Noise > Noise"},     // 3 x 1.0 is clamped to the last item
        {FakeParams::kHidden, 0.25f, 1.f, "Hidden : 0.250 > 1.000"}, // "%f" less its last three digits
        {FakeParams::kBlob, data, ParamValue(), "Blob modified"},
    };
    for (const Case& entry : cases)
    {
        // The texts come from the two values passed in, not from what the parameter holds, so
        // params needs no preparation.
        ParameterUndoableChange change(static_cast<std::int32_t>(entry.mParam), entry.mBefore, entry.mAfter, params);
        EXPECT_EQ(change.GetName(), entry.mName);
    }
}

TEST(UndoChangeNames, ListWithoutItemsAndUnknownParameterThrowOutOfRange)
{
    FakeParams params;
    // The exception leaves the constructor, so code that records a change has to expect it there
    // and not only when it asks for the name.
    EXPECT_THROW({ ParameterUndoableChange change(FakeParams::kEmptyList, 0.f, 1.f, params); }, std::out_of_range);
    EXPECT_THROW({ ParameterUndoableChange change(77, 0.f, 1.f, params); }, std::out_of_range);
}

TEST(UndoChangeNames, ParameterChangeAppliesThroughOneUnrecordedGestureAndMarksThePresetModified)
{
    FakeParams params;
    ParameterUndoableChange change(FakeParams::kCutoff, 0.1f, 0.9f, params);
    EXPECT_TRUE(change.Redo());
    EXPECT_FLOAT_EQ(params.Value(FakeParams::kCutoff), 0.9f);
    EXPECT_TRUE(change.Undo());
    EXPECT_FLOAT_EQ(params.Value(FakeParams::kCutoff), 0.1f);
    // Both directions leave the same three lines, each with its own begin and end. A missing end
    // would leave a gesture open after the replay.
    const std::vector<std::string> expected = {"begin 2 1", "set 2 1", "end 2 1", "begin 2 1", "set 2 1", "end 2 1"};
    EXPECT_EQ(params.mLog, expected);
    // Undo marks the preset as modified just as redo does, hence two marks.
    EXPECT_EQ(params.mModifiedMarks, 2);
}

TEST(UndoChangeNames, MergeTakesOnlyChangesOfTheSameParameter)
{
    FakeParams params;
    ParameterUndoableChange change(FakeParams::kCutoff, 0.1f, 0.2f, params);
    const ParameterUndoableChange other(FakeParams::kMode, 0.f, 1.f, params);
    const LambdaUndoableChange lambda([] { return true; }, [] { return true; }, "Lambda");
    // A refusal must leave the change as it was, since the merge further down still starts from
    // 0.1 > 0.2.
    EXPECT_FALSE(change.MergeWith(other));
    EXPECT_FALSE(change.MergeWith(lambda));
    // The merge keeps the first old value and takes the second new one: 0.1 > 0.2 followed by 0.2
    // > 0.1 becomes 0.1 > 0.1, which changes nothing.
    EXPECT_TRUE(change.MergeWith(ParameterUndoableChange(FakeParams::kCutoff, 0.2f, 0.1f, params)));
    EXPECT_TRUE(change.IsNoOp());
    // The name follows the merge; a name kept from construction would still read "0.10 Hz > 0.20
    // Hz".
    EXPECT_EQ(change.GetName(), "Cutoff : 0.10 Hz > 0.10 Hz");
}

} // namespace
