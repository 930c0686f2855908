// The class mapping window over a registry built from stored mappings,
// and the value list window over a project's value lists.
#include "support.h"
#include "common/window_wait.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "domain/models/script_expressions.h"
#include "editor/view/completionpopup.h"
#include "editor/view/scripteditor.h"
#include "ide/class_mapping_window.h"
#include "ide/expressions_viewer.h"
#include "ide/import_window.h"
#include "ide/project_view_window.h"
#include "ide/tool_window_support.h"
#include "ide/value_list_window.h"
#include "platform/orm/manager.h"
#include "platform/orm/schema.h"
#include "project/project.h"
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The registry built from one stored mapping module: the class "Sorting"
// with the properties b, A and a, and the class "Empty" without any.
struct Registry {
    QTemporaryDir dir;
    std::unique_ptr<orm::Connection> db;
    std::unique_ptr<orm::ObjectManager> om;
    Registry()
    {
        RegisterDomainEntities();
        db = std::make_unique<orm::Connection>(dir.filePath(QStringLiteral("mappings.sdb")));
        orm::DatabaseManager(*db).buildDatabase();
        om = std::make_unique<orm::ObjectManager>(*db);
        auto* module = new TIBF_AreaItemClassMappingModule();
        module->SetMappingModule(QStringLiteral("Test"));
        auto* sorting = new TIBF_AreaItemClassMapping();
        sorting->SetClassIdentifier(QStringLiteral("Sorting"));
        int column = 1;
        for (const char* name : {"b", "A", "a"}) {
            auto* p = new TIBF_MappingProperty();
            p->SetName(QString::fromLatin1(name));
            p->SetColumnName(QStringLiteral("S100_%1").arg(column++));
            p->SetDataType(QStringLiteral("string"));
            sorting->Properties()->Add(p);
        }
        module->ClassMappings()->Add(sorting);
        auto* empty = new TIBF_AreaItemClassMapping();
        empty->SetClassIdentifier(QStringLiteral("Empty"));
        module->ClassMappings()->Add(empty);
        om->save(module);
        om->flush();
        GlobalValueListClassMappings().Initialize(*om);
        GlobalAreaItemClassMappings().Initialize(*om);
    }
};

QStringList column(const QTableWidget* grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return out;
}

void clickRow(QTableWidget* grid, int row)
{
    tooltest::ClickIndex(grid, grid->model()->index(row, 0));
}

} // namespace

