// The bulk validation row and bulk message row dialogs, driven by keyboard
// and mouse while shown modally.
#include "support.h"
#include "ide/bulk_message_row_dialog.h"
#include "ide/bulk_validation_row_dialog.h"
#include "platform/rtl/formatsettings.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <QApplication>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Shows the dialog modally for property, runs the user's moves and ends
// with a click on Ok (or Cancel); returns the modal result.
int showAndDrive(TBulkRowDialogBase& dialog, const QString& property, const std::function<void()>& moves,
                 bool ok = true)
{
    dialog.propertyName = property;
    // Queued before ShowModal because that call blocks until the dialog closes; the timer fires
    // once an event loop runs inside it. The captured references stay valid, as this function is
    // still waiting in ShowModal then.
    QTimer::singleShot(0, [&] {
        moves();
        // The click comes last, so Ok takes the controls as the moves left them.
        QTest::mouseClick(ok ? dialog.btnOk : dialog.Button1, Qt::LeftButton);
    });
    return dialog.ShowModal();
}

// What the user enters for the operation and its compare values; which of the two values is really
// typed depends on the operation.
struct Row {
    const char* operation;
    QString value, value2;
};

// Picks the operation first, because that choice decides which compare boxes are enabled, and
// types only into enabled ones. For valAlways the expected rows hold valIgnore in both places, and
// the empty strings given here are not used.
void enterRow(TBulkRowDialogBase& dialog, const Row& row)
{
    tooltest::ChooseInCombo(dialog.cbOperation, QString::fromLatin1(row.operation));
    if (dialog.edtValue->isEnabled())
        tooltest::TypeInto(dialog.edtValue, row.value);
    // An enabled box is typed into even when the value is empty: valNotInRange with an empty
    // second value must give '' in the row, not valIgnore.
    if (dialog.edtValue2->isEnabled())
        tooltest::TypeInto(dialog.edtValue2, row.value2);
}

} // namespace

TEST(BulkRows, ValidationRowsFromTheChoices)
{
    struct Case {
        Row row;
        const char* colourTrue;
        const char* colourFalse;
        const char* visibilityTrue;
        const char* visibilityFalse;
        // The exact text expected in dialog.line: property, operation, the two compare values,
        // then the true and false colours and the true and false visibilities.
        QString line;
    };
    // Numbers such as 12.5 and -1e3 go into the row bare, and so does VALIGNORE in capitals, while
    // other text is quoted. An apostrophe inside quoted text is doubled, so O'Brien'); x(' becomes
    // 'O''Brien''); x(''' and cannot end the string early.
    const Case cases[] = {
        {{"valLess", QStringLiteral("12.5"), {}}, "CorvaneDangerRed", "valDontChange", "valTrue", "valDontChange",
         QStringLiteral("['Area.Size', valLess, 12.5, valIgnore, CorvaneDangerRed, valDontChange, valTrue, valDontChange],")},
        {{"valEquals", QStringLiteral("abc"), {}}, "valDefault", "valDefault", "valFalse", "valTrue",
         QStringLiteral("['Area.Size', valEquals, 'abc', valIgnore, valDefault, valDefault, valFalse, valTrue],")},
        {{"valNotEqual", QStringLiteral("VALIGNORE"), {}}, "valDefault", "valDefault", "valTrue", "valTrue",
         QStringLiteral("['Area.Size', valNotEqual, VALIGNORE, valIgnore, valDefault, valDefault, valTrue, valTrue],")},
        {{"valInRange", QStringLiteral("1"), QStringLiteral("10")}, "CorvaneBrandGreen", "#FF0000", "valTrue", "valFalse",
         QStringLiteral("['Area.Size', valInRange, 1, 10, CorvaneBrandGreen, #FF0000, valTrue, valFalse],")},
        {{"valNotInRange", QStringLiteral("-1e3"), QString()}, "valDefault", "valDefault", "valTrue", "valTrue",
         QStringLiteral("['Area.Size', valNotInRange, -1e3, '', valDefault, valDefault, valTrue, valTrue],")},
        {{"valGreater", QStringLiteral("O'Brien'); x('"), {}}, "valDefault", "valDefault", "valTrue", "valTrue",
         QStringLiteral("['Area.Size', valGreater, 'O''Brien''); x(''', valIgnore, valDefault, valDefault, valTrue, valTrue],")},
        {{"valAlways", {}, {}}, "valDefault", "valDefault", "valTrue", "valTrue",
         QStringLiteral("['Area.Size', valAlways, valIgnore, valIgnore, valDefault, valDefault, valTrue, valTrue],")},
    };
    // One dialog serves all the cases and keeps its choices between showings, so each case sets
    // the operation and all four colour and visibility boxes again.
    TDlgNewBulkValidationRow dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const int result = showAndDrive(dialog, QStringLiteral("Area.Size"), [&] {
            // Read while the dialog is up: propertyName is set just before the showing, and the
            // label must reflect it by then.
            EXPECT_EQ(dialog.lblProperty->text(), QStringLiteral("Property: 'Area.Size'"));
            enterRow(dialog, c.row);
            // Colours are entered as text, so a case can use a value such as #FF0000; visibilities
            // are chosen from their lists.
            tooltest::TypeInto(dialog.cbColorTrue, QString::fromLatin1(c.colourTrue));
            tooltest::TypeInto(dialog.cbColorFalse, QString::fromLatin1(c.colourFalse));
            tooltest::ChooseInCombo(dialog.cbVisibilityTrue, QString::fromLatin1(c.visibilityTrue));
            tooltest::ChooseInCombo(dialog.cbVisibilityFalse, QString::fromLatin1(c.visibilityFalse));
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.line, c.line);
    }
}

