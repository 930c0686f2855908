// Dragging the selection inside the editor and drops from outside.
#include "fixture.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using viewtest::EditorFixture;
using DragDrop = EditorFixture;

namespace {
// Sends enter, move and drop of the data at a viewport point; true when the
// drop was accepted.
bool dropAt(QWidget* vp, QMimeData* data, QPoint pt, Qt::KeyboardModifiers mods = {})
{
    QDragEnterEvent enter(pt, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &enter);
    // Qt sends moves and the drop only to a widget that accepted the enter, so the helper stops
    // here as a real drag would.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pt, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &move);
    QDropEvent drop(QPointF(pt), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &drop);
    return drop.isAccepted();
}
} // namespace

TEST_F(DragDrop, DraggingTheSelectionMovesItAsOneUndoStep)
{
    setText("abc def");
    // the drag, run by the mouse, drops at the end of the line
    const QPoint target = cell(7, 0);
    // Takes the place of the system's drag loop, which would wait for a real mouse. It runs while
    // the mouse move below is being handled and returns the action that the drag ended with.
    ed->DragRunner = [&](QMimeData* data, Qt::DropActions) {
        EXPECT_EQ(data->text(), "abc");
        EXPECT_FALSE(data->hasFormat("text/rtf")); // RTF only with RTF drops allowed
        dropAt(vp(), data, target);
        return Qt::MoveAction;
    };
    m().SetSelStart(0);
    m().SetSelLength(3);
    // The press has to land inside the selection, otherwise it would start a new one; the move of
    // 6 pixels then starts the drag.
    QTest::mousePress(vp(), Qt::LeftButton, {}, cell(1, 0));
    QTest::mouseMove(vp(), cell(1, 0) + QPoint(6, 0));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, target);
    // Taking "abc" out shortens the line to " def", so the target column 7 becomes 4, and the text
    // goes in behind "def". The moved text ends up selected.
    EXPECT_EQ(m().Line(0), " defabc");
    EXPECT_EQ(m().Selection(), "abc");
    // One undo brings back both the removal and the insertion, and one redo repeats both.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m().Line(0), "abc def");
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m().Line(0), " defabc");
}

TEST_F(DragDrop, DragDataCarriesTheEscapedDocument)
{
    setText("a<b> & c");
    m().SelectAll();
    ed->AllowRTFDragDrop = true;
    QByteArray html, rtf;
    ed->DragRunner = [&](QMimeData* data, Qt::DropActions) {
        html = data->data("text/html");
        rtf = data->data("text/rtf");
        // Reports that nobody took the data, so the source text must not be removed.
        return Qt::IgnoreAction;
    };
    QTest::mousePress(vp(), Qt::LeftButton, {}, cell(2, 0));
    QTest::mouseMove(vp(), cell(2, 0) + QPoint(6, 0));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, cell(2, 0) + QPoint(6, 0));
    EXPECT_TRUE(html.contains("a&lt;b&gt; &amp; c")) << html.constData();
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_EQ(m().Line(0), "a<b> & c"); // nothing dropped, nothing moved
}

TEST_F(DragDrop, MoveBackwardsAndCopyDrops)
{
    // Each case starts from "abc defZ" and gives the selection, the column of the drop and the
    // expected line. Copying "abc" to column 7 puts it between "def" and "Z"; moving "def" to
    // column 0 gives "defabc Z".
    struct Case {
        const char* name;
        int selStart, selLen, col;
        bool copy;
        const char* after;
    } cases[] = {
        {"move backwards", 4, 3, 0, false, "defabc Z"},
        {"copy forwards", 0, 3, 7, true, "abc defabcZ"},
        {"copy backwards", 4, 3, 0, true, "defabc defZ"},
        {"inside itself", 0, 3, 2, false, "abc defZ"},
    };
    for (const Case& c : cases) {
        setText("abc def");
        // Drops what the previous case left in the history, so that the two undos below meet only
        // the typing and the drop.
        m().ClearUndoRedo();
        m().SetCursor(7, 0);
        type("Z"); // an older, unrelated record
        const int steps = m().UndoList().Count();
        m().SetSelStart(c.selStart);
        m().SetSelLength(c.selLen);
        ed->DropSelection(cell(c.col, 0), c.copy);
        EXPECT_EQ(m().Line(0), c.after) << c.name;
        // A drop inside the selection itself changes nothing and is left out of the undo checks,
        // which expect a step of its own.
        if (QString(c.after) == "abc defZ")
            continue;
        EXPECT_EQ(m().UndoList().Count(), steps + 1) << c.name;
        // The first undo must take back the drop alone. If the drop were merged with the older
        // record, the "Z" would go with it.
        m().Undo();
        EXPECT_EQ(m().Line(0), "abc defZ") << c.name; // the typing stays
        m().Undo();
        EXPECT_EQ(m().Line(0), "abc def") << c.name;
    }
}

