// What form authors rely on: a modal result closes the form through its
// close events, Return and Escape press the default and cancel buttons,
// a page control's active page is the sheet, selections set by the script
// raise no change events, every component names itself, its owner and its
// parent, and brushes, menus and grids look as authors expect.
#include "form_test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

const char* const kAuthorForm = R"(object AuthorForm: TAuthorForm
  Left = 0
  Top = 0
  Caption = 'Habits'
  ClientHeight = 420
  ClientWidth = 560
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  object Log: TLabel
    Left = 8
    Top = 0
    Width = 400
    Height = 13
  end
  object Holder: TPanel
    Left = 8
    Top = 20
    Width = 120
    Height = 40
    TabOrder = 0
    object Inner: TButton
      Left = 8
      Top = 8
      Width = 80
      Height = 25
      Caption = 'Inner'
      TabOrder = 0
      OnClick = SharedClick
    end
  end
  object Outer: TButton
    Left = 140
    Top = 28
    Width = 80
    Height = 25
    Caption = 'Outer'
    PopupMenu = Menu
    TabOrder = 1
    OnClick = SharedClick
  end
  object NameEdit: TEdit
    Left = 8
    Top = 70
    Width = 120
    Height = 21
    TabOrder = 2
  end
  object Agree: TCheckBox
    Left = 140
    Top = 70
    Width = 80
    Height = 17
    Caption = 'Agree'
    TabOrder = 3
  end
  object OkButton: TButton
    Left = 230
    Top = 66
    Width = 60
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 4
  end
  object CancelButton: TButton
    Left = 300
    Top = 66
    Width = 60
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
  object YesButton: TButton
    Left = 370
    Top = 66
    Width = 60
    Height = 25
    Caption = 'Yes'
    TabOrder = 6
    OnClick = YesButtonClick
  end
  object Pages: TPageControl
    Left = 8
    Top = 100
    Width = 200
    Height = 80
    ActivePage = First
    TabOrder = 7
    OnChange = PagesChange
    OnChanging = PagesChanging
    object First: TTabSheet
      Caption = 'First'
    end
    object Second: TTabSheet
      Caption = 'Second'
    end
  end
  object Tabs: TTabControl
    Left = 220
    Top = 100
    Width = 200
    Height = 60
    TabOrder = 8
    Tabs.Strings = (
      'One'
      'Two')
    TabIndex = 0
    OnChange = TabsChange
    OnChanging = TabsChanging
  end
  object Choice: TComboBox
    Left = 430
    Top = 100
    Width = 100
    Height = 21
    Style = csDropDownList
    TabOrder = 9
    OnChange = ChoiceChange
    Items.Strings = (
      'alpha'
      'beta'
      'gamma')
  end
  object Files: TListView
    Left = 8
    Top = 190
    Width = 200
    Height = 80
    Columns = <
      item
        Caption = 'Name'
        Width = 100
      end
      item
        Caption = 'Size'
        Width = 60
      end>
    TabOrder = 10
    ViewStyle = vsReport
  end
  object Sheet: TStringGrid
    Left = 220
    Top = 190
    Width = 300
    Height = 100
    ColCount = 4
    DefaultColWidth = 60
    DefaultRowHeight = 20
    RowCount = 3
    TabOrder = 11
    OnSelectCell = SheetSelectCell
  end
  object Tree: TTreeView
    Left = 430
    Top = 130
    Width = 120
    Height = 50
    TabOrder = 12
  end
  object Bar: TShape
    Left = 8
    Top = 300
    Width = 40
    Height = 40
    Pen.Style = psClear
  end
  object Paint: TPaintBox
    Left = 60
    Top = 300
    Width = 40
    Height = 40
    OnPaint = PaintPaint
  end
  object Menu: TPopupMenu
    Left = 300
    Top = 300
    object OpenItem: TMenuItem
      Caption = 'Open'
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object SaveItem: TMenuItem
      Action = SaveAction
    end
  end
  object Actions: TActionList
    Left = 340
    Top = 300
    object SaveAction: TAction
      Caption = 'Save'
      ShortCut = 16467
    end
  end
end
)";

