// The event bridge: script routines as handlers of host objects' events,
// stacked dispatchers, unsetting, and what scripts read from an event.
#include "pascal_fixture.h"

#include "engine/debug/refactor.h"
#include "engine/host/event_bridge.h"
#include "platform/rtti/declare.h"
#include "platform/rtti/method.h"

#include <QRegularExpression>

namespace {

// Each event is its own struct, not an alias of TEvent, so that the vornRttiTypeOf overloads below
// can tell apart events with the same or similar signatures.
struct TEbClickEvent : TEvent<TObject*> {};
struct TEbMoveEvent : TEvent<TObject*, int32_t, int32_t> {};
struct TEbOtherEvent : TEvent<int32_t> {};  // no adapter is defined for it
// Key and Count are references, so what a handler writes to them reaches the variables of the code
// that fires the event.
struct TEbKeyEvent : TEvent<TObject*, QChar&, int32_t&> {};

} // namespace

// The pointer parameter is unnamed and unread: its type alone selects the overload. The
// description is built at the first call and the same pointer is returned from then on.
inline const rtti::MethodType* vornRttiTypeOf(TEbClickEvent*)
{
    static const auto* t = rtti::newMethodType<TEbClickEvent>("TNotifyEvent", rtti::MethodKind::Procedure,
                                                              {{"Sender", "TObject", 0}});
    return t;
}
inline const rtti::MethodType* vornRttiTypeOf(TEbMoveEvent*)
{
    static const auto* t = rtti::newMethodType<TEbMoveEvent>(
        "TMoveEvent", rtti::MethodKind::Procedure, {{"Sender", "TObject", 0}, {"X", "Integer", 0}, {"Y", "Integer", 0}});
    return t;
}
inline const rtti::MethodType* vornRttiTypeOf(TEbOtherEvent*)
{
    // The type name given here is the one that shows in the refusal text for OnOther,
    // "(TOtherEvent)", so changing it changes that expected message.
    static const auto* t =
        rtti::newMethodType<TEbOtherEvent>("TOtherEvent", rtti::MethodKind::Procedure, {{"Value", "Integer", 0}});
    return t;
}

inline const rtti::MethodType* vornRttiTypeOf(TEbKeyEvent*)
{
    // The Var flags must agree with the reference parameters of TEbKeyEvent and with the "var"
    // parameters of the script's KeyPress; Sender is passed by value and has no flag.
    static const auto* t = rtti::newMethodType<TEbKeyEvent>(
        "TKeyEvent", rtti::MethodKind::Procedure,
        {{"Sender", "TObject", 0}, {"Key", "Char", rtti::Param::Var}, {"Count", "Integer", rtti::Param::Var}});
    return t;
}

// A host object with events as plain members. A test can write a TMethod straight into one,
// bypassing the broker, or bind a script routine through the property of the same event.
class TEbButton : public TObject {
    VORN_CLASS(TEbButton)
public:
    QString Caption = QStringLiteral("OK");
    TEbClickEvent FOnClick;
    TEbMoveEvent FOnMove;
    TEbOtherEvent FOnOther;
    TEbClickEvent FOnHidden;  // not published
    TEbKeyEvent FOnKey;

    // The button passes itself as Sender, which is how ButtonClick reads its Caption. With no
    // handler assigned the call runs nothing; the tests that expect an empty click() rely on that.
    void Click() { FOnClick(this); }
    void Move(int x, int y) { FOnMove(this, x, y); }
};

VORN_RTTI_CLASS(TEbButton, TObject)
{
    cls.property("Caption", &TEbButton::Caption, &TEbButton::Caption).published();
    cls.property("OnClick", &TEbButton::FOnClick, &TEbButton::FOnClick).published();
    cls.property("OnMove", &TEbButton::FOnMove, &TEbButton::FOnMove).published();
    cls.property("OnOther", &TEbButton::FOnOther, &TEbButton::FOnOther).published();
    // Registered without published(), so the property exists but SetEvent refuses it.
    // RefusalsAndTheirTexts depends on this difference from the other events.
    cls.property("OnHidden", &TEbButton::FOnHidden, &TEbButton::FOnHidden);
    cls.property("OnKey", &TEbButton::FOnKey, &TEbButton::FOnKey).published();
}