TEST_F(DragDrop, CopyDropWithCtrlThroughEvents)
{
    setText("abc def");
    ed->DragRunner = [&](QMimeData* data, Qt::DropActions) {
        // Ctrl on the drop events turns the move into a copy, so "def" stays in place and is
        // inserted again at column 7. A single undo removes the copy.
        dropAt(vp(), data, cell(7, 0), Qt::ControlModifier);
        return Qt::CopyAction;
    };
    m().SetSelStart(4);
    m().SetSelLength(3);
    QTest::mousePress(vp(), Qt::LeftButton, {}, cell(5, 0));
    QTest::mouseMove(vp(), cell(5, 0) + QPoint(6, 0));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, cell(7, 0));
    EXPECT_EQ(m().Line(0), "abc defdef");
    m().Undo();
    EXPECT_EQ(m().Line(0), "abc def");
}

TEST_F(DragDrop, BlockDragIsUndoable)
{
    setText("abcdef\r\nghijkl");
    m().SetSelectionMode(smBlock);
    // The same rectangle, columns 1 to 3 on rows 0 and 1, is written to the selection fields and
    // to BlockSelection, so that both describe one block.
    m().SelStartX = 1;
    m().SelStartY = 0;
    m().SelEndX = 3;
    m().SelEndY = 1;
    m().BlockSelection = {1, 0, 3, 1};
    const QString before = m().Text();
    ed->DropSelection(cell(4, 0), false);
    // The exact layout after the move is left open. What counts is that the text changed and that
    // one undo restores both rows.
    EXPECT_NE(m().Text(), before);
    m().Undo();
    EXPECT_EQ(m().Text(), before);
}

TEST_F(DragDrop, ReadOnlyRefusesDrops)
{
    setText("abc def");
    m().ReadOnly = true;
    // Both kinds of drop are allowed, so the refusal below can come only from ReadOnly.
    ed->OleDropTarget = ScriptEditor::odtText | ScriptEditor::odtFile;
    m().SetSelStart(0);
    m().SetSelLength(3);
    ed->DropSelection(cell(7, 0), false);
    QMimeData data;
    data.setText("zz");
    EXPECT_FALSE(dropAt(vp(), &data, cell(0, 0)));
    EXPECT_EQ(m().Line(0), "abc def");
    EXPECT_FALSE(m().CanUndo());

    // With a history: moves and copies change nothing at all, neither the
    // text nor the history, the caret or the selection.
    for (bool copy : {false, true}) {
        setText("abc def");
        // Writing is allowed just long enough to type the "Z", which gives the history a record
        // that a refused drop could disturb.
        m().ReadOnly = false;
        m().SetCursor(7, 0);
        type("Z");
        m().ReadOnly = true;
        m().SetSelStart(4);
        m().SetSelLength(3);
        const int steps = m().UndoList().Count();
        const int caretX = m().CurX();
        ed->DropSelection(cell(0, 0), copy);
        EXPECT_EQ(m().Line(0), "abc defZ") << copy;
        EXPECT_EQ(m().UndoList().Count(), steps) << copy;
        EXPECT_EQ(m().CurX(), caretX) << copy;
        EXPECT_EQ(m().SelStart(), 4) << copy;
        EXPECT_EQ(m().Selection(), "def") << copy;
        // Undo has to change the text, so writing is allowed again. Getting "abc def" back shows
        // that the record of the "Z" came through the refused drop intact.
        m().ReadOnly = false;
        m().Undo();
        EXPECT_EQ(m().Line(0), "abc def") << copy;
    }
}

TEST_F(DragDrop, TextAndRtfDropsFromOutside)
{
    setText("abc def");
    QMimeData text;
    text.setText("XY");
    // Until OleDropTarget is set, the editor refuses drops from outside, even plain text.
    EXPECT_FALSE(dropAt(vp(), &text, cell(4, 0))); // no drop target set
    ed->OleDropTarget = ScriptEditor::odtText;
    EXPECT_TRUE(dropAt(vp(), &text, cell(4, 0)));
    EXPECT_EQ(m().Line(0), "abc XYdef");
    m().Undo();
    EXPECT_EQ(m().Line(0), "abc def");

    // Carries the same content in two formats, so the result shows which one the editor chose.
    QMimeData rtf;
    rtf.setText("R");
    rtf.setData("text/rtf", "{\\rtf1 R}");
    EXPECT_TRUE(dropAt(vp(), &rtf, cell(0, 0)));
    EXPECT_EQ(m().Line(0), "Rabc def"); // without RTF drops the text is taken
    ed->AllowRTFDragDrop = true;
    // The drop counts as accepted although nothing is inserted, which is why the line is compared
    // as well.
    EXPECT_TRUE(dropAt(vp(), &rtf, cell(0, 0)));
    EXPECT_EQ(m().Line(0), "Rabc def"); // the editor takes no RTF document
}