const char* const kAuthorScript = R"({$FORM TAuthorForm, form.sfm}
procedure Add(S);
begin
  Log.Caption := Log.Caption + S + ';';
end;
procedure FormCloseQuery(Sender; var CanClose);
begin
  Add('query');
  CanClose := (ModalResult <> mrOk) or (NameEdit.Text <> '');
end;
procedure FormClose(Sender; var Action);
begin
  Add('close');
end;
procedure YesButtonClick(Sender);
begin
  ModalResult := mrYes;
end;
procedure SharedClick(Sender);
begin
  Add(TComponent(Sender).Name + ' of ' + Sender.Owner.Name + ' on ' + Sender.Parent.Name);
end;
procedure PagesChange(Sender);
begin
  Add('page ' + Pages.ActivePage.Name);
end;
procedure PagesChanging(Sender; var AllowChange);
begin
  Add('changing');
end;
procedure TabsChange(Sender);
begin
  Add('tab');
end;
procedure TabsChanging(Sender; var AllowChange);
begin
  Add('tabchanging');
end;
procedure ChoiceChange(Sender);
begin
  Add('choice');
end;
procedure SheetSelectCell(Sender; ACol, ARow; var CanSelect);
begin
  CanSelect := ACol <> 3;
end;
procedure PaintPaint(Sender);
begin
  Paint.Canvas.Brush.Style := bsClear;
  Paint.Canvas.Brush.Color := clRed;
  Paint.Canvas.Pen.Style := psClear;
  Paint.Canvas.Rectangle(0, 0, 41, 41);
end;
begin
end
)";

struct AuthorForms : ScriptedForm {
    void SetUp() override { open("TAuthorForm", kAuthorForm, kAuthorScript); }
    QString log() const { return child<QLabel>("Log")->text(); }
    void clearLog() { run(QStringLiteral("f.Log.Caption := ''")); }
};

} // namespace

// A modal result, from a button, a key or a handler, closes the form as
// its close box does: OnCloseQuery may refuse (the form stays up), OnClose
// runs.
TEST_F(AuthorForms, ModalResultsCloseThroughTheCloseEvents)
{
    QWidget* window = form->Window();
    // A step of the user's runs once the form is up and the one before it
    // has had its effect (the modal loop acts on a result between events).
    struct Step {
        std::function<bool(AuthorForms&)> ready;
        std::function<void(AuthorForms&)> act;
    };
    auto shown = [](AuthorForms& t) {
        return t.form->Window()->isVisible() && QApplication::activeModalWidget() == t.form->Window();
    };
    auto press = [](const char* name, Qt::Key key) {
        return [name, key](AuthorForms& t) {
            QApplication::setActiveWindow(t.form->Window());
            QWidget* w = t.child<QWidget>(name);
            w->setFocus();
            EXPECT_EQ(QApplication::focusWidget(), w);
            QTest::keyClick(w, key);
        };
    };
    auto click = [](const char* name) {
        return [name](AuthorForms& t) { QTest::mouseClick(t.child<QPushButton>(name), Qt::LeftButton); };
    };
    const struct {
        const char* name;
        const char* typed;   // into NameEdit first
        std::vector<Step> steps;
        int result;
        const char* log;
    } cases[] = {
        {"OK refused, then Escape", "",
         {{shown, click("OkButton")},
          {[](AuthorForms& t) { return t.log() == QStringLiteral("query;"); },
           [press](AuthorForms& t) {
               EXPECT_TRUE(t.form->Window()->isVisible());
               press("NameEdit", Qt::Key_Escape)(t);
           }}},
         2, "query;query;close;"},
        {"OK accepted", "Ann", {{shown, click("OkButton")}}, 1, "query;close;"},
        {"Escape", "", {{shown, press("NameEdit", Qt::Key_Escape)}}, 2, "query;close;"},
        {"handler's result", "", {{shown, click("YesButton")}}, 6, "query;close;"},
        {"Return in a check box", "Ann", {{shown, press("Agree", Qt::Key_Return)}}, 1, "query;close;"},
        {"Return on a focused button", "", {{shown, press("CancelButton", Qt::Key_Return)}}, 2, "query;close;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("f.Hide; f.Log.Caption := ''; f.NameEdit.Text := '%1'").arg(QLatin1String(c.typed)));
        size_t next = 0;
        bool stuck = false;
        const WaitBound bound(5000);
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next < c.steps.size() && c.steps[next].ready(*this)) {
                c.steps[next++].act(*this);
            } else if (bound.over() && window->isVisible()) {
                // A form that does not close ends the case (as mrCancel).
                stuck = true;
                window->hide();
            }
        });
        driver.start(5);
        EXPECT_EQ(run(QStringLiteral("Result := f.ShowModal")), QString::number(c.result));
        driver.stop();
        EXPECT_FALSE(stuck);
        EXPECT_EQ(next, c.steps.size());
        EXPECT_EQ(log(), QLatin1String(c.log));
    }
}