namespace {

// A host's own handler: it notes each call.
struct NativeHandler {
    // Borrowed, not owned. It points at the buffer the script's WriteLn fills, so native and
    // script lines land in one text in the order they ran.
    QString* log;
    static void click(void* data, TObject*) { *static_cast<NativeHandler*>(data)->log += QStringLiteral("native\n"); }
    // The pair holds this object's address as Data, so the handler must stay in place while an
    // event refers to it. Two calls on one object give equal pairs, which lets tests compare an
    // event with native.method().
    TMethod method() { return TMethod{reinterpret_cast<void*>(&click), this}; }
};

// Declarations without a main block; compile() appends one. ButtonMove folds both arguments into
// one number, so swapped arguments would show: 4 and 2 print 42, not 24.
const QString kRoutines = QStringLiteral(
    "procedure First(Sender: TObject);\nbegin\n  WriteLn('first');\nend;\n"
    "procedure Second(Sender: TObject);\nbegin\n  WriteLn('second');\nend;\n"
    "procedure ButtonClick(Sender: TEbButton);\nbegin\n  WriteLn('click ' + Sender.Caption);\nend;\n"
    "procedure ButtonMove(Sender: TObject; X, Y: Integer);\nbegin\n  WriteLn(X * 10 + Y);\nend;\n");

class EventBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Adapters are defined for the click and move events alone. OnOther must stay without one
        // for the refusal test, and OnKey gets its own in the test that uses it.
        DefineEventAdapterFor<TEbClickEvent>();
        DefineEventAdapterFor<TEbMoveEvent>();
        h.scripter.DefineClass(TEbButton::StaticClass());
        h.scripter.AddObject(QStringLiteral("Button"), &button);
        // The log pointer has no initial value, so it must be set before any test fires the native
        // handler.
        native.log = &h.output;
    }
    TatScripterEventBroker* broker() { return h.scripter.EventBroker(); }
    // Compiles the routines with a main block.
    void compile(const QString& main = QString())
    {
        // The text of main is pasted between "begin" and "end.", so its statements must bring
        // their own semicolons and line ends. An empty main gives a program that does nothing when
        // executed.
        h.compile(kRoutines + QStringLiteral("begin\n") + main + QStringLiteral("end."));
    }
    // What a click runs, in order: the script's lines and the native handler.
    QStringList click()
    {
        // Whatever Execute printed earlier is dropped first, so the list holds this click alone.
        // Skipping empty parts removes the piece after the last line end, and gives an empty list
        // when nothing ran.
        h.output.clear();
        button.Click();
        return h.output.split(u'\n', Qt::SkipEmptyParts);
    }
    QString fullName(const QString& routine) const
    {
        // The form a script reads back from an event property, "[identity]Routine", and the one
        // UnsetEvent compares with.
        return QStringLiteral("[%1]%2").arg(ScriptIdentity(h.script())).arg(routine);
    }

    TEbButton button;  // outlives the scripter
    PascalHost h;
    NativeHandler native;
};

} // namespace

TEST_F(EventBridge, AScriptAssignsItsRoutineAndTheHostFiresIt)
{
    compile(QStringLiteral("  Button.OnClick := 'ButtonClick';\n  Button.OnMove := 'ButtonMove';\n"
                           "  WriteLn(Button.OnClick);\n"));
    h.scripter.Execute();
    const QString shown = h.output.trimmed();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d+\\]ButtonClick$")).match(shown).hasMatch()) << shown.toStdString();
    // The identity in the name is not the script's address.
    EXPECT_NE(shown, QStringLiteral("[%1]ButtonClick").arg(quintptr(h.script())));
    // The broker gives the bare routine name, without the bracketed identity that the property
    // shows.
    EXPECT_EQ(broker()->GetAssignedRoutineName(&button, QStringLiteral("OnClick"), &h.scripter),
              QStringLiteral("ButtonClick"));

    EXPECT_EQ(click(), QStringList{QStringLiteral("click OK")});
    h.output.clear();
    button.Move(4, 2);
    EXPECT_EQ(h.output, QStringLiteral("42\n"));
}

