// Menus, popup menus, actions and image lists of script forms: a form
// description as Delphi writes one, its menu bar over the client area,
// items and actions run by clicks and shortcuts, a popup menu on a
// control's context-menu request, actions that controls and items stand
// for, and the images of an image list.
#include "form_test_support.h"
#include "engine/forms/form_controls.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtEndian>
#include <QtTest/QTest>

namespace {

const char* const kMenuForm = R"(object MenuForm: TMenuForm
  Left = 0
  Top = 0
  Caption = 'Menus'
  ClientHeight = 200
  ClientWidth = 320
  Menu = MainMenu1
  object Log: TLabel
    Left = 8
    Top = 0
    Width = 200
    Height = 13
  end
  object Area: TPanel
    Left = 8
    Top = 40
    Width = 120
    Height = 60
    PopupMenu = PopupMenu1
    TabOrder = 1
  end
  object SaveButton: TButton
    Left = 150
    Top = 40
    Width = 90
    Height = 25
    Action = SaveAction
    TabOrder = 0
  end
  object MainMenu1: TMainMenu
    Images = Icons
    Left = 8
    Top = 120
    object FileMenu: TMenuItem
      Caption = '&File'
      object OpenItem: TMenuItem
        Caption = '&Open...'
        ImageIndex = 1
        ShortCut = 16463
        OnClick = OpenItemClick
      end
      object SaveItem: TMenuItem
        Action = SaveAction
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object WrapItem: TMenuItem
        AutoCheck = True
        Caption = 'Word wrap'
        OnClick = WrapItemClick
      end
      object Views: TMenuItem
        Caption = 'Views'
        object SmallItem: TMenuItem
          Caption = 'Small'
          Checked = True
          GroupIndex = 1
          RadioItem = True
        end
        object LargeItem: TMenuItem
          Caption = 'Large'
          GroupIndex = 1
          RadioItem = True
        end
      end
    end
  end
  object PopupMenu1: TPopupMenu
    Left = 40
    Top = 120
    OnPopup = PopupMenu1Popup
    object CopyItem: TMenuItem
      Caption = 'Copy'
      OnClick = CopyItemClick
    end
  end
  object Actions: TActionList
    Images = Icons
    Left = 72
    Top = 120
    object SaveAction: TAction
      Caption = '&Save'
      Hint = 'Save the audit'
      ImageIndex = 0
      ShortCut = 16467
      OnExecute = SaveActionExecute
      OnUpdate = SaveActionUpdate
    end
  end
  object Icons: TImageList
    Left = 104
    Top = 120
    Bitmap = {%1}
  end
end
)";

const char* const kMenuScript = R"({$FORM TMenuForm, form.sfm}
procedure OpenItemClick(Sender);
begin
  Log.Caption := 'open ' + Sender.Caption;
end;
procedure WrapItemClick(Sender);
begin
  if Sender.Checked then
    Log.Caption := 'wrap on'
  else
    Log.Caption := 'wrap off';
end;
procedure PopupMenu1Popup(Sender);
begin
  Log.Caption := 'popup';
end;
procedure CopyItemClick(Sender);
begin
  Log.Caption := Log.Caption + ', copy ' + Sender.Caption;
end;
procedure SaveActionExecute(Sender);
begin
  Log.Tag := Log.Tag + 1;
  Log.Caption := Log.Tag;
end;
procedure SaveActionUpdate(Sender);
begin
  SaveAction.Enabled := Area.Tag = 0;
end;
begin
end
)";

struct MenuForms : ScriptedForm {
    void SetUp() override
    {
        const QString description = QString::fromLatin1(kMenuForm).arg(imageListHex({Qt::red, Qt::blue}, true));
        const QByteArray text = description.toLatin1();
        open("TMenuForm", text.constData(), kMenuScript);
    }
    QString log() const { return child<QLabel>("Log")->text(); }
    QMenuBar* bar() const { return child<QMenuBar>("MainMenu1"); }
    QAction* item(const char* name) const { return child<QAction>(name); }
    // Opens the File menu from the bar, as a click on its title does.
    QMenu* openFileMenu()
    {
        QAction* file = item("FileMenu");
        QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->actionGeometry(file).center());
        QMenu* menu = file->menu();
        EXPECT_TRUE(waitFor([&] { return menu->isVisible(); }));
        return menu;
    }
    void clickItem(QMenu* menu, QAction* action)
    {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
};

} // namespace

TEST_F(MenuForms, TheMenuBarStandsOverTheClientArea)
{
    QMenuBar* menuBar = bar();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_TRUE(menuBar->isVisible());
    const int h = menuBar->height();
    EXPECT_GT(h, 0);
    EXPECT_EQ(menuBar->geometry(), QRect(0, 0, 320, h));
    // A control at the client's top is under the bar; the client keeps the
    // height the description gives.
    EXPECT_EQ(child<QLabel>("Log")->mapTo(form->Window(), QPoint(0, 0)), QPoint(8, h));
    EXPECT_EQ(form->Window()->height(), 200 + h);
    EXPECT_EQ(run(QStringLiteral("Result := f.ClientHeight")), QStringLiteral("200"));
    EXPECT_EQ(run(QStringLiteral("f.ClientHeight := 150; Result := f.Height")), QString::number(150 + h));
    // Items, separators, submenus, the shortcut's text.
    const QList<QAction*> items = item("FileMenu")->menu()->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(item("Views")->menu()->actions().size(), 2);
}