// Return and Escape in the editor of a tree node end the edit (taking or
// dropping the text); they press no button.
TEST_F(AuthorForms, ItemEditorsKeepReturnAndEscape)
{
    run(QStringLiteral("f.Tree.Items.Add(nil, 'Walls')"));
    auto* tree = child<QTreeWidget>("Tree");
    QTreeWidgetItem* node = tree->topLevelItem(0);
    ASSERT_NE(node, nullptr);
    const struct {
        Qt::Key key;
        const char* typed;
        const char* text;
    } cases[] = {{Qt::Key_Return, "Floor", "Floor"}, {Qt::Key_Escape, "Roof", "Floor"}};
    for (const auto& c : cases) {
        QApplication::setActiveWindow(form->Window());
        tree->setFocus();
        tree->setCurrentItem(node);
        QTest::keyClick(tree, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(waitFor([&] { return (editor = tree->viewport()->findChild<QLineEdit*>()) && editor->isVisible(); }));
        editor->selectAll();
        QTest::keyClicks(editor, QLatin1String(c.typed));
        const QPointer<QLineEdit> open = editor;
        QTest::keyClick(editor, c.key);
        EXPECT_TRUE(waitFor([&] { return !open || !open->isVisible(); }));
        EXPECT_EQ(node->text(0), QLatin1String(c.text));
        EXPECT_EQ(run(QStringLiteral("Result := f.ModalResult")), QStringLiteral("0"));
    }
}

// ActivePage is the tab sheet, read and written; ActivePageIndex its place.
// Selections the script sets raise neither OnChanging nor OnChange; the
// user's do.
TEST_F(AuthorForms, PagesAndSelectionsSetByTheScriptRaiseNoChangeEvents)
{
    auto* pages = child<QTabWidget>("Pages");
    QTabBar* bar = child<QWidget>("Tabs")->findChild<QTabBar*>();
    auto* choice = child<QComboBox>("Choice");
    const struct {
        const char* statements;
        const char* result;
    } cases[] = {
        {"Result := f.Pages.ActivePage.Name", "First"},
        {"f.Pages.ActivePage := f.Second; Result := f.Pages.ActivePage.Caption", "Second"},
        {"Result := f.Pages.ActivePageIndex", "1"},
        {"Result := f.Pages.ActivePage = f.Second", "True"},
        {"f.Pages.ActivePageIndex := 0; Result := f.Pages.ActivePage.Name", "First"},
        {"f.Pages.TabIndex := 1; Result := f.Pages.ActivePage.Name", "Second"},
        {"f.Tabs.TabIndex := 1; Result := f.Tabs.TabIndex", "1"},
        {"f.Choice.ItemIndex := 2; Result := f.Choice.Text", "gamma"},
        {"f.Choice.Items[2] := 'omega'; Result := f.Choice.Text", "omega"},
    };
    clearLog();
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromLatin1(c.statements)), QLatin1String(c.result)) << c.statements;
    EXPECT_EQ(log(), QString());

    // The user's changes raise them.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    EXPECT_EQ(log(), QStringLiteral("changing;page First;"));
    clearLog();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(log(), QStringLiteral("tabchanging;tab;"));
    clearLog();
    choice->setFocus();
    QTest::keyClick(choice, Qt::Key_Up);
    EXPECT_EQ(choice->currentText(), QStringLiteral("beta"));
    EXPECT_EQ(log(), QStringLiteral("choice;"));
}