TEST_F(EventBridge, VarArgumentsComeBackToTheHost)
{
    DefineEventAdapterFor<TEbKeyEvent>();
    // KeyPress is not among the shared routines, so this program is compiled whole. The host
    // passes 'q' and 41; the script's writes must come back as 'Q' and 42.
    h.compile(QStringLiteral("procedure KeyPress(Sender: TObject; var Key: Char; var Count: Integer);\n"
                             "begin\n  if Key = 'q' then Key := 'Q';\n  Count := Count + 1;\nend;\n"
                             "begin\n  Button.OnKey := 'KeyPress';\nend."));
    h.scripter.Execute();
    QChar key = u'q';
    int32_t count = 41;
    button.FOnKey(&button, key, count);
    EXPECT_EQ(key, QChar(u'Q'));
    EXPECT_EQ(count, 42);
}

TEST_F(EventBridge, ScriptsReadOpaqueTextsForOtherHandlers)
{
    compile(QStringLiteral("  WriteLn(Button.OnClick);\n"));
    h.scripter.Execute();
    EXPECT_EQ(h.output, QStringLiteral("@0000-0000\n"));

    // The handler is written past the broker, so no dispatcher or routine name belongs to it and
    // the script can get no more than an opaque text.
    button.FOnClick.Method = native.method();
    h.output.clear();
    h.scripter.Execute();
    const QString shown = h.output.trimmed();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^@[0-9A-F]{4,}-[0-9A-F]{4,}$")).match(shown).hasMatch());
    // Upper case, to match the digits of the shown text; otherwise the search for the real address
    // could miss it.
    const QString realData = QString::number(quintptr(&native), 16).toUpper();
    EXPECT_FALSE(shown.contains(realData)) << shown.toStdString();
}

TEST_F(EventBridge, StackedDispatchersFormAChainThatUnsettingMends)
{
    compile();
    button.FOnClick.Method = native.method();
    const TMethod original = button.FOnClick.Method;
    // Each top placement keeps the handler it found as its old call and runs before it: First
    // keeps native, then Second keeps First, so a click runs second, first, native.
    TatEventDispatcher* first = broker()->SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("First"),
                                                   &h.scripter, epTopCall);
    TatEventDispatcher* second = broker()->SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("Second"),
                                                    &h.scripter, epTopCall);
    EXPECT_EQ(click(), (QStringList{"second", "first", "native"}));
    // A dispatcher installs itself as the Data of the event's method, which is how one link of the
    // chain is recognised from the next.
    EXPECT_EQ(second->OldCall().Data, first);

    // Only the full bracketed name matches (in any case).
    EXPECT_FALSE(broker()->UnsetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("First"), &h.scripter));
    EXPECT_TRUE(broker()->UnsetEvent(&button, QStringLiteral("OnClick"), fullName(QStringLiteral("FIRST")), &h.scripter));
    // First was the middle link. Removing it hands its own old call to Second, which would
    // otherwise still point at the removed dispatcher.
    EXPECT_EQ(second->OldCall(), original);
    EXPECT_EQ(second->AfterCall(), original);
    EXPECT_EQ(click(), (QStringList{"second", "native"}));

    // An empty routine name matches whatever this scripter still has on the event, here Second,
    // and the native handler returns to the event itself.
    EXPECT_TRUE(broker()->UnsetEvent(&button, QStringLiteral("OnClick"), QString(), &h.scripter));
    EXPECT_EQ(button.FOnClick.Method, original);
    EXPECT_EQ(broker()->DispatcherCount(), 0);

    // Placed below: the earlier handler runs first.
    broker()->SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("First"), &h.scripter, epBottomCall);
    EXPECT_EQ(click(), (QStringList{"native", "first"}));
}

