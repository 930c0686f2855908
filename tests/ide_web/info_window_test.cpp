// The info window beside the main window, as the author meets it: each
// audit-step run brings it forward with the run's page, and nothing the page
// does (dialogs in a loop) holds the IDE.
#include "web_support.h"
#include "common/window_wait.h"
#include "editor/view/scripteditor.h"
#include "engine/scripter.h"
#include "ide/main_window.h"
#include "platform/log/logger.h"
#include "platform/rtl/formatsettings.h"

#include <QColorDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <QScreen>
#include <memory>
#include <vector>

using namespace webtest;

namespace {

class InfoWindowBesideTheIde : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtl::pinForTests();
        FrmAuditScriptInfo = &info;
        ide = std::make_unique<TFormMain>();
        ide->show();
        ide->activateWindow();
        ASSERT_TRUE(waitForExposed(ide.get()));
        // The first showing's preparation clears the log pane.
        ASSERT_TRUE(waitUntil([this] { return !log().startsWith(QLatin1String("memLog")); }, 60000));
    }
    void TearDown() override
    {
        if (ide->scripter()->Running())
            ide->scripter()->Halt();
        ide.reset();
        FrmAuditScriptInfo = nullptr;
    }

    TCorvaneWebContainer& view() { return *info.htmlContainer; }
    QString log() const { return ide->logPane()->toPlainText(); }
    // The user clicks into the main window's editor and types there.
    void backToTheEditor()
    {
        ide->activateWindow();
        QApplication::setActiveWindow(ide.get());
        QWidget* editor = ide->scriptEditor();
        QTest::mouseClick(editor->focusProxy() ? editor->focusProxy() : editor, Qt::LeftButton, {},
                          QPoint(40, 10));
        editor->setFocus();
    }
    // Waits until the info window shows a page with that element.
    bool shows(const QString& id)
    {
        return jsBecomesTrue(view(), QStringLiteral("!!document.getElementById('%1')").arg(id));
    }

    TFrmAuditScriptInfo info;  // outlives the main window, as in the program
    std::unique_ptr<TFormMain> ide;
};

} // namespace

// Run HandleClicked, click in the editor, run HandleClickedInfo: the info
// window comes forward again, restored from minimised and moved inside the
// screen's available area.
TEST_F(InfoWindowBesideTheIde, EachRunBringsTheWindowForward)
{
    ide->PutScript(QStringLiteral(
        "procedure HandleClicked;\nbegin\n  VORN.SetAuditStepHTMLText('<p id=\"clicked\">clicked</p>');\nend;\n\n"
        "procedure HandleClickedInfo;\nbegin\n  VORN.SetAuditStepHTMLText('<p id=\"info\">info</p>');\nend;\n"));
    ide->execute(QStringLiteral("acRunHandleClicked"));
    ASSERT_TRUE(shows("clicked"));
    EXPECT_TRUE(info.isVisible());
    EXPECT_TRUE(waitUntil([this] { return info.isActiveWindow(); }, 60000));
    const QRect area = info.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(info.frameGeometry())) << info.frameGeometry().y() << " " << area.bottom();

    backToTheEditor();
    ASSERT_TRUE(waitUntil([this] { return ide->isActiveWindow(); }, 60000));
    info.move(area.right() - 300, area.bottom() - 200);
    info.showMinimized();
    ASSERT_TRUE(waitUntil([this] { return info.isMinimized(); }, 60000));

    ide->execute(QStringLiteral("acRunHandleClickedInfo"));
    ASSERT_TRUE(shows("info"));
    EXPECT_TRUE(waitUntil([this] { return info.isActiveWindow(); }, 60000));
    EXPECT_FALSE(info.isMinimized());
    EXPECT_TRUE(info.isVisible());
    EXPECT_TRUE(area.contains(info.frameGeometry()))
        << info.frameGeometry().x() << "," << info.frameGeometry().y() << " in " << area.width() << "x"
        << area.height();
    EXPECT_EQ(info.size(), QSize(729, 595).boundedTo(area.size()));
}