// Name, Owner, Parent, ComponentCount and Components of every component, a
// list column's Index, a button's Click, a popup menu's Items.
TEST_F(AuthorForms, ComponentsNameThemselvesTheirOwnerAndParent)
{
    clearLog();
    QTest::mouseClick(child<QPushButton>("Inner"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Outer"), Qt::LeftButton);
    EXPECT_EQ(log(), QStringLiteral("Inner of AuthorForm on Holder;Outer of AuthorForm on AuthorForm;"));
    const struct {
        const char* statements;
        const char* result;
    } cases[] = {
        {"Result := f.Name + ' ' + f.Second.Parent.Name + ' ' + f.Holder.Parent.Name", "AuthorForm Pages AuthorForm"},
        {"Result := f.ComponentCount", "25"},
        {"Result := f.Components[0].Name + ' ' + f.Components[2].Name + ' ' + f.Components[2].Owner.Name",
         "Log Inner AuthorForm"},
        {"Result := f.Outer.Owner = f", "True"},
        {"Result := f.Files.Columns[1].Index", "1"},
        {"f.Log.Caption := ''; f.Inner.Click; Result := f.Log.Caption", "Inner of AuthorForm on Holder;"},
        {"Result := f.Menu.Items.Count", "3"},
        {"Result := f.Menu.Items[0].Caption + ' ' + f.Menu.Items[2].Name", "Open SaveItem"},
        {"Result := f.Menu.Items[1].Caption", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromLatin1(c.statements)), QLatin1String(c.result)) << c.statements;
    EXPECT_TRUE(run(QStringLiteral("Result := f.Components[99].Name")).contains(u"List index out of bounds (99)"));
}

// A colour given to a clear brush makes it solid again; a "-" item is a
// bare line; an item of an action shows the action's shortcut; a cell
// OnSelectCell refuses is not selected by the click.
TEST_F(AuthorForms, BrushesMenusAndRefusedCellsLookAsAuthorsExpect)
{
    // Bar-chart code: clear, then coloured.
    run(QStringLiteral("f.Bar.Brush.Style := bsClear; f.Bar.Brush.Color := clRed"));
    for (const char* name : {"Bar", "Paint"}) {
        QWidget* w = child<QWidget>(name);
        w->repaint();
        const QImage image = w->grab().toImage();
        EXPECT_TRUE(showsColour(image, image.rect(), Qt::red)) << name;
    }
    EXPECT_EQ(run(QStringLiteral("Result := f.Bar.Brush.Style = bsSolid")), QStringLiteral("True"));

    // The popup menu as the user opens it on the button.
    auto* outer = child<QPushButton>("Outer");
    QMenu* menu = child<QMenu>("Menu");
    ASSERT_NE(menu, nullptr);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), outer->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(outer, &request);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    // The separator is a line: no text drawn in it, as there is in an item.
    EXPECT_TRUE(items[1]->isSeparator());
    const QImage shot = menu->grab().toImage();
    const QColor ink = menu->palette().color(QPalette::Text);
    EXPECT_TRUE(showsColour(shot, menu->actionGeometry(items[0]), ink));
    EXPECT_FALSE(showsColour(shot, menu->actionGeometry(items[1]), ink));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Save\t") + QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText));
    EXPECT_EQ(run(QStringLiteral("Result := f.SaveItem.Caption")), QStringLiteral("Save"));
    menu->hide();

    // A click on a refused cell keeps the current cell and its selection.
    auto* sheet = child<QTableWidget>("Sheet");
    auto at = [&](int col, int row) { return sheet->visualRect(sheet->model()->index(row, col)).center(); };
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, at(2, 1));
    ASSERT_EQ(std::pair(sheet->currentColumn(), sheet->currentRow()), std::pair(2, 1));
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, at(3, 2));
    EXPECT_EQ(std::pair(sheet->currentColumn(), sheet->currentRow()), std::pair(2, 1));
    EXPECT_FALSE(sheet->selectionModel()->isSelected(sheet->model()->index(2, 3)));
    EXPECT_TRUE(sheet->selectionModel()->isSelected(sheet->model()->index(1, 2)));
}