TEST_F(EventBridge, EmptyAssignmentsUnsetByTheUnsetMode)
{
    // The program assigns ButtonClick and then an empty value. Replacing with nil stacks a second
    // dispatcher that runs nothing (2 left); clearing empties the event but keeps the first (1
    // left); the original and previous modes both go back to native (0 left), as just one routine
    // was set.
    struct Case {
        TEventUnsetMode mode;
        const char* value;
        QStringList runs;
        int dispatchersLeft;
    } cases[] = {
        {euReplaceNil, "''", {}, 2},
        {euReplaceNil, "0", {}, 2},
        {euOriginalEvent, "Null", {"native"}, 0},
        {euClearEvent, "''", {}, 1},
        {euPreviousEvent, "0", {"native"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.value);
        // Every round starts from the native handler, because the round before may have left the
        // event empty.
        button.FOnClick.Method = native.method();
        h.scripter.SetEventUnsetMode(c.mode);
        compile(QStringLiteral("  Button.OnClick := 'ButtonClick';\n  Button.OnClick := %1;\n")
                    .arg(QString::fromLatin1(c.value)));
        h.scripter.Execute();
        EXPECT_EQ(click(), c.runs);
        EXPECT_EQ(broker()->DispatcherCount(), c.dispatchersLeft);
        // The modes leave different numbers of dispatchers behind. Both cleanup steps bring the
        // count to zero, so the next round's count is its own.
        broker()->UnsetEvents(&button, QStringLiteral("OnClick"));
        h.scripter.SetSourceCode(QStringList{});  // clearing the script drops what is left
        EXPECT_EQ(broker()->DispatcherCount(), 0);
    }
}

TEST_F(EventBridge, SetModesPlaceTheRoutineOnTopOrBelow)
{
    struct Case {
        TEventSetMode mode;
        QStringList runs;
    } cases[] = {
        {esReplaceEvent, {"first"}},
        {esAddEventOnTop, {"first", "native"}},
        {esAddEventOnBottom, {"native", "first"}},
    };
    for (const Case& c : cases) {
        button.FOnClick.Method = native.method();
        h.scripter.SetEventSetMode(c.mode);
        compile(QStringLiteral("  Button.OnClick := 'First';\n"));
        h.scripter.Execute();
        EXPECT_EQ(click(), c.runs) << int(c.mode);
        h.scripter.SetSourceCode(QStringList{});
        EXPECT_EQ(button.FOnClick.Method, native.method());  // the script's handlers left with its code
    }
}

TEST_F(EventBridge, RefusalsAndTheirTexts)
{
    compile();
    // First exists and the replace placement is plain, so a refusal can come from the instance or
    // the property alone. The result is the exception's message, or an empty text when nothing was
    // raised.
    auto setError = [&](TObject* instance, const char* prop) {
        return errorText([&] {
            broker()->SetEvent(instance, QString::fromLatin1(prop), QStringLiteral("First"), &h.scripter,
                               epReplaceCall);
        });
    };
    EXPECT_EQ(setError(nullptr, "OnClick"),
              QStringLiteral("Cannot set event without an instance and a published property name"));
    EXPECT_EQ(setError(&button, ""), QStringLiteral("Cannot set event without an instance and a published property name"));
    EXPECT_EQ(setError(&button, "OnOther"), QStringLiteral("Event adapter not defined for 'OnOther' property (TOtherEvent)"));
    EXPECT_EQ(setError(&button, "OnHidden"),
              QStringLiteral("Invalid property (event) information or property is not published"));
    EXPECT_EQ(errorText([&] { broker()->UnsetEvents(nullptr, QStringLiteral("OnClick")); }),
              QStringLiteral("Cannot unset events without an instance and a published property name"));

    // The unary plus turns the captureless lambda into a plain function pointer. In the three
    // calls below exactly one argument is wrong, so each message is tied to its own check; the
    // address of code merely fills the method pointer.
    auto* dispatcherClass = +[]() -> TatEventDispatcher* { return new TatEventDispatcher(); };
    int code = 0;
    EXPECT_EQ(errorText([&] { EventAdapters().DefineEventAdapter(rtti::TypeOf<int>(), dispatcherClass, &code, true); }),
              QStringLiteral("Invalid procedure type information on DefineEventAdapter"));
    EXPECT_EQ(errorText([&] {
                  EventAdapters().DefineEventAdapter(rtti::TypeOf<TEbOtherEvent>(), nullptr, &code, true);
              }),
              QStringLiteral("Invalid class reference on DefineEventAdapter"));
    EXPECT_EQ(errorText([&] {
                  EventAdapters().DefineEventAdapter(rtti::TypeOf<TEbOtherEvent>(), dispatcherClass, nullptr, true);
              }),
              QStringLiteral("Invalid method pointer on DefineEventAdapter"));
    // A refused definition must leave nothing behind in the registry, which outlives this test.
    EXPECT_EQ(EventAdapters().FindAdapter(rtti::TypeOf<TEbOtherEvent>()), nullptr);
}

TEST_F(EventBridge, BrokerEventsCanDeclineOrSkip)
{
    compile();
    bool allow = false;
    // The callback captures allow by reference, so the same callback first declines and then, once
    // the variable is flipped, lets the identical call through.
    h.scripter.SetOnSettingEvent([&](TObject*, TObject*, const QString&, const QString&, TatCustomScripter*,
                                     TatEventPlacement, bool& procede) { procede = allow; });
    EXPECT_EQ(broker()->SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("First"), &h.scripter,
                                 epReplaceCall),
              nullptr);
    EXPECT_FALSE(button.FOnClick.Assigned());
    allow = true;
    ASSERT_NE(broker()->SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("First"), &h.scripter,
                                 epReplaceCall),
              nullptr);

    // Skipping works per run: the dispatcher stays bound, so removing the callback is enough for
    // the next click to run First again.
    h.scripter.SetOnExecuteEvent([](TatEventDispatcher*, bool& execute) { execute = false; });
    EXPECT_TRUE(click().isEmpty());
    h.scripter.SetOnExecuteEvent(nullptr);
    EXPECT_EQ(click(), QStringList{"first"});

    // A declined unset reports false and leaves the routine working. The callback is removed at
    // the end of the test, before the fixture is torn down.
    h.scripter.SetOnUnsettingEvent([](TatEventDispatcher*, bool& procede) { procede = false; });
    EXPECT_FALSE(broker()->UnsetEvents(&button, QStringLiteral("OnClick")));
    EXPECT_EQ(click(), QStringList{"first"});
    h.scripter.SetOnUnsettingEvent(nullptr);
}