TEST(BulkRows, MessageRowsFromTheChoices)
{
    struct Case {
        QString property;
        Row row;
        QString message;
        QString line;
    };
    // With valAlways the message row drops the property and starts with '', although Item.Size was
    // passed in; the validation row above keeps its property for the same operation. Apostrophes
    // are doubled in the property and the message alike.
    const Case cases[] = {
        {QStringLiteral("Item.Size"), {"valAlways", {}, {}}, QStringLiteral("Check the value"),
         QStringLiteral("['', valAlways, valIgnore, valIgnore, 'Check the value', false],")},
        {QStringLiteral("Item.Name"), {"valIsNullOrEmpty", {}, {}}, QStringLiteral("Name missing"),
         QStringLiteral("['Item.Name', valIsNullOrEmpty, valIgnore, valIgnore, 'Name missing', false],")},
        {QStringLiteral("Item.Size"), {"valGreaterOrEqual", QStringLiteral("0.75"), {}}, QStringLiteral("Don't exceed"),
         QStringLiteral("['Item.Size', valGreaterOrEqual, 0.75, valIgnore, 'Don''t exceed', false],")},
        {QStringLiteral("O'Hare.Gate"), {"valInRange", QStringLiteral("a"), QStringLiteral("7")}, QString(),
         QStringLiteral("['O''Hare.Gate', valInRange, 'a', 7, '', false],")},
    };
    TDlgNewBulkVornMessageRow dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const int result = showAndDrive(dialog, c.property, [&] {
            enterRow(dialog, c.row);
            // The last case enters an empty message over the previous case's "Don't exceed", and
            // its row must then hold ''.
            tooltest::TypeInto(dialog.edtMessageTrue, c.message);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dialog.line, c.line);
    }
}

// The script's number format does not follow the user's settings: even with a comma as decimal
// separator, 12,5 is written as quoted text and 12.5 as a number.
TEST(BulkRows, ADecimalCommaIsNoNumberInTheScript)
{
    rtl::formatSettings().decimalSeparator = u',';
    TDlgNewBulkValidationRow dialog;
    const QString expected[] = {
        QStringLiteral("['P', valEquals, '12,5', valIgnore, valDefault, valDefault, valTrue, valTrue],"),
        QStringLiteral("['P', valEquals, 12.5, valIgnore, valDefault, valDefault, valTrue, valTrue],"),
    };
    // Paired by index with the expected rows above.
    const QString values[] = {QStringLiteral("12,5"), QStringLiteral("12.5")};
    for (int i = 0; i < 2; ++i) {
        showAndDrive(dialog, QStringLiteral("P"), [&] { enterRow(dialog, {"valEquals", values[i], {}}); });
        EXPECT_EQ(dialog.line, expected[i]);
    }
    // The separator was changed through rtl::formatSettings(), outside this test's own objects, so
    // it has to be reset before other tests run. The checks above use EXPECT, which does not leave
    // the function, so a failed comparison still gets here.
    rtl::pinForTests();
}