// A page that calls alert, confirm or prompt without end: each returns at
// once (confirm and prompt as cancelled), no box opens (a watcher from a
// timer would see it), and meanwhile the main window's actions work (F9
// runs the script) and the info window closes.
TEST_F(InfoWindowBesideTheIde, PageDialogsInALoopNeverHoldTheIde)
{
    ide->PutScript(QStringLiteral("procedure Calculate;\nbegin\nend;\n"));
    const std::pair<const char*, const char*> dialogs[] = {
        {"alert('from the page')", "undefined"},
        {"confirm('from the page')", "false"},
        {"prompt('from the page', 'x')", "null"},
    };
    // The program log, as standard error: the first dialog of each page is
    // noted there once, the rest of its loop not.
    const auto kept = vornlog::GlobalLogger().Providers();
    auto err = std::make_shared<vornlog::StdErrProvider>();
    err->Enabled = true;
    vornlog::GlobalLogger().AddProvider(err);
    testing::internal::CaptureStderr();
    ModalWatcher watcher;
    int runs = 0;
    for (const auto& [call, answer] : dialogs) {
        info.SetHTML(QStringLiteral("<p>dialogs</p><script>setTimeout(() => {"
                                    " let r; for (let i = 0; i < 50; ++i) r = %1;"
                                    " document.title = 'answered ' + r; for (;;) %1; }, 0)</script>")
                         .arg(call));
        info.ReInitialize();
        info.BringToFront();
        ASSERT_TRUE(waitUntil([&] { return view().title() == QStringLiteral("answered ") + answer; }, 60000))
            << call << ": " << view().title().toStdString();

        backToTheEditor();
        QTest::keyClick(ide->scriptEditor(), Qt::Key_F9);
        ++runs;
        EXPECT_TRUE(waitUntil([&] { return log().count(QLatin1String("Processing procedure Calculate")) == runs; },
                                    60000))
            << call;
        info.close();
        EXPECT_TRUE(waitUntil([this] { return !info.isVisible(); }, 60000)) << call;
    }
    EXPECT_TRUE(watcher.seen.isEmpty()) << watcher.seen.join(" | ").toStdString();
    const QString written = QString::fromStdString(testing::internal::GetCapturedStderr());
    vornlog::GlobalLogger().Clear();
    for (const auto& p : kept)
        vornlog::GlobalLogger().AddProvider(p);
    for (const char* kind : {"alert", "confirm", "prompt"})
        EXPECT_EQ(written.count(QStringLiteral("the page's %1 was not shown (\"from the page\")").arg(QLatin1String(kind))), 1)
            << kind << ": " << written.toStdString();
}