TEST_F(DragDrop, DroppedFilesLoadTheFirstLocalReadableOne)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pas"), b = dir.filePath("b.pas");
    for (auto [name, body] : {std::pair{a, "first file"}, std::pair{b, "second file"}}) {
        // The file closes at the end of each pass, so its content is on disk before the drop reads
        // it.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    ed->OleDropTarget = ScriptEditor::odtFile;
    // The drop events hold just a plain pointer to the data, so the returned owner has to stay
    // alive until dropAt() is done.
    auto files = [](const QList<QUrl>& urls) {
        auto* d = new QMimeData;
        d->setUrls(urls);
        return std::unique_ptr<QMimeData>(d);
    };
    setText("kept");
    // Leaves a record in the history, so that a failed load which cleared it would be noticed.
    type("x");
    const int steps = m().UndoList().Count();

    // unreadable, remote: text and history stay
    for (const QUrl& u : {QUrl::fromLocalFile(dir.filePath("missing.pas")), QUrl::fromLocalFile(dir.path()),
                          QUrl("http://example.org/a.pas")}) {
        auto d = files({u});
        // The result is ignored on purpose: what matters is that a missing file, a directory and a
        // remote address leave the text and the history alone.
        dropAt(vp(), d.get(), cell(0, 0));
        EXPECT_EQ(m().Line(0), "xkept") << u.toString().toStdString();
        EXPECT_EQ(m().UndoList().Count(), steps);
    }
    auto d = files({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    // With two files in the list only the first is loaded. It replaces the whole text and empties
    // the history, so the load cannot be undone.
    EXPECT_TRUE(dropAt(vp(), d.get(), cell(0, 0)));
    EXPECT_EQ(m().Text().trimmed(), "first file");
    EXPECT_FALSE(m().CanUndo());

    bool asked = false;
    // The handler gets the local path of the file and can refuse it through allow. The text of the
    // first file must then stay, even though the second one is readable.
    ed->OnOleDropFile = [&](int, int, const QString& file, bool& allow) {
        asked = file == b;
        allow = false;
    };
    auto d2 = files({QUrl::fromLocalFile(b)});
    dropAt(vp(), d2.get(), cell(0, 0));
    EXPECT_TRUE(asked);
    EXPECT_EQ(m().Text().trimmed(), "first file");
}

// A drop target for text alone refuses a dragged file list on entering and
// on every move (a list of file addresses also reads as text), and one for
// files alone refuses text; the kind it takes it accepts.
TEST_F(DragDrop, EachDropTargetKindRefusesTheOtherKindOnEnterAndMove)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.pas");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from the file");
    // f lives until the end of the test, so its buffered content is written out here by hand.
    f.close();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    QMimeData text;
    text.setText("XY");
    // Pairs each target kind with each kind of data, so the refused and the accepted combinations
    // are tried with the same two data objects.
    struct Case {
        unsigned target;
        QMimeData* data;
        bool accepted;
    } cases[] = {
        {ScriptEditor::odtText, &files, false},
        {ScriptEditor::odtText, &text, true},
        {ScriptEditor::odtFile, &text, false},
        {ScriptEditor::odtFile, &files, true},
    };
    for (const Case& c : cases) {
        // Names the failing case: the number is odd for the text and even for the file list, and
        // the half of it is the target.
        SCOPED_TRACE(int(c.target) * 2 + (c.data == &text));
        setText("abc");
        ed->OleDropTarget = c.target;
        QDragEnterEvent enter(cell(1, 0), Qt::CopyAction | Qt::MoveAction, c.data, Qt::LeftButton, {});
        QApplication::sendEvent(vp(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        // Sent even when the enter was refused, unlike in dropAt(), so that the answer to a move
        // is checked by itself.
        QDragMoveEvent move(cell(1, 0), Qt::CopyAction | Qt::MoveAction, c.data, Qt::LeftButton, {});
        QApplication::sendEvent(vp(), &move);
        EXPECT_EQ(move.isAccepted(), c.accepted);
    }
}