// The note's colours and geometry are read while the dialog is shown and kept in locals; the
// checks follow once it has closed.
TEST(BulkRows, TheMessageDialogsNoteCanBeReadToItsLastLine)
{
    TDlgNewBulkVornMessageRow dialog;
    QPlainTextEdit* note = dialog.Memo1;
    bool readable = false, unscrolled = false;
    QRect lastLine, viewport;
    showAndDrive(dialog, QStringLiteral("P"), [&] {
        // Disabled, it is drawn in the info colours all the same.
        const QPalette p = note->palette();
        // The Disabled group is named explicitly because that is the one Qt paints a disabled
        // widget with.
        readable = !note->isEnabled() && p.color(QPalette::Disabled, QPalette::Text) == p.color(QPalette::ToolTipText)
                   && p.color(QPalette::Disabled, QPalette::Base) == p.color(QPalette::ToolTipBase);
        // With both bars at 0 the text has not been moved, so the rectangles below, which are in
        // viewport coordinates, show what the user sees without scrolling.
        unscrolled = note->verticalScrollBar()->value() == 0 && note->horizontalScrollBar()->value() == 0;
        // The last line from its first character to the end of the text.
        QTextCursor c(note->document()->lastBlock());
        // cursorRect covers only the caret at one position, so the rectangles at the start and the
        // end of the last block are united to span the line.
        const QRect start = note->cursorRect(c);
        c.movePosition(QTextCursor::End);
        lastLine = start.united(note->cursorRect(c));
        viewport = note->viewport()->rect();
    });
    EXPECT_TRUE(readable);
    EXPECT_TRUE(unscrolled);
    EXPECT_EQ(note->document()->lastBlock().text(),
              QStringLiteral("In that case, the text is output and evaluation stops."));
    EXPECT_EQ(note->document()->blockCount(), 4);
    // On failure the message prints the line's right and bottom edges beside the viewport's size,
    // which shows the direction in which the text runs out of view.
    EXPECT_TRUE(viewport.contains(lastLine)) << lastLine.right() << "," << lastLine.bottom() << " in "
                                             << viewport.width() << "x" << viewport.height();
}

// Goes from the starting state through an accepted row to a cancelled second showing of the same
// dialog object.
TEST(BulkRows, ChoicesStayAndCancelKeepsTheLastRow)
{
    TDlgNewBulkValidationRow dialog;
    EXPECT_EQ(dialog.cbOperation->currentText(), QStringLiteral("valEquals"));
    EXPECT_EQ(dialog.cbColorTrue->currentText(), QStringLiteral("valDefault"));
    EXPECT_EQ(dialog.cbVisibilityFalse->currentText(), QStringLiteral("valTrue"));
    // valEquals takes a single compare value, so the second box is disabled and holds valIgnore,
    // the text the row carries in that place.
    EXPECT_FALSE(dialog.edtValue2->isEnabled());
    EXPECT_EQ(dialog.edtValue2->text(), QStringLiteral("valIgnore"));
    // These counts pin the lists, so adding or removing an operation or a colour means changing
    // them here too.
    EXPECT_EQ(dialog.cbOperation->count(), 11);
    EXPECT_EQ(dialog.cbColorFalse->count(), 12);

    showAndDrive(dialog, QStringLiteral("A"), [&] {
        enterRow(dialog, {"valInRange", QStringLiteral("1"), QStringLiteral("10")});
        tooltest::ChooseInCombo(dialog.cbColorTrue, QStringLiteral("CorvaneLightBlue"));
    });
    // The false colour and both visibilities were not touched, so the row ends with their starting
    // values.
    const QString first = QStringLiteral("['A', valInRange, 1, 10, CorvaneLightBlue, valDefault, valTrue, valTrue],");
    EXPECT_EQ(dialog.line, first);

    // The second showing starts from the first one's choices.
    QString shown;
    const int result = showAndDrive(
        dialog, QStringLiteral("B"),
        [&] {
            // Taken before the operation is changed below, and joined into one string so that a
            // single comparison covers the label, the kept choices and the info text.
            shown = QStringList({dialog.lblProperty->text(), dialog.cbOperation->currentText(), dialog.edtValue->text(),
                                 dialog.edtValue2->text(), dialog.cbColorTrue->currentText(), dialog.lblInfo->text()})
                        .join(u'|');
            // Changing the operation before Cancel separates the two kinds of state: the controls
            // take the new choice, while line must still hold the accepted row.
            tooltest::ChooseInCombo(dialog.cbOperation, QStringLiteral("valIsNotNullOrEmpty"));
        },
        false);
    EXPECT_EQ(shown, QStringLiteral("Property: 'B'|valInRange|1|10|CorvaneLightBlue|Operation:\r\npropertyValue in [value, value2]"));
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog.line, first);
    EXPECT_EQ(dialog.lblInfo->text(), QStringLiteral("Operation:\r\npropertyValue != Null or propertyValue != '\n\r"
                                                     "True if the value is NOT null or NOT an empty string"));
    // valIsNotNullOrEmpty needs no compare value, so choosing it disabled the box and put
    // valIgnore in place of the 1 entered earlier.
    EXPECT_FALSE(dialog.edtValue->isEnabled());
    EXPECT_EQ(dialog.edtValue->text(), QStringLiteral("valIgnore"));
}

