// The actions file of a slot: parameter forcers and proxies at work, included
// files, the element table and the messages of broken files.
#include "ActionsFileTest.h"

#include "VST3/BaseController.h"
#include "actions/ParamForcer.h"
#include "actions/ProxyParam.h"
#include "platform/host/ComponentHandler.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

// The base fixture provides mController, Write, LoadError, Id and Value, which the tests below
// share.
class ActionsTest : public editstest::ActionsFileTest
{
protected:
    ActionsTest() : ActionsFileTest("actions") {}
};

TEST_F(ActionsTest, ForcerHoldsItsParametersAndProxyKeepsThemEqual)
{
    // The internal parameter's name is asked for at run time and spliced into the XML. The proxy
    // needs it because it refuses a second host parameter, as the table of broken files below
    // shows.
    const std::string cpu = mController->GetReservedInternalParam(kReservedInternalCpu, 0)->GetName();
    mController->Load(Write("KYV V_actions.xml", R"(<rootnode syntax_version="2">
  <constants><constant name="x" value="1"/></constants>
  <param_forcer val="0.25">
    <multiple_params param="Op 1 Freq Fine"/>
    <multiple_params param="Feedback"/>
  </param_forcer>
  <proxy_param>
    <multiple_params param="Op 1 EG Rate 1"/>
    <multiple_params param=")" + cpu + R"("/>
  </proxy_param>
  <poly_limiter/>
  <engine_cache max_count="4"/>
</rootnode>)"));
    SlotActions& actions = mController->GetSlotActions(0);
    // The poly limiter and the engine cache have members of their own, so only the forcer and the
    // proxy count here. The assertion must come before the two indexed reads.
    ASSERT_EQ(actions.mActions.size(), 2u);
    // The actions stand in file order, and a cast to the wrong type gives null, which the
    // assertions below catch before either pointer is used.
    auto* forcer = dynamic_cast<ParamForcer*>(actions.mActions[0].get());
    auto* proxy = dynamic_cast<ProxyParam*>(actions.mActions[1].get());
    ASSERT_NE(forcer, nullptr);
    ASSERT_NE(proxy, nullptr);
    // Each behaviour edits under a source id of its own, from kFirstBehaviourSource up. The strict
    // comparison on the next line also proves that the two ids differ.
    EXPECT_GE(forcer->GetSourceId(), BaseController::kFirstBehaviourSource);
    EXPECT_GT(proxy->GetSourceId(), forcer->GetSourceId());
    EXPECT_NE(actions.mPolyLimiter, nullptr);
    EXPECT_NE(actions.mEngineCache, nullptr);

    const std::uint32_t fine = Id("Op 1 Freq Fine");
    const std::uint32_t feedback = Id("Feedback");
    // The forcer wins whichever source makes the edit. SetParamValue still returns true for 0.9,
    // although 0.25 is what reads back.
    for (std::uint32_t source : {0u, 2u, 10u})
    {
        EXPECT_TRUE(mController->SetParamValue(source, fine, ParamValue(0.9f)));
        EXPECT_FLOAT_EQ(Value(fine), 0.25f) << source;
    }
    mController->SetParamValue(2, feedback, ParamValue(0.7f));
    EXPECT_FLOAT_EQ(Value(feedback), 0.25f);
    // The host learns the forced value, not the one the forcer overrode.
    auto handler = owned(new kyvhost::ComponentHandler());
    // The handler is attached only now, so the edits made above are not among the calls counted
    // below.
    mController->setComponentHandler(handler);
    mController->SetParamValue(BaseController::kSourceGesture, fine, ParamValue(0.8f));
    // This loop would also pass with no edit at all; the exact count after it rules that out.
    for (const kyvhost::HandlerCall& call : handler->calls())
    {
        if (call.kind == kyvhost::HandlerCall::kPerformEdit)
        {
            EXPECT_DOUBLE_EQ(call.value, 0.25) << call.describe();
        }
    }
    EXPECT_EQ(handler->calls().size(), 4u); // begin, the forcer's edit, the reported edit, end
    // Detached here, so the proxy edits that follow are not reported to this handler.
    mController->setComponentHandler(nullptr);

    const std::uint32_t rate = Id("Op 1 EG Rate 1");
    // The same reserved parameter whose name went into the file, now by its id.
    const std::uint32_t internal = *mController->GetReservedInternalParamId(kReservedInternalCpu, 0);
    // The proxy works in both directions: 0.4 goes from the host parameter to the internal one,
    // then 0.6 goes back. The second value differs from the first, so a leftover 0.4 cannot pass
    // the last check.
    mController->SetParamValue(2, rate, ParamValue(0.4f));
    EXPECT_FLOAT_EQ(Value(internal), 0.4f);
    mController->SetParamValue(2, internal, ParamValue(0.6f));
    EXPECT_FLOAT_EQ(Value(rate), 0.6f);
}

TEST_F(ActionsTest, ForcerAndProxyParametersComeFromTemplateElements)
{
    // A <for> lists the forced parameters and the proxied ones like any
    // element of the file; a generated name that names no parameter fails.
    mController->Load(Write("KYV V_actions.xml", R"(<rootnode syntax_version="2">
  <param_forcer val="0.75">
    <for src="I" from="1" to="2"><multiple_params param="Op${I}KyvPos"/></for>
  </param_forcer>
  <proxy_param>
    <for src="I" in="3,4"><multiple_params param="Op${I}KyvPos"/></for>
  </proxy_param>
</rootnode>)"));
    SlotActions& actions = mController->GetSlotActions(0);
    // The loops multiply the parameters inside an action, not the actions: one forcer with two
    // parameters and one proxy with two.
    ASSERT_EQ(actions.mActions.size(), 2u);
    for (const char* name : {"Op1KyvPos", "Op2KyvPos"})
    {
        mController->SetParamValue(2, Id(name), ParamValue(0.1f));
        EXPECT_FLOAT_EQ(Value(Id(name)), 0.75f) << name;
    }
    mController->SetParamValue(2, Id("Op3KyvPos"), ParamValue(0.3f));
    EXPECT_FLOAT_EQ(Value(Id("Op4KyvPos")), 0.3f);

    // From 8 to 8 is a single pass that generates Op8KyvPos. The check below compares only the
    // start of the error, because a source position follows the message.
    const std::string error = LoadError(R"(<rootnode syntax_version="2"><param_forcer val="0.5">
  <for src="I" from="8" to="8"><multiple_params param="Op${I}KyvPos"/></for></param_forcer></rootnode>)");
    EXPECT_EQ(error.rfind("ParamForcer: unknown param Op8KyvPos", 0), 0u) << error;
}

TEST_F(ActionsTest, IncludedFilesAreReadBesideTheActionsFile)
{
    // The included file has to exist before Load runs, since the main file names it without a
    // folder.
    Write("included.xml", R"(<rootnode><param_forcer val="1"><multiple_params param="Feedback"/></param_forcer>
  <poly_limiter/></rootnode>)");
    mController->Load(Write("KYV V_actions.xml", R"(<rootnode>
  <poly_limiter/>
  <xmlfile_actions filename="missing.xml"/>
  <xmlfile_actions filename="included.xml"/>
  <param_forcer val="0.5"><multiple_params param="Op 1 EG Rate 1"/></param_forcer>
</rootnode>)"));
    SlotActions& actions = mController->GetSlotActions(0);
    // A missing include is skipped; the second limiter is discarded; the
    // included file's action comes before the next one of the main file.
    ASSERT_EQ(actions.mActions.size(), 2u);
    EXPECT_EQ(actions.mActions[0]->GetKind(), "param_forcer");
    EXPECT_EQ(actions.mActions[1]->GetKind(), "param_forcer");
    // The main file's forcer turns 0 into 0.5, and the included one further down turns 0 into 1,
    // so both files' actions are at work.
    mController->SetParamValue(2, Id("Op 1 EG Rate 1"), ParamValue(0.f));
    EXPECT_FLOAT_EQ(Value(Id("Op 1 EG Rate 1")), 0.5f);
    ASSERT_NE(actions.mPolyLimiter, nullptr);
    const std::uint32_t feedback = Id("Feedback");
    mController->SetParamValue(2, feedback, ParamValue(0.f));
    EXPECT_FLOAT_EQ(Value(feedback), 1.f);
}

TEST_F(ActionsTest, BrokenFilesStopWithTheirMessage)
{
    struct Case
    {
        // A complete actions file, handed to LoadError as it is.
        const char* mBody;
        // The expected text up to the opening bracket of the source position. Trailing spaces
        // belong to it, because the bracket is looked for directly behind its last character.
        const char* mMessage;
    };
    // Each body breaks one rule. The range check refuses nan as well as 1.5, an attribute under
    // another name counts as missing, and 99999999999 does not fit below the limit of 2147483647.
    // The proxy's complaint about two host parameters also begins with ParamForcer.
    const Case cases[] = {
        {R"(<rootnode><param_forcer val="0.5"><multiple_params param="Nope"/></param_forcer></rootnode>)",
         "ParamForcer: unknown param Nope"},
        {R"(<rootnode><param_forcer><multiple_params param="Feedback"/></param_forcer></rootnode>)",
         "ParamForcer: you must specify a val "},
        {R"(<rootnode><param_forcer val="1.5"><multiple_params param="Feedback"/></param_forcer></rootnode>)",
         "ParamForcer: val attribute's value must be 0 <= x <= 1, but is 1.5"},
        {R"(<rootnode><param_forcer val="nan"><multiple_params param="Feedback"/></param_forcer></rootnode>)",
         "ParamForcer: val attribute's value must be 0 <= x <= 1, but is nan"},
        {R"(<rootnode><proxy_param><multiple_params param="Feedback"/><multiple_params param="MasterVol"/></proxy_param></rootnode>)",
         "ParamForcer: Only one param should be vst(usualy the param used by engine) , others should be internal "},
        {R"(<rootnode><param_forcer val="0.5"><multiple_params/></param_forcer></rootnode>)",
         "Attribute (param) required not defined"},
        {R"(<rootnode><proxy_param><multiple_params titel="Feedback"/></proxy_param></rootnode>)",
         "Attribute (param) required not defined"},
        {R"(<rootnode><frobnicate/></rootnode>)", "Unknown action: frobnicate"},
        {R"(<rootnode><xmlfile_actions/></rootnode>)", "Attribute (filename) required not defined"},
        {R"(<rootnode syntax_version="99999999999"/>)",
         "attribute syntax_version too big: 99999999999 (max 2147483647)"},
        {R"(<other/>)", "Node (rootnode) required not defined "},
    };
    // The message, followed by the source position in brackets.
    for (const Case& c : cases)
    {
        const std::string error = LoadError(c.mBody);
        const std::string message = c.mMessage;
        EXPECT_EQ(error.substr(0, message.size()), message) << c.mBody;
        EXPECT_EQ(error.substr(message.size(), 1), "(") << error;
    }
    // An unknown parameter is located in the code of the action that names it.
    const std::pair<const char*, const char*> located[] = {
        {R"(<rootnode><param_forcer val="0.5"><multiple_params param="Nope"/></param_forcer></rootnode>)",
         "ParamForcer.cpp:"},
        {R"(<rootnode><proxy_param><multiple_params param="Nope"/></proxy_param></rootnode>)", "ProxyParam.cpp:"},
    };
    // Both actions report an unknown parameter with the same words, so only the source file named
    // in the position tells them apart.
    for (const auto& [body, file] : located)
    {
        const std::string error = LoadError(body);
        // A result of 0 from rfind with start 0 means that the error begins with this text,
        // bracket included.
        EXPECT_EQ(error.rfind("ParamForcer: unknown param Nope(", 0), 0u) << error;
        EXPECT_NE(error.find(file), std::string::npos) << error;
    }
    // A file without a syntax version reads as version 1.
    EXPECT_EQ(LoadError("<rootnode/>"), "");
}

} // namespace