TEST_F(EventBridge, FreedHostObjectsAreForgottenAndLiveOnesGetTheirHandlerBack)
{
    compile();
    // On the heap, so that it can be deleted while its dispatcher is still held. The dispatcher
    // survives its object: it reports no instance, and Unset has nothing to restore and returns
    // false.
    auto* doomed = new TEbButton;
    TatEventDispatcher* d =
        broker()->SetEvent(doomed, QStringLiteral("OnClick"), QStringLiteral("First"), &h.scripter, epReplaceCall);
    delete doomed;
    EXPECT_EQ(d->Instance(), nullptr);
    EXPECT_FALSE(d->Unset());

    button.FOnClick.Method = native.method();
    broker()->SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("First"), &h.scripter, epReplaceCall);
    {
        // A second scripter, destroyed while the button lives on.
        PascalHost other;
        other.compile(kRoutines + QStringLiteral("begin\nend."));
        other.scripter.EventBroker()->SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("Second"),
                                               &other.scripter, epReplaceCall);
        // click() looks at the first scripter's output alone, so it is empty although a routine
        // ran.
        EXPECT_EQ(click(), QStringList{});  // Second writes into the other scripter's output
        EXPECT_EQ(other.output, QStringLiteral("second\n"));
    }
    // Destroying the second scripter restores what its dispatcher had replaced, which is First and
    // not the native handler beneath it.
    EXPECT_EQ(click(), QStringList{"first"});
}