// The user clicks a file input in the page, then a button whose script asks
// for the file picker: no file dialog opens (a modal one would hold the IDE,
// and nothing of the page uploads anything), no file is chosen, the picker
// answers as cancelled, and the main window's actions work meanwhile.
TEST_F(InfoWindowBesideTheIde, PageFileChooserShowsNothingAndChoosesNothing)
{
    ide->PutScript(QStringLiteral("procedure Calculate;\nbegin\nend;\n"));
    ModalWatcher watcher;
    info.SetHTML(QStringLiteral(R"(
<input type="file" id="file" multiple style="display:block;width:300px;height:40px">
<button id="picker" style="display:block;height:40px">picker</button>
<script>
  document.getElementById('file').addEventListener('change', () => document.title = 'chosen');
  document.getElementById('picker').addEventListener('click', () => showOpenFilePicker().then(
      files => document.title = 'picked ' + files.length, e => document.title = 'picker ' + e.name));
</script>)"));
    info.ReInitialize();
    info.BringToFront();
    ASSERT_TRUE(shows("picker"));

    userClick(view(), "file");
    userClick(view(), "picker");
    ASSERT_TRUE(waitUntil([this] { return view().title().startsWith(QLatin1String("pick")); }, 60000))
        << view().title().toStdString();
    EXPECT_EQ(view().title(), "picker AbortError");
    EXPECT_EQ(js(view(), "document.getElementById('file').files.length").toInt(), 0);

    backToTheEditor();
    QTest::keyClick(ide->scriptEditor(), Qt::Key_F9);
    EXPECT_TRUE(waitUntil([&] { return log().count(QLatin1String("Processing procedure Calculate")) == 1; }, 60000));
    EXPECT_EQ(view().title(), "picker AbortError");  // no change event came meanwhile
    info.close();
    EXPECT_TRUE(waitUntil([this] { return !info.isVisible(); }, 60000));
    EXPECT_TRUE(watcher.seen.isEmpty()) << watcher.seen.join(" | ").toStdString();
}

namespace {

// Every colour picker made while it lives, and whether one came on screen.
class PickerSpy : public QObject {
public:
    PickerSpy() { qApp->installEventFilter(this); }
    ~PickerSpy() override { qApp->removeEventFilter(this); }
    int made() const { return int(m_pickers.size()); }
    // Pickers not yet gone; whether any was ever on screen.
    int open() const
    {
        return int(std::count_if(m_pickers.begin(), m_pickers.end(), [](const auto& p) { return p && p->isVisible(); }));
    }
    bool shown()
    {
        for (const auto& p : m_pickers)
            if (p && p->windowHandle() && p->windowHandle()->isVisible())
                m_shown = true;
        return m_shown;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (auto* picker = qobject_cast<QColorDialog*>(watched)) {
            if (std::none_of(m_pickers.begin(), m_pickers.end(), [&](const auto& p) { return p == picker; }))
                m_pickers.emplace_back(picker);
            shown();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::vector<QPointer<QColorDialog>> m_pickers;
    bool m_shown = false;
};

} // namespace

// The user clicks a colour input in the page, then a button whose script
// asks for the input's picker: no colour picker shows (a modal one would
// stay over the info window when the next run replaces the page), the input
// keeps its value, and the next run's page takes the user's clicks.
TEST_F(InfoWindowBesideTheIde, PageColourPickerShowsNothingAndHoldsNothing)
{
    PickerSpy spy;
    info.SetHTML(QStringLiteral(R"(
<input type="color" id="colour" value="#112233" style="display:block;width:300px;height:40px">
<button id="picker" style="display:block;height:40px">picker</button>
<script>
  const colour = document.getElementById('colour');
  colour.addEventListener('input', () => document.title = 'input');
  colour.addEventListener('change', () => document.title = 'changed');
  document.getElementById('picker').addEventListener('click', () => {
    try { colour.showPicker(); document.title = 'asked'; } catch (e) { document.title = 'picker ' + e.name; }
  });
</script>)"));
    info.ReInitialize();
    info.BringToFront();
    ASSERT_TRUE(shows("picker"));

    for (const char* id : {"colour", "picker"}) {
        const int before = spy.made();
        userClick(view(), QLatin1String(id));
        EXPECT_TRUE(waitUntil([&] { return spy.made() > before && spy.open() == 0; }, 60000)) << id;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << id;
    }
    // The button's script went on after asking (the title comes later).
    EXPECT_TRUE(waitUntil([this] { return view().title() == QLatin1String("asked"); }, 60000))
        << view().title().toStdString();
    EXPECT_EQ(js(view(), "colour.value").toString(), "#112233");
    EXPECT_FALSE(spy.shown());

    // The next run replaces the page: nothing of the old one stays, and the
    // user's click reaches the new page.
    info.SetHTML(QStringLiteral("<button id=\"next\" style=\"display:block;height:40px\""
                                " onclick=\"document.title = 'clicked'\">next</button>"));
    info.ReInitialize();
    info.BringToFront();
    ASSERT_TRUE(shows("next"));
    userClick(view(), QStringLiteral("next"));
    EXPECT_TRUE(waitUntil([this] { return view().title() == QLatin1String("clicked"); }, 60000));
    EXPECT_EQ(spy.open(), 0);
    EXPECT_FALSE(spy.shown());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The user opens one of the page's popups (the suggestion list of an input
// with a datalist: two clicks into it; a date, time, month or week picker:
// a button of the page asks for it; a select list: a click) and runs the
// audit-step routine again: the new page replaces the old one, the popup
// goes with it, and the IDE goes on (the new page takes the user's click).
TEST_F(InfoWindowBesideTheIde, NextRunWhileAPagePopupIsOpen)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<input id=\"field\" list=\"items\"><datalist id=\"items\"><option value=\"alpha\">"
         "<option value=\"beta\"></datalist>", "field field"},
        {"<input id=\"field\" type=\"date\">", "open"},
        {"<input id=\"field\" type=\"time\">", "open"},
        {"<input id=\"field\" type=\"month\">", "open"},
        {"<input id=\"field\" type=\"week\">", "open"},
        {"<input id=\"field\" type=\"datetime-local\">", "open"},
        {"<select id=\"field\"><option>one</option><option>two</option></select>", "field"},
    };
    // The view's popup windows on screen.
    auto popups = [this] {
        int open = 0;
        for (const QWidget* w : view().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            open += w->isWindow() && w->isVisible();
        return open;
    };
    for (const auto& [field, clicks] : cases) {
        ide->PutScript(QStringLiteral(
            "procedure HandleState;\nbegin\n  VORN.SetAuditStepHTMLText('<style>#field, button { display: block; height: 40px }"
            "</style>%1<button id=\"open\" onclick=\"field.showPicker()\">open</button>"
            "<button id=\"next\" onclick=\"document.title = 1\">next</button>');\nend;\n").arg(QLatin1String(field)));
        ide->execute(QStringLiteral("acRunHandleState"));
        ASSERT_TRUE(shows("next")) << field;
        const QPointer<QWebEnginePage> old = view().page();
        for (const QString& id : QString::fromLatin1(clicks).split(u' '))
            userClick(view(), id);
        ASSERT_TRUE(waitUntil([&] { return popups() > 0; }, 60000)) << field;

        ide->execute(QStringLiteral("acRunHandleState"));
        ASSERT_TRUE(waitUntil([&] { return view().page() != old; }, 60000)) << field;
        ASSERT_TRUE(shows("next")) << field;
        EXPECT_TRUE(waitUntil([&] { return old.isNull() && popups() == 0; }, 60000)) << field;
        userClick(view(), QStringLiteral("next"));
        EXPECT_TRUE(waitUntil([this] { return view().title() == QLatin1String("1"); }, 60000)) << field;
    }
}

// Escape in the page closes the window, as Alt+F4 does; the next run
// brings it back with its page. A list the page has open takes the first
// Escape for itself.
TEST_F(InfoWindowBesideTheIde, EscapeInThePageClosesTheWindow)
{
    ide->PutScript(QStringLiteral(
        "procedure HandleClicked;\nbegin\n  VORN.SetAuditStepHTMLText('<style>#field { display: block; height: 40px }</style>"
        "<select id=\"field\"><option>one</option><option>two</option></select>');\nend;\n"));
    auto popup = [this]() -> QWidget* {
        for (QWidget* w : view().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isWindow() && w->isVisible())
                return w;
        return nullptr;
    };
    for (const bool listOpen : {false, true, false}) {
        SCOPED_TRACE(listOpen ? "list open" : "no list");
        ide->execute(QStringLiteral("acRunHandleClicked"));
        ASSERT_TRUE(shows("field"));
        ASSERT_TRUE(waitUntil([this] { return info.isActiveWindow(); }, 60000));
        QWidget* page = view().focusProxy() ? view().focusProxy() : &view();
        page->setFocus();
        if (listOpen) {
            userClick(view(), QStringLiteral("field"));
            QWidget* list = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (list = popup()) != nullptr; }, 60000));
            QTest::keyClick(list, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return popup() == nullptr; }, 60000));
            EXPECT_TRUE(info.isVisible());
            page->setFocus();
        }
        QTest::keyClick(page, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([this] { return !info.isVisible(); }, 60000));
    }
}
