// The copy selector's paste over the plug-in's undo history: the paste is one
// undo step, also when the user clicks a paste again before it is done.
#include "../support/ModelUndoHistory.h"
#include "ActionTestSupport.h"

#include "actions/CopySelector.h"
#include "actions/ParamBehaviourActions.h"
#include "widgets/display/CopyIcon.h"

namespace
{
using namespace actiontest;
using Vorlake::JuceVorlakeLib::CopySelector;

class CopySelectorUndoTest : public UIBuilderTest
{
protected:
    CopySelectorUndoTest()
    {
        Vorlake::JuceVorlakeLib::RegisterParamBehaviourActions();
        Vorlake::JuceVorlakeLib::RegisterCopyIconWidget();
    }
    ~CopySelectorUndoTest() override { mModel.SetUndoSystemGetter(nullptr); }
    // Three icons over "Mode" and their lit parameters P1..P3, without the
    // return to the first index (which would be an edit of its own).
    CopySelector& BuildSelector()
    {
        std::string icons;
        std::string names;
        std::string params = "<multiple_params param=\"Mode\"/>";
        for (int i = 1; i <= 3; ++i)
        {
            const std::string n = std::to_string(i);
            icons += "<copyicon title=\"I" + n + "\" x=\"" + std::to_string(30 * i) +
                     "\" y=\"0\" w=\"20\" h=\"20\" index=\"" + n + "\"/>";
            names += "<component name=\"I" + n + "\"/>";
            params += "<multiple_params param=\"P" + n + "\"/>";
        }
        EXPECT_TRUE(Build("<components x=\"0\" y=\"0\">" + icons +
                          "</components><actions><copyselector title=\"A\" nb-components=\"3\" "
                          "reset-to-first-index=\"0\" transaction_name=\"Paste to @\">" +
                          params + names + "</copyselector></actions>"))
            << Error();
        return FindAction<CopySelector>(*mBuilder, "A");
    }
};

TEST_F(CopySelectorUndoTest, ASecondPasteClickKeepsThePasteOneUndoStep)
{
    testsupport::ProbeHistory history(mModel);
    auto& undo = *history.GetUndoSystem();
    CopySelector& selector = BuildSelector();
    selector.Click(1);
    selector.Click(2);
    ASSERT_TRUE(undo.IsInTransaction());
    // "PasteDone" has not come back yet: the second click keeps the paste's
    // transaction, and its end closes it.
    selector.Click(3);
    EXPECT_TRUE(selector.IsTransactionOpen());
    CallSlot<void()>(selector, "PasteDone");
    EXPECT_FALSE(undo.IsInTransaction());
    const int paste = undo.GetNumTransactions();
    EXPECT_EQ(undo.GetEntryName(paste), "Paste to 2");

    // A later edit is an undo step of its own: undone, the paste stays.
    history.mNowNs += 10'000'000'000;
    mModel.SetValue(mModel.FindId("P9"), 0.5f, true);
    EXPECT_EQ(undo.GetNumTransactions(), paste + 1);
    undo.Undo();
    EXPECT_FLOAT_EQ(mModel.Find(mModel.FindId("P9"))->mValue, 0.0f);
    EXPECT_FLOAT_EQ(mModel.Find(mModel.FindId("P3"))->mValue, 1.0f) << "the paste's selection stays";
}

} // namespace