TEST_F(MenuForms, ClicksAndShortcutsRunTheItemsHandlers)
{
    clickItem(openFileMenu(), item("OpenItem"));
    EXPECT_EQ(log(), QStringLiteral("open &Open..."));
    child<QLabel>("Log")->setText(QString());
    QTest::keyClick(form->Window(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(log(), QStringLiteral("open &Open..."));
    // An item that checks itself toggles before its handler runs.
    clickItem(openFileMenu(), item("WrapItem"));
    EXPECT_EQ(log(), QStringLiteral("wrap on"));
    clickItem(openFileMenu(), item("WrapItem"));
    EXPECT_EQ(log(), QStringLiteral("wrap off"));
    // Radio items of a group: checking one unchecks the other.
    EXPECT_TRUE(item("SmallItem")->isChecked());
    EXPECT_EQ(run(QStringLiteral("f.LargeItem.Checked := True; Result := f.SmallItem.Checked")), QStringLiteral("False"));
}

// Alt pressed and released alone takes the keys to the form's menu bar,
// also after a script took the menu away and gave it back; without a menu
// no bar takes them.
TEST_F(MenuForms, AltTakesTheKeysToTheFormsMenu)
{
    auto altToBar = [&] {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form->Window();
        QTest::keyClick(target, Qt::Key_Alt);
        const bool taken = bar()->activeAction() == item("FileMenu");
        QTest::keyClick(bar(), Qt::Key_Escape);
        QTest::keyClick(bar(), Qt::Key_Escape);
        child<QPushButton>("SaveButton")->setFocus();
        return taken;
    };
    child<QPushButton>("SaveButton")->setFocus();
    EXPECT_TRUE(altToBar());
    EXPECT_EQ(run(QStringLiteral("f.Menu := nil")), QString());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(altToBar());
    EXPECT_EQ(run(QStringLiteral("f.Menu := f.MainMenu1")), QString());
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_TRUE(altToBar());
}

TEST_F(MenuForms, APopupMenuOpensOnTheControlsContextMenuRequest)
{
    QWidget* area = child<QWidget>("Area");
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10), area->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(area, &request);
    auto* menu = child<QMenu>("PopupMenu1");
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(log(), QStringLiteral("popup"));
    clickItem(menu, item("CopyItem"));
    EXPECT_EQ(log(), QStringLiteral("popup, copy Copy"));
    // Without AutoPopup the request opens nothing.
    EXPECT_EQ(run(QStringLiteral("f.PopupMenu1.AutoPopup := False")), QString());
    menu->hide();
    QCoreApplication::sendEvent(area, &request);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(MenuForms, ControlsAndItemsStandForTheirAction)
{
    auto* button = child<QPushButton>("SaveButton");
    QAction* saveItem = item("SaveItem");
    // Caption, hint and image come from the action (the item shows its
    // shortcut too).
    const QString ctrlS = QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText);
    EXPECT_EQ(button->text(), QStringLiteral("&Save"));
    EXPECT_EQ(saveItem->text(), QStringLiteral("&Save\t") + ctrlS);
    EXPECT_EQ(saveItem->toolTip(), QStringLiteral("Save the audit"));
    EXPECT_FALSE(saveItem->icon().isNull());
    // The button, the item and the action's shortcut each execute it.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(log(), QStringLiteral("1"));
    clickItem(openFileMenu(), saveItem);
    EXPECT_EQ(log(), QStringLiteral("2"));
    QTest::keyClick(form->Window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log(), QStringLiteral("3"));
    // OnUpdate runs once the form has taken input: it disables the action,
    // and with it the button and the item.
    EXPECT_EQ(run(QStringLiteral("f.Area.Tag := 1")), QString());
    QTest::mouseClick(child<QWidget>("Area"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !button->isEnabled(); }));
    EXPECT_FALSE(saveItem->isEnabled());
    EXPECT_EQ(run(QStringLiteral("Result := f.SaveAction.Enabled")), QStringLiteral("False"));
    // A caption given to the action shows on what stands for it.
    EXPECT_EQ(run(QStringLiteral("f.SaveAction.Caption := 'Keep'")), QString());
    EXPECT_EQ(button->text(), QStringLiteral("Keep"));
    EXPECT_EQ(saveItem->text(), QStringLiteral("Keep\t") + ctrlS);
}

TEST_F(MenuForms, ImageListsGiveTheirImagesByIndex)
{
    EXPECT_EQ(run(QStringLiteral("Result := f.Icons.Count")), QStringLiteral("2"));
    // Image 1 is blue; the mask leaves its left half transparent.
    const QImage open = item("OpenItem")->icon().pixmap(16, 16).toImage();
    ASSERT_EQ(open.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(open.pixel(2, 8)), 0);
    EXPECT_EQ(open.pixelColor(12, 8), QColor(Qt::blue));
    const QImage save = item("SaveAction")->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(save.pixelColor(12, 8), QColor(Qt::red));
    // Another index shows another image; one outside shows none.
    EXPECT_EQ(run(QStringLiteral("f.OpenItem.ImageIndex := 0")), QString());
    EXPECT_EQ(item("OpenItem")->icon().pixmap(16, 16).toImage().pixelColor(12, 8), QColor(Qt::red));
    EXPECT_EQ(run(QStringLiteral("f.OpenItem.ImageIndex := 7")), QString());
    EXPECT_TRUE(item("OpenItem")->icon().isNull());
}