// Tab goes through the controls as the dialog shows them, from top to
// bottom and round to the first; the note's disabled panel is no stop.
TEST(BulkRows, TabFollowsTheLayoutFromTopToBottom)
{
    TDlgNewBulkValidationRow validation;
    TDlgNewBulkVornMessageRow message;
    using Stops = std::vector<std::pair<QWidget*, const char*>>;
    struct Case {
        TBulkRowDialogBase* dialog;
        // The operation stands at both ends of each order, which is how the test proves that Tab
        // wraps round.
        Stops order;  // from the operation on
    };
    const Case cases[] = {
        // (The second compare value is disabled for "valEquals".)
        {&validation,
         {{validation.cbOperation, "operation"}, {validation.cbColorTrue, "true colour"},
          {validation.cbVisibilityTrue, "true visibility"}, {validation.cbColorFalse, "false colour"},
          {validation.cbVisibilityFalse, "false visibility"}, {validation.edtValue, "compare value"},
          {validation.btnOk, "Ok"}, {validation.Button1, "Cancel"}, {validation.cbOperation, "operation"}}},
        {&message,
         {{message.cbOperation, "operation"}, {message.edtMessageTrue, "message"}, {message.edtValue, "compare value"}, {message.btnOk, "Ok"}, {message.Button1, "Cancel"},
          {message.cbOperation, "operation"}}},
    };
    // A text edit can take Tab as a character; comparing the note's text at the end shows that
    // none of the key presses changed it.
    const QString note = message.Memo1->toPlainText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->windowTitle().toStdString());
        QStringList expected, reached;
        for (const auto& stop : c.order)
            expected << QString::fromLatin1(stop.second);
        showAndDrive(
            *c.dialog, QStringLiteral("Area.Size"),
            [&] {
                // The dialog has the keyboard, as it has for a user.
                c.dialog->activateWindow();
                // focusWidget() below reports a widget of the active window, so the dialog is made
                // active before the focus is set.
                QApplication::setActiveWindow(c.dialog);
                c.dialog->cbOperation->setFocus(Qt::TabFocusReason);
                // Each turn records the current stop and then presses Tab, so the first entry is
                // the operation box focused above. Where the Tab after the last entry leads is not
                // looked at.
                for (size_t i = 0; i < c.order.size(); ++i) {
                    QWidget* focus = QApplication::focusWidget();
                    // An editable combo box's focus is in its edit.
                    const auto at = std::find_if(c.order.begin(), c.order.end(), [focus](const auto& stop) {
                        // The search ends at the first match, which does no harm for the operation
                        // listed twice, as both entries have the same name.
                        return focus && (focus == stop.first || stop.first->isAncestorOf(focus));
                    });
                    // A widget outside the order is recorded by its class name and a missing focus
                    // as (none), so a mismatch names the stop that was really reached.
                    reached << (at != c.order.end() ? QString::fromLatin1(at->second)
                                : focus         ? QString::fromLatin1(focus->metaObject()->className())
                                                : QStringLiteral("(none)"));
                    if (focus)
                        QTest::keyClick(focus, Qt::Key_Tab);
                }
            },
            false);
        EXPECT_EQ(reached, expected);
    }
    EXPECT_EQ(message.Memo1->toPlainText(), note);
}