TEST_F(EventBridge, ClassesRegisteredFromRttiReadAndWriteEventsToo)
{
    PascalHost p;
    p.scripter.DefineClassByRTTI(TEbButton::StaticClass());
    // Declared after the scripter, so unlike the fixture's button it is destroyed first, while
    // First is still bound to it.
    TEbButton b;
    p.scripter.AddObject(QStringLiteral("B"), &b);
    p.compile(kRoutines + QStringLiteral("begin\n  B.OnClick := 'First';\n  WriteLn(B.OnClick);\nend."));
    p.scripter.Execute();
    // The identity before the bracket varies, so the end of the line alone is compared.
    EXPECT_TRUE(p.output.endsWith(QStringLiteral("]First\n"))) << p.output.toStdString();
    p.output.clear();
    b.Click();
    EXPECT_EQ(p.output, QStringLiteral("first\n"));
}

TEST_F(EventBridge, ADeclaredHandlerRunsAndStaysBoundAcrossRefactorEdits)
{
    h.compile(QStringLiteral("var n: Integer;\nbegin\n  n := 1;\nend."));
    // The result is the zero-based index of the empty line between the new routine's begin and
    // end, 4 in the list below. The routine goes in before the main block.
    const int body = h.scripter.DeclareEventHandler(QStringLiteral("Button1Click"));
    EXPECT_EQ(body, 4);
    EXPECT_EQ(h.scripter.SourceCode(),
              (QStringList{"var n: Integer;", "", "procedure Button1Click;", "begin", "", "end;", "", "begin",
                           "  n := 1;", "end."}));
    // Declared once: a second call finds it.
    EXPECT_EQ(h.scripter.DeclareEventHandler(QStringLiteral("Button1Click")), body);
    EXPECT_EQ(h.scripter.SourceCode().size(), 10);

    // The user writes the handler's body; the event is bound to it.
    QStringList lines = h.scripter.SourceCode();
    lines[body] = QStringLiteral("  WriteLn('clicked');");
    // Setting the source comes before compiling, and both before SetEvent, since a later
    // SetSourceCode would unbind the handler again.
    h.scripter.SetSourceCode(lines);
    h.scripter.Compile();
    broker()->SetEvent(&button, QStringLiteral("OnClick"), QStringLiteral("Button1Click"), &h.scripter,
                       epReplaceCall);
    EXPECT_EQ(click(), QStringList{"clicked"});

    // Edits of the refactor keep the handler bound; the script compiles
    // again when the event runs it.
    EXPECT_EQ(h.scripter.DeclareEventHandler(QStringLiteral("Button2Click")), 9);
    EXPECT_FALSE(h.scripter.Compiled());
    EXPECT_EQ(broker()->DispatcherCount(), 1);
    EXPECT_EQ(click(), QStringList{"clicked"});
    EXPECT_EQ(h.scripter.DeclareEventHandler(QStringLiteral("Button3Click")), 14);
    EXPECT_EQ(click(), QStringList{"clicked"});

    // Any other edit of the source unbinds it.
    h.scripter.SetSourceCode(h.scripter.SourceCode());
    // The text set is identical to the current one; the call itself drops the dispatchers, not a
    // difference in the source. The button had no handler before, so the click then runs nothing.
    EXPECT_EQ(broker()->DispatcherCount(), 0);
    EXPECT_EQ(click(), QStringList{});
}
