// The "Dialogs" object on the shell's application object, answered by the
// dialog responder as a headless run with --answers is.
#include "ShellFakes.h"

#include "Dialogios.h"
#include "PlatformDialogAnswers.h"
#include "ZQXEngineiPhone.h"
#include "ZQXJSBinding.h"
#include "ZQXJSHelper.h"
#include "ZQXLogCapture.h"
#include "ZQXScriptServices.h"

namespace {

// Lets the script services be installed on the host as soon as it is created; everything else
// stays as ShellTestFactory has it. The static_cast holds only while the base factory returns a
// ZQXGenScriptHost.
class ServicesShellFactory : public ShellTestFactory {
public:
    using ShellTestFactory::ShellTestFactory;
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override {
        ZQXScriptHost* host = ShellTestFactory::CreateScriptHost(engine);
        zqxInstallScriptServices(static_cast<ZQXGenScriptHost*>(host));
        return host;
    }
};

class DialogsOnTheShell : public ::testing::Test {
protected:
    // The factory must be set before the application is made and initialised. The presenter comes
    // after RunZML, so the answers serve the test's own scripts.
    void SetUp() override {
        ZQXAppiPhone::SetServiceFactory(&factory);
        ZQXBundleInfo::SetFolders(Z(dir / "bundle"), Z(dir / "home"));
        WriteFixtureBundle(dir, "1");
        app.reset(new ZQXAppiPhone());
        app->Init();
        app->RunZML(Z(ZQXAppiPhone::kEntryURL), 320, 480);
        Dialogios::SetPresenter(nullptr, &answers);
    }
    // The presenter and the factory are registered as pointers to this fixture's members, so both
    // are cleared before those members go, the factory only once the application is gone.
    void TearDown() override {
        Dialogios::SetPresenter(nullptr, nullptr);
        app->Free();
        app.reset();
        ZQXAppiPhone::SetServiceFactory(nullptr);
    }
    // Evaluates on the page's global, so a "var" of one call is still there in the next. Strings
    // come back as JSON with their quotes: a number gives 1, a string "1".
    std::string Run(const std::string& text) {
        JSContext* cx = app->Engine()->GetJSCX();
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        JS::RootedValue v(cx);
        if (zqxJSEvaluate(cx, global, ZQXFromUtf8(text), "test.js", 1, &v) != 0) return "<error>";
        if (v.isUndefined()) return "undefined";
        if (v.isBoolean()) return v.toBoolean() ? "true" : "false";
        ZQXString out;
        zqxToJASON(cx, v, out);
        return ZQXToUtf8(out);
    }

    TempDir dir;
    LogCapture log;
    ShellLog shellLog;
    // Built from shellLog, which therefore has to be declared above it.
    ServicesShellFactory factory{shellLog};
    PlatformDialogAnswers answers;
    std::unique_ptr<ZQXAppiPhone> app;
};

TEST_F(DialogsOnTheShell, AnswersBecomeScriptResults) {
    // One line for each dialog below, taken in order: 1 accepts, 0 cancels, and the rest is the
    // typed text. A dialog added in between shifts all later answers.
    ASSERT_EQ(0, answers.Parse("1\n0\n0 typed\n1 typed\n1 pw\n1 \n1\n0\n1\n0\n", "answers"));
    EXPECT_EQ("1", Run("Dialogs.prompt('sure?')"));
    EXPECT_EQ("0", Run("Dialogs.prompt('sure?')"));
    EXPECT_EQ("\"init\"", Run("Dialogs.getText('Name', 'init')")); // cancelled: the given text
    EXPECT_EQ("\"typed\"", Run("Dialogs.getText('Name', 'init')"));
    EXPECT_EQ("\"******\"", Run("Dialogs.getPassword('Password', 'ann')"));
    EXPECT_EQ("\"ann\"", Run("System.getUserId()"));
    // The script gets one to eight hex digits here; the typed "pw" would not match.
    EXPECT_EQ("true", Run("/^[0-9A-F]{1,8}$/.test(System.getPassword())"));
    EXPECT_EQ("\"\"", Run("Dialogs.getPassword('Password', 'bob')")); // no password given
    EXPECT_EQ("\"ann\"", Run("System.getUserId()"));

    // The request number shown is the one the code was made with.
    Run("System.genLoginString('key')");
    EXPECT_EQ("{}", Run("var c = Dialogs.getUSPCode('sword', 'buy'); c"));
    EXPECT_EQ("\"1 buy true\"", Run("[c.seq, c.catalog, /^[0-9A-F]+$/.test(c.encrypt)].join(' ')"));
    EXPECT_EQ("null", Run("Dialogs.getUSPCode('sword', 'buy')"));
    // The declined request used up no number: the codes run 1, null, 2.
    EXPECT_EQ("\"2\"", Run("c = Dialogs.getUSPCode('sword', 'buy'); c === null ? 'declined' : c.seq"));
    Run("Dialogs.alert('note')");

    // No camera and no recorder on this platform; no answer is used.
    EXPECT_EQ("\"[null,null,false]\"",
              Run("var got = []; Dialogs.takePhoto(function(r) { got.push(r); });"
                  "Dialogs.record('Speak', 10, function(r) { got.push(r); });"
                  "JSON.stringify(got.concat([Dialogs.sendSMS('1', 'x')]))"));
    EXPECT_FALSE(log.Has(" pw"));
    EXPECT_TRUE(answers.Errors().empty());
}

} // namespace