// Return and Escape are the dialog's from every control it has: Return
// takes the row (the colour box's text, as it stands or typed, is the
// row's, and the box's list stays as it was), Escape cancels it.
TEST(BulkRows, ReturnAndEscapeAreTheDialogsFromEveryControl)
{
    TDlgNewBulkValidationRow validation;
    TDlgNewBulkVornMessageRow message;
    struct Stop {
        TBulkRowDialogBase* dialog;
        QWidget* control;
        const char* name;
        const char* typed;  // typed over the colour box's text; nullptr: none
        const char* colour; // the row's colour then
    };
    // The completed case types only CorvaneL and expects CorvaneLightGreen, so Return must take
    // the completed text, although CorvaneLightBlue begins the same way.
    const Stop stops[] = {
        {&validation, validation.cbOperation, "operation", nullptr, nullptr},
        {&validation, validation.cbColorTrue, "true colour as it stands", nullptr, "valDefault"},
        {&validation, validation.cbColorTrue, "true colour typed", "#00FF00", "#00FF00"},
        {&validation, validation.cbColorTrue, "true colour completed", "CorvaneL", "CorvaneLightGreen"},
        {&validation, validation.cbVisibilityTrue, "true visibility", nullptr, nullptr},
        {&validation, validation.cbColorFalse, "false colour typed", "#123456", "#123456"},
        {&validation, validation.edtValue, "compare value", nullptr, nullptr},
        {&message, message.cbOperation, "operation", nullptr, nullptr},
        {&message, message.edtMessageTrue, "message", nullptr, nullptr},
        {&message, message.edtValue, "compare value", nullptr, nullptr},
    };
    for (const Stop& stop : stops) {
        // Return and the keypad's Enter are different keys in Qt, so each is tried; ten stops with
        // three keys make thirty showings.
        for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            SCOPED_TRACE(stop.dialog->windowTitle().toStdString() + ", " + stop.name + ", key "
                         + std::to_string(int(k)));
            // The dialogs are shared by all turns, so line may hold a row accepted earlier; Escape
            // must leave exactly that.
            const QString before = stop.dialog->line;
            stop.dialog->propertyName = QStringLiteral("Area.Size");
            auto* combo = qobject_cast<QComboBox*>(stop.control);
            // An editable combo box can add typed text to its list on Return, so the count is kept
            // for comparison afterwards.
            const int items = combo ? combo->count() : 0;
            // Choices outlast a showing, so an earlier typed colour would still be there; the
            // first entry is the valDefault that the "as it stands" case expects.
            if (combo && combo->isEditable())
                combo->setCurrentIndex(0);
            // showAndDrive would end with a click on a button, so this test queues its own moves
            // and leaves the closing to the key.
            QTimer::singleShot(0, stop.dialog, [&, k] {
                stop.dialog->activateWindow();
                QApplication::setActiveWindow(stop.dialog);
                stop.control->setFocus(Qt::TabFocusReason);
                QWidget* focus = QApplication::focusWidget();
                EXPECT_TRUE(focus && (focus == stop.control || stop.control->isAncestorOf(focus)));
                // The failed check above does not stop the lambda, so the key still needs a widget
                // to go to.
                if (!focus)
                    focus = stop.control;
                // Only cases on the colour boxes have typed text, so combo and its line edit exist
                // here. Selecting everything first makes the typing replace the old colour.
                if (stop.typed) {
                    combo->lineEdit()->selectAll();
                    QTest::keyClicks(focus, QString::fromLatin1(stop.typed));
                }
                // Qt marks keys from the number pad with KeypadModifier, so the simulated Enter
                // carries it too.
                QTest::keyClick(focus, k, k == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                // The dialog closes as it takes the key; one that kept it is
                // closed here, and the test fails.
                if (stop.dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog did not take the key";
                    // Without this ShowModal would not return and the run would hang. The value -1
                    // is neither Accepted nor Rejected, so the result check fails as well.
                    stop.dialog->done(-1);
                }
            });
            const int result = stop.dialog->ShowModal();
            EXPECT_EQ(result, k == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
            if (k == Qt::Key_Escape) {
                EXPECT_EQ(stop.dialog->line, before);
            } else if (stop.colour) {
                // The comma and blank on either side make this match a whole field, so a row with
                // just CorvaneL would not pass for CorvaneLightGreen.
                EXPECT_TRUE(stop.dialog->line.contains(QStringLiteral(", %1, ").arg(QString::fromLatin1(stop.colour))))
                    << stop.dialog->line.toStdString();
            }
            if (combo)
                EXPECT_EQ(combo->count(), items);
        }
    }
}