TEST(ClassMapping, ASortedCopyOfTheMappedProperties)
{
    Registry registry;
    TformClassMapping window;
    window.itemClass = QStringLiteral("sorting");
    window.Present();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Class Mapping for sorting"));
    // English order: a, A, b; and one empty row at the end.
    EXPECT_EQ(column(window.sgProperties, 0),
              QStringList({QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QString()}));
    EXPECT_EQ(column(window.sgProperties, 2),
              QStringList({QStringLiteral("S100_3"), QStringLiteral("S100_2"), QStringLiteral("S100_1"), QString()}));
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << window.sgProperties->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Mapped")}));
    // The registry's own list keeps its order.
    QStringList registryOrder, types;
    for (const auto& p : GlobalAreaItemClassMappings().GetMapping(QStringLiteral("sorting"))->Properties()) {
        registryOrder << p->Name();
        types.prepend(p->DataType());  // shown in the reverse order
    }
    EXPECT_EQ(registryOrder, QStringList({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")}));
    types << QString();
    EXPECT_EQ(column(window.sgProperties, 1), types);

    clickRow(window.sgProperties, 1);
    window.CopyToClipboard1->trigger();
    EXPECT_EQ(tooltest::ClipboardText(), QStringLiteral("'A'"));
    clickRow(window.sgProperties, 3);
    window.CopyToClipboard1->trigger();
    EXPECT_EQ(tooltest::ClipboardText(), QStringLiteral("''"));

    // A class without properties: the title and one empty row.
    window.itemClass = QStringLiteral("empty");
    window.Present();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Class Mapping for empty"));
    EXPECT_EQ(window.sgProperties->rowCount(), 1);
    // A class without a mapping leaves the window as it was.
    window.itemClass = QStringLiteral("unknown");
    window.Present();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Class Mapping for empty"));
}

TEST(ValueList, ListsOfTheNameInAnyCase)
{
    TProject project;
    const std::pair<const char*, QStringList> lists[] = {
        {"Glazing", {QStringLiteral("Einfach"), QStringLiteral("O'Neil's")}},
        {"Other", {QStringLiteral("x")}},
        {"GLAZING", {QStringLiteral("Dreifach")}},
    };
    for (const auto& [name, values] : lists) {
        auto list = std::make_unique<TProjectProgramValueList>();
        list->name = QString::fromLatin1(name);
        list->values = values;
        project.valueLists.push_back(std::move(list));
    }
    TformValueList window;
    window.project = &project;
    window.valueListName = QStringLiteral("glazing");
    window.Present();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Value List: glazing"));
    QStringList shown;
    for (int i = 0; i < window.lbValues->count(); ++i)
        shown << window.lbValues->item(i)->text();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Einfach"), QStringLiteral("O'Neil's"), QStringLiteral("Dreifach")}));

    tooltest::SetClipboardText(QStringLiteral("unchanged"));
    window.acCopy->trigger();  // nothing selected
    EXPECT_EQ(tooltest::ClipboardText(), QStringLiteral("unchanged"));
    QListWidgetItem* quoted = window.lbValues->item(1);
    QTest::mouseClick(window.lbValues->viewport(), Qt::LeftButton, {}, window.lbValues->visualItemRect(quoted).center());
    window.acCopy->trigger();
    EXPECT_EQ(tooltest::ClipboardText(), QStringLiteral("'O''Neil''s'"));

    window.valueListName = QStringLiteral("missing");
    window.Present();
    EXPECT_EQ(window.lbValues->count(), 0);
}

// The keyboard reaches every value: the focus makes the first value current
// without choosing it, and an arrow that cannot move from the current value
// chooses it, so Copy takes it (Up on the first, Down on the only one).
TEST(ValueList, AnArrowThatCannotMoveChoosesTheCurrentValueForCopy)
{
    const struct {
        const char* what;
        QStringList values;
        Qt::Key key;
        QString copied;
    } cases[] = {
        {"the first value", {QStringLiteral("Einfach"), QStringLiteral("Dreifach")}, Qt::Key_Up, QStringLiteral("'Einfach'")},
        {"the only value", {QStringLiteral("Nur")}, Qt::Key_Down, QStringLiteral("'Nur'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TProject project;
        auto list = std::make_unique<TProjectProgramValueList>();
        list->name = QStringLiteral("Glazing");
        list->values = c.values;
        project.valueLists.push_back(std::move(list));
        TformValueList window;
        window.project = &project;
        window.valueListName = QStringLiteral("Glazing");
        window.Present();
        QApplication::setActiveWindow(&window);
        window.lbValues->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(window.lbValues->currentRow(), 0);
        ASSERT_TRUE(window.lbValues->selectedItems().isEmpty());
        tooltest::SetClipboardText(QStringLiteral("unchanged"));
        QTest::keyClick(window.lbValues, c.key);
        window.acCopy->trigger();
        EXPECT_EQ(tooltest::ClipboardText(), c.copied);
    }
}

// Shift+F10 opens a tool window's copy menu as the menu key does, at the
// current row; its entry has a letter, which copies that row's value.
TEST(ToolWindows, ShiftF10OpensTheCopyMenuWhoseLetterCopies)
{
    Registry registry;
    TProject project;
    auto values = std::make_unique<TProjectProgramValueList>();
    values->name = QStringLiteral("Glazing");
    values->values = QStringList{QStringLiteral("Einfach"), QStringLiteral("Dreifach")};
    project.valueLists.push_back(std::move(values));
    TformClassMapping classMapping;
    classMapping.itemClass = QStringLiteral("sorting");
    TformValueList valueList;
    valueList.project = &project;
    valueList.valueListName = QStringLiteral("Glazing");
    const struct {
        const char* what;
        QWidget* window;
        std::function<void()> present;
        QAbstractItemView* view;
        QString copied;  // of the second row
    } cases[] = {
        {"class mapping", &classMapping, [&] { classMapping.Present(); }, classMapping.sgProperties,
         QStringLiteral("'A'")},
        {"value list", &valueList, [&] { valueList.Present(); }, valueList.lbValues, QStringLiteral("'Dreifach'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.present();
        QApplication::setActiveWindow(c.window);
        c.view->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return c.view->hasFocus(); }, 10000));
        QTest::keyClick(c.view, Qt::Key_Home);
        QTest::keyClick(c.view, Qt::Key_Down);
        QPoint asked(-1, -1);
        const QMetaObject::Connection seen = QObject::connect(
            c.view, &QWidget::customContextMenuRequested, [&asked](const QPoint& pos) { asked = pos; });
        QTest::keyClick(c.view, Qt::Key_F10, Qt::ShiftModifier);
        QObject::disconnect(seen);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_EQ(asked, c.view->visualRect(c.view->currentIndex()).center());
        ASSERT_EQ(menu->actions().size(), 1);
        const QKeySequence letter = QKeySequence::mnemonic(menu->actions().first()->text());
        ASSERT_FALSE(letter.isEmpty()) << menu->actions().first()->text().toStdString();
        tooltest::SetClipboardText(QStringLiteral("unchanged"));
        QTest::keyClick(menu, Qt::Key(letter[0].key()));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(tooltest::ClipboardText(), c.copied);
        c.window->close();
    }
}

namespace {
// The tool windows a menu opens, each with what opens it.
struct ToolWindowSet {
    struct Entry {
        const char* what;
        QWidget* window;
        std::function<void()> present;
    };
    TProject project;
    TformClassMapping classMapping;
    TformValueList valueList;
    TFormProjectView projectView;
    TFormViewExpressions expressions;
    TFormImportFromDatabase import;

    ToolWindowSet()
    {
        classMapping.itemClass = QStringLiteral("sorting");
        valueList.project = &project;
        projectView.project = &project;
        expressions.item = std::make_unique<Expressions>();
    }
    std::vector<Entry> windows()
    {
        return {
            {"class mapping", &classMapping, [this] { classMapping.Present(); }},
            {"value list", &valueList, [this] { valueList.Present(); }},
            {"project data", &projectView, [this] { projectView.Present(); }},
            {"expressions viewer", &expressions, [this] { expressions.Present(); }},
            {"import", &import, [this] { import.Present(); }},
        };
    }
};
} // namespace

// Opening a tool window from its menu brings it before the user: back from
// minimised, and inside the screen when it was larger than the screen or
// reached past its edge.
TEST(ToolWindows, OpeningAMinimisedWindowAgainRestoresIt)
{
    Registry registry;
    ToolWindowSet set;
    for (const auto& w : set.windows()) {
        SCOPED_TRACE(w.what);
        const QRect area = w.window->screen()->availableGeometry();
        w.window->setGeometry(area.right() - 100, area.top() + 40, area.width() + 300, area.height() + 200);
        w.present();
        ASSERT_TRUE(w.window->isVisible());
        const QRect frame = w.window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        w.window->showMinimized();
        ASSERT_TRUE(w.window->isMinimized());
        w.present();
        EXPECT_FALSE(w.window->isMinimized());
        EXPECT_TRUE(w.window->isVisible());
        EXPECT_TRUE(waitForActive(w.window));
    }
}

// Escape closes a tool window as Alt+F4 does, wherever the focus is in it
// (lists, grids, trees, buttons, the expressions viewer's script editor).
TEST(ToolWindows, EscapeClosesTheWindowFromEveryControl)
{
    Registry registry;
    ToolWindowSet set;
    for (const auto& w : set.windows()) {
        w.present();
        QList<QWidget*> controls;
        for (QWidget* child : w.window->findChildren<QWidget*>())
            if (child->isVisibleTo(w.window) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus) && !child->focusProxy())
                controls << child;
        ASSERT_FALSE(controls.isEmpty()) << w.what;
        for (QWidget* control : controls) {
            SCOPED_TRACE(std::string(w.what) + " " + control->metaObject()->className());
            w.present();
            ASSERT_TRUE(w.window->isVisible());
            QApplication::setActiveWindow(w.window);
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitFor([&] { return control->hasFocus(); }, 10000));
            QTest::keyClick(control, Qt::Key_Escape);
            EXPECT_FALSE(w.window->isVisible());
        }
    }
}

// In the expressions viewer's editor the completion list takes the first
// Escape (the list closes, the window stays); the next closes the window.
TEST(ToolWindows, EscapeClosesTheViewersCompletionListFirst)
{
    Registry registry;
    ToolWindowSet set;
    TFormViewExpressions& viewer = set.expressions;
    viewer.Present();
    QApplication::setActiveWindow(&viewer);
    ScriptEditor* editor = viewer.ScrMemo1;
    editor->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return editor->hasFocus(); }, 10000));
    QTest::keyClicks(editor, QStringLiteral("vorn."));
    ASSERT_TRUE(waitFor([&] { return editor->Popup()->isVisible(); }, 10000));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->Popup()->isVisible());
    EXPECT_TRUE(viewer.isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

// A window manager puts its frame around a window only after the window is
// shown: a window fitted before that is fitted again when the frame comes.
TEST(ToolWindows, AWindowFittedBeforeItsFrameIsKnownIsFittedAgainWithIt)
{
    QWidget window(nullptr, Qt::Tool);
    const QRect area = window.screen()->availableGeometry();
    window.setGeometry(area.left() + 50, area.top() + 50, area.width() * 2, area.height() * 2);
    ide::FitToScreen(window.window());
    ASSERT_EQ(window.frameGeometry().size(), window.size());  // no frame yet
    window.show();
    ASSERT_TRUE(waitForExposed(&window));
    const QRect frame = window.frameGeometry();
    ASSERT_NE(frame.size(), window.size());
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
}
