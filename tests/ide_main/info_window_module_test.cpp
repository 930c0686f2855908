// The audit script info window as the program has it: made from its module
// when the first audit-step run shows a page, so that until then the
// program holds no web engine (its library, the graphics context it
// renders through); then the page, the module's notes in the program log
// and a module that cannot be loaded, as the author meets them.
#include "main_fixture.h"
#include "ide/audit_script_info_module.h"
#include "ide/tool_windows.h"
#include "platform/log/logger.h"

#include <QFile>

using namespace idetest;

namespace {

// Whether a library whose file name holds the text is mapped into this process.
bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

struct InfoWindowFromItsModule : MainWindowTest {
    void SetUp() override
    {
        PrepareAuditScriptWebEngineEnvironment();
        MainWindowTest::SetUp();
        openWindow();
        win->PutScript(QStringLiteral(
            "procedure HandleClicked;\nbegin\n  VORN.SetAuditStepHTMLText('<p>clicked</p><script>alert(1); "
            "document.title = \"shown \" + typeof jQuery</script>');\nend;\n"));
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        FrmAuditScriptInfo = nullptr;
    }
};

} // namespace

TEST_F(InfoWindowFromItsModule, TheWebEngineStartsWithTheFirstPage)
{
    QTemporaryDir folder;
    const auto kept = vornlog::GlobalLogger().Providers();
    auto log = std::make_shared<vornlog::FileProvider>();
    log->FileName = folder.filePath(QStringLiteral("program.log"));
    log->AutoFlush = true;
    log->Enabled = true;
    vornlog::GlobalLogger().AddProvider(log);

    ide::DeferredAuditScriptInfo info;
    FrmAuditScriptInfo = &info;
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
    EXPECT_EQ(info.window(), nullptr);

    win->execute(QStringLiteral("acRunHandleClicked"));
    ASSERT_NE(info.window(), nullptr);
    EXPECT_TRUE(mapped("libQt6WebEngineCore"));
    QWidget* window = info.widget();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("FrmAuditScriptInfo"));
    QWidget* view = nullptr;
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView"))
            view = child;
    ASSERT_NE(view, nullptr);
    // The page with its libraries, served under the program's scheme.
    EXPECT_TRUE(waitFor([&] { return view->property("title").toString() == QLatin1String("shown function"); }, 60000))
        << view->property("title").toString().toStdString();
    // The page's alert went to the program's log, as a note.
    QFile written(log->FileName);
    EXPECT_TRUE(written.open(QIODevice::ReadOnly) && written.readAll().contains("the page's alert was not shown"));

    // The next run shows its page in the same window.
    win->PutScript(QStringLiteral("procedure HandleClicked;\nbegin\n  VORN.SetAuditStepHTMLText("
                                  "'<script>document.title = \"again\"</script>');\nend;\n"));
    win->execute(QStringLiteral("acRunHandleClicked"));
    EXPECT_EQ(info.widget(), window);
    EXPECT_TRUE(waitFor([&] { return view->property("title").toString() == QLatin1String("again"); }, 60000));
    vornlog::GlobalLogger().Clear();
    for (const auto& provider : kept)
        vornlog::GlobalLogger().AddProvider(provider);
}

TEST_F(InfoWindowFromItsModule, AModuleThatCannotBeLoadedIsSaid)
{
    QTemporaryDir folder;
    ide::DeferredAuditScriptInfo info(folder.filePath(QStringLiteral("vorn-ide-web.so")));
    FrmAuditScriptInfo = &info;
    ModalAnswer answer;
    answerNextBox(QMessageBox::Ok, &answer);
    win->execute(QStringLiteral("acRunHandleClicked"));
    EXPECT_TRUE(answer.seen);
    EXPECT_TRUE(answer.text.startsWith(QStringLiteral("The audit script info window cannot be shown: ")))
        << answer.text.toStdString();
    EXPECT_EQ(info.window(), nullptr);
    // The run itself went through.
    EXPECT_TRUE(logLines(*win).join(u'\n').contains(QStringLiteral("HandleClicked"))) << logLines(*win).join(u'\n').toStdString();
}
