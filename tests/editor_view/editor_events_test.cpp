// The editor's host events and the settings that steer them, each driven
// the way a user reaches it: where it fires, with what, and what it changes.
#include "fixture.h"
#include "common/event_wait.h"
#include "editor/view/completionpopup.h"
#include "editor/view/stylers.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QUrl>

using viewtest::EditorFixture;
using EditorEvents = EditorFixture;

namespace {
// Drops to the three colour channels and leaves alpha at QColor's default of 255, so the result
// compares equal to an opaque pixel read from a grabbed image.
QColor rgbOf(editor::TColor c)
{
    return QColor(c.red(), c.green(), c.blue());
}

QString lines(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QString("line %1").arg(i);
    return l.join("\r\n");
}
} // namespace

// Rows are turned into pixels with the character height: y = 2 * h + 2 lies two pixels into the
// third row, which is line index 2.
TEST_F(EditorEvents, GutterDoubleClickNamesTheLine)
{
    setText(lines(5));
    // From here on this list hides the lines() helper, so the text has to be set before it is
    // declared.
    QList<int> lines;
    ed->OnGutterDblClick = [&](int line) { lines << line; };
    const int h = ed->CharHeight();
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, QPoint(10, 2 * h + 2));
    EXPECT_EQ(lines, QList<int>({2}));
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, QPoint(10, 12 * h + 2)); // below the text
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, cell(2, 1));             // in the text
    // The list still holds the single 2, so neither the click on row 12 of a five-line text nor
    // the one in the text was reported.
    EXPECT_EQ(lines, QList<int>({2}));
    EXPECT_EQ(m().Selection(), "line"); // the text's own double click still selects
}

// Checks the gutter by sampling pixels in three states: painted by default, painted by a host
// handler alone, and painted by a handler that calls the default painting itself.
TEST_F(EditorEvents, TheHostPaintsTheGutterMarksWhenItDrawsTheGutter)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    m().SetCodeFoldingEnabled(true);
    setText("procedure A;\r\nbegin\r\n  x;\r\nend;\r\ny;\r\nz;");
    m().Gutter.GutterColorTo = editor::clNone;
    m().Gutter.GutterColor = editor::clWhite;
    m().SetBreakPoint(4, true);
    m().SetExpandNode(0, false); // rows: line 0, then lines 4 and 5
    ed->Refresh();
    const int h = ed->CharHeight();
    const QColor disc = rgbOf(m().BreakpointColor);
    // by default the gutter paints the disc of line 4 on row 1
    EXPECT_EQ(vp()->grab().toImage().pixelColor(7, h + 9), disc);

    // One recorded call of the gutter handler, kept so that the arguments can be checked after the
    // painting is over.
    struct Call {
        int lineNo;
        QRect rct;
    };
    QList<Call> calls;
    ed->OnGutterDraw = [&](QPainter& p, int lineNo, const QRect& rct) {
        calls << Call{lineNo, rct};
        // The fill leaves 30 pixels free on the left and 10 on the right. The sample at x = 32
        // must therefore be green, while x = 7, the disc's place, stays as the editor left it.
        p.fillRect(rct.adjusted(30, 2, -10, -2), Qt::green);
    };
    // Grabbing renders the viewport before it returns, so the handler has run for the visible rows
    // by the next line.
    QImage img = vp()->grab().toImage();
    // The loop below reads calls[0] to calls[2], so fewer than three must stop the test here;
    // further calls do no harm.
    ASSERT_GE(calls.size(), 3);
    const int w = ed->GutterRect().width();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(calls[row].lineNo, row) << row; // visible line indexes
        // The rectangle handed to the host spans the gutter's full width and one row's height, in
        // viewport coordinates.
        EXPECT_EQ(calls[row].rct, QRect(0, row * h, w, h)) << row;
        EXPECT_EQ(img.pixelColor(32, row * h + h / 2), QColor(Qt::green)) << row;
    }
    EXPECT_EQ(m().VisIndexToLineIndex(calls[1].lineNo), 4);
    EXPECT_NE(img.pixelColor(7, h + 9), disc); // the host painted no disc
    // the host may paint the default marks too
    ed->OnGutterDraw = [&](QPainter& p, int lineNo, const QRect& rct) { ed->DrawGutterLine(p, lineNo, rct); };
    // Setting a handler replaces the default marks altogether, and calling DrawGutterLine from it
    // brings the disc back at the same pixel.
    EXPECT_EQ(vp()->grab().toImage().pixelColor(7, h + 9), disc);
    ed->OnGutterDraw = nullptr;
    // The styler is a local of this test while the fixture's editor lives longer, so it is
    // detached before it goes out of scope.
    m().SetSyntaxStyles(nullptr);
}

// Each write raises the event with the new name, and clearing the name counts as a write too.
TEST_F(EditorEvents, WritingTheFileNameReportsIt)
{
    QStringList names;
    m().OnFileNameChange = [&](const QString& name) { names << name; };
    m().SetFileName("a.pas");
    m().SetFileName("");
    EXPECT_EQ(names, QStringList({"a.pas", ""}));
    EXPECT_EQ(m().FileName(), "");
}

TEST_F(EditorEvents, AfterPaintDrawsOverTheText)
{
    // Forty wide letters put text under the place the handler paints, so a magenta pixel there
    // shows that the handler ran after the text was drawn.
    setText(QString(40, 'W'));
    int calls = 0;
    ed->OnAfterPaint = [&](QPainter& p) {
        ++calls;
        p.fillRect(QRect(ed->CellToPoint(2, 0), QSize(20, 5)), Qt::magenta);
    };
    const QImage img = vp()->grab().toImage();
    EXPECT_EQ(calls, 1);
    // The sample lies 10 pixels right of and 2 below the cell's corner, inside the 20 by 5
    // rectangle the handler filled.
    EXPECT_EQ(img.pixelColor(ed->CellToPoint(2, 0) + QPoint(10, 2)), QColor(Qt::magenta));
}

// The handlers write to one shared log, so the checks cover the order of the events as well as
// whether they came.
TEST_F(EditorEvents, CompletionEventsFollowThePopupsLife)
{
    m().OnGetAutoCompletionList = [](const QString&, editor::TCompletionList& list) {
        list << "procedure ShowMessage(Msg: string)" << "var Shown";
    };
    QStringList log;
    bool show = true;
    // The token arrives in upper case, "SHO" for a typed "Sho". The second argument carries the
    // host's answer back, and false keeps the list from opening.
    m().OnBeforeAutoCompletion = [&](const QString& token, bool& s) {
        log << "before " + token;
        s = show;
    };
    m().OnStartAutoCompletion = [&] { log << "start"; };
    // Logging the line's text fixes the moment of the event: it reads "Show", what was typed so
    // far, and not yet the inserted name.
    m().OnAutoCompletion = [&] { log << "accept " + m().Line(0); }; // before the entry goes in
    m().OnCancelAutoCompletion = [&] { log << "cancel"; };

    // the host refuses: no popup
    type("Sho");
    show = false;
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(ed->Popup()->isVisible());
    // A refusal ends the matter after the question: neither a start nor a cancel follows.
    EXPECT_EQ(log, QStringList({"before SHO"}));

    // shown once, filtered without a second start, accepted with Enter
    show = true;
    log.clear();
    key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(ed->Popup()->isVisible());
    type("w");
    ASSERT_TRUE(ed->Popup()->isVisible());
    key(Qt::Key_Return);
    // The entry has a parameter list, so accepting it replaces the typed "Show" by the name with
    // an empty pair of brackets.
    EXPECT_EQ(m().Line(0), "ShowMessage()");
    EXPECT_EQ(log, QStringList({"before SHO", "start", "accept Show"}));

    // a character that cannot continue a name cancels and is typed; Escape,
    // Tab and an empty filter close without the event; a click cancels
    struct Case {
        const char* name;
        std::function<void()> act;
        // Tells only whether the cancel event is expected; the list must be closed after the
        // action in either case.
        bool cancelled;
    } cases[] = {
        {"semicolon", [&] { type(";"); }, true},
        {"escape", [&] { key(Qt::Key_Escape); }, false},
        {"tab", [&] { key(Qt::Key_Tab); }, false},
        {"nothing left", [&] { type("q"); }, false},
        {"click", [&] { QTest::mouseClick(vp(), Qt::LeftButton, {}, cell(0, 0)); }, true},
    };
    // Each case starts anew from "Sh" with the caret behind it, which both host entries match.
    // Typing "q" makes it "Shq", which neither does, so the list closes for want of entries.
    for (const Case& c : cases) {
        setText("Sh");
        m().SetCursor(2, 0);
        key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(ed->Popup()->isVisible()) << c.name;
        // Cleared once the list is open, so that the log holds nothing but what the closing action
        // causes.
        log.clear();
        c.act();
        EXPECT_FALSE(ed->Popup()->isVisible()) << c.name;
        EXPECT_EQ(log.contains("cancel"), c.cancelled) << c.name;
    }
    setText("Sh");
    m().SetCursor(2, 0);
    key(Qt::Key_Space, Qt::ControlModifier);
    type(";");
    // The character that closed the list must also have reached the text.
    EXPECT_EQ(m().Line(0), "Sh;");
}

// Runs each shortcut twice, once with the host allowing the action and once refusing it, and
// checks the question asked, the line and the clipboard.
TEST_F(EditorEvents, ClipboardActionsAskTheHost)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int action; // -1: the key asks nothing
        const char* lineAfter;   // when allowed
        const char* clipAfter;   // when allowed
    } cases[] = {
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, caCopy, "abc def", "abc"},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, caCopy, "abc def", "abc"},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, caCut, " def", "abc"},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, caPaste, "clip def", "clip"},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, caPaste, "clip def", "clip"},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, -1, " def", "abc"},
    };
    for (bool allow : {true, false}) {
        for (const Case& c : cases) {
            // Text, selection and clipboard are set again for each case, because the one before
            // may have changed all three. "abc" is selected and the clipboard holds "clip".
            setText("abc def");
            m().SetSelStart(0);
            m().SetSelLength(3);
            QGuiApplication::clipboard()->setText("clip");
            QList<int> asked;
            m().OnClipboardAction = [&](TMemoClipboardAction a, bool& ok) {
                asked << a;
                ok = allow;
            };
            key(c.key, c.mods);
            // The question is expected exactly once whatever the answer will be, and not at all
            // for a key marked -1.
            EXPECT_EQ(asked, c.action < 0 ? QList<int>() : QList<int>({c.action})) << c.name;
            // The key takes effect when the host allows it or was never asked. Shift+Delete
            // therefore still cuts in the refusing round, leaving " def" and "abc", where Ctrl+X
            // leaves "abc def" and "clip".
            const bool acts = allow || c.action < 0;
            EXPECT_EQ(m().Line(0), acts ? c.lineAfter : "abc def") << c.name << " allow " << allow;
            EXPECT_EQ(QGuiApplication::clipboard()->text(), acts ? c.clipAfter : "clip") << c.name << " allow " << allow;
        }
    }
}

namespace {
// Opens the built-in menu as a right click at a point does and returns it.
QMenu* openMenu(ScriptEditor& ed, QPoint pt)
{
    // The event needs the point twice, in viewport and in screen coordinates, and it goes to the
    // viewport, as a real right click over the text would.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, pt, ed.viewport()->mapToGlobal(pt));
    QApplication::sendEvent(ed.viewport(), &ev);
    QMenu* menu = nullptr;
    // Menus that are not showing are passed over; if none is visible the result is null, which
    // callers have to check.
    for (QMenu* m : ed.findChildren<QMenu*>())
        if (m->isVisible())
            menu = m;
    return menu;
}

// An action's text holds the caption, a tab and the shortcut, as in "Copy\tCtrl+C", so only the
// part before the tab is compared. The result is null when no action has that caption.
QAction* actionNamed(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->text().section('\t', 0, 0) == caption)
            return a;
    return nullptr;
}
} // namespace

TEST_F(EditorEvents, TheHostCustomizesTheContextMenuAndGetsItsOwnClicks)
{
    setText("abc def\r\nsecond");
    m().SetSelStart(0);
    m().SetSelLength(3);
    // Starts at a place no cell has, so a handler that never ran cannot pass the check below.
    QPoint asked(-1, -1);
    QAction* mine = nullptr;
    // The handler gets the column and line under the mouse, not pixels: a right click on cell(5,
    // 1) arrives as 5 and 1. It may add to the menu before the menu is shown.
    ed->OnCustomizeContextMenu = [&](int x, int y, QMenu* menu) {
        asked = {x, y};
        menu->addSeparator();
        mine = menu->addAction("Mine");
    };
    QList<QAction*> clicked;
    ed->OnCustomContextMenuClick = [&](QAction* a) { clicked << a; };
    QMenu* menu = openMenu(*ed, cell(5, 1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(asked, QPoint(5, 1));
    ASSERT_NE(mine, nullptr);
    // glyphs on the five commands that have one
    for (const char* c : {"Undo", "Redo", "Copy", "Cut", "Paste"})
        EXPECT_FALSE(actionNamed(menu, c)->icon().isNull()) << c;
    EXPECT_TRUE(actionNamed(menu, "Select All")->icon().isNull());
    // The click goes to the middle of the item's rectangle in the open menu, so the choice passes
    // through the menu as a user's would.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(mine).center());
    EXPECT_EQ(clicked, QList<QAction*>({mine}));

    // a built-in command runs itself and is no host click
    menu = openMenu(*ed, cell(1, 0));
    ASSERT_NE(menu, nullptr);
    QAction* all = actionNamed(menu, "Select All");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(all).center());
    EXPECT_EQ(m().Selection(), "abc def\r\nsecond");
    // The count stays at the one click on the host's own item.
    EXPECT_EQ(clicked.size(), 1);
    // the menu's copy asks the host too
    int copies = 0;
    m().OnClipboardAction = [&](TMemoClipboardAction a, bool& ok) {
        // The comparison adds 1 for a copy and 0 for any other action.
        copies += a == caCopy;
        ok = false;
    };
    menu = openMenu(*ed, cell(1, 0));
    ASSERT_NE(menu, nullptr);
    // Copy needs a selection, and the Select All chosen above has left the whole text selected.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actionNamed(menu, "Copy")).center());
    EXPECT_EQ(copies, 1);
}

namespace {
// Plays a drag in its two steps, entering and dropping. When the entering is not accepted no drop
// is sent, just as the system would not deliver one, and the result is false.
bool dropFiles(QWidget* vp, const QStringList& files, QPoint pt)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(pt, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pt), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &drop);
    // True means the target took the drop; whether a file was loaded has to be checked in the
    // text.
    return drop.isAccepted();
}
} // namespace

TEST_F(EditorEvents, DroppedFilesLoadOneAfterTheOtherUnlessTheHostTakesThem)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pas"), b = dir.filePath("b.pas");
    // Each QFile closes at the end of its pass, so both files are completely written before they
    // are dropped.
    for (const auto& [name, text] : {std::pair{a, "first file"}, std::pair{b, "second file"}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    setText("own text");
    EXPECT_FALSE(dropFiles(vp(), {a}, cell(1, 0))); // not accepted by default
    EXPECT_EQ(m().Line(0), "own text");

    ed->AcceptFiles = true;
    QStringList offered;
    QString refuse;
    // The handler is offered the full path of each file in turn. Setting defaultHandler to false
    // keeps the editor from loading that one file only.
    ed->OnFileDrop = [&](const QString& name, bool& defaultHandler) {
        offered << name;
        if (name == refuse)
            defaultHandler = false;
    };
    EXPECT_TRUE(dropFiles(vp(), {a, b}, cell(1, 0)));
    EXPECT_EQ(offered, QStringList({a, b}));
    EXPECT_EQ(m().Line(0), "second file"); // the last one stays
    // With the second file refused, the first one's text is what remains, so a refusal does not
    // stop the rest of the drop.
    refuse = b;
    EXPECT_TRUE(dropFiles(vp(), {a, b}, cell(1, 0)));
    EXPECT_EQ(m().Line(0), "first file");

    // the drop target's file drops come first
    ed->OleDropTarget = ScriptEditor::odtFile;
    // The list still holds the names of the two drops before, so it must be emptied to show that
    // this drop does not reach OnFileDrop.
    offered.clear();
    QString oleFile;
    ed->OnOleDropFile = [&](int, int, const QString& name, bool&) { oleFile = name; };
    EXPECT_TRUE(dropFiles(vp(), {b}, cell(1, 0)));
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(oleFile, b);
}

namespace {
// The vertical thumb's centre in the scroll bar's coordinates.
QPoint thumbCentre(QScrollBar* sb)
{
    // Only the style knows where it draws the thumb. It works that out from the range, position
    // and page step, so the option is filled from the bar's present state on each call.
    QStyleOptionSlider opt;
    opt.initFrom(sb);
    opt.subControls = QStyle::SC_All;
    opt.orientation = sb->orientation();
    opt.minimum = sb->minimum();
    opt.maximum = sb->maximum();
    opt.sliderPosition = sb->sliderPosition();
    opt.sliderValue = sb->value();
    opt.singleStep = sb->singleStep();
    opt.pageStep = sb->pageStep();
    return sb->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, sb).center();
}
} // namespace

TEST_F(EditorEvents, DraggingTheThumbShowsTheRowHint)
{
    setText(lines(500));
    QScrollBar* sb = ed->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return sb->isVisible(); }));
    // Presses and moves without letting go, since the hint is to be checked while the drag lasts;
    // the caller has to send the release.
    auto drag = [&](int dy) {
        const QPoint from = thumbCentre(sb);
        QTest::mousePress(sb, Qt::LeftButton, {}, from);
        QTest::mouseMove(sb, from + QPoint(0, dy));
    };
    drag(40);
    EXPECT_GT(sb->value(), 0);
    EXPECT_FALSE(ed->ScrollHintWindow()->isVisible()); // off by default
    QTest::mouseRelease(sb, Qt::LeftButton, {}, thumbCentre(sb));

    ed->ScrollHint = true;
    QList<int> rows;
    // The hint comes in with the editor's own text, and the handler may change it in place.
    ed->OnScrollHint = [&](int row, QString& hint) {
        rows << row;
        if (row > 100)
            hint = "far: " + hint;
    };
    drag(30);
    ASSERT_TRUE(ed->ScrollHintWindow()->isVisible());
    ASSERT_FALSE(rows.isEmpty());
    // The row given to the host counts from 1 and the bar's value from 0, so a value of 57 is
    // reported as row 58.
    EXPECT_EQ(rows.last(), sb->value() + 1);
    const QString expected = QString("Row: %1").arg(sb->value() + 1);
    // Depending on where the thumb landed either form can be right: row 58 shows "Row: 58", row
    // 150 shows "far: Row: 150".
    EXPECT_EQ(ed->ScrollHintWindow()->text(), rows.last() > 100 ? "far: " + expected : expected);
    // The text scrolls along during the drag and does not wait for the release.
    EXPECT_EQ(m().TopLine(), sb->value());
    QTest::mouseRelease(sb, Qt::LeftButton, {}, thumbCentre(sb));
    EXPECT_FALSE(ed->ScrollHintWindow()->isVisible());
}

// The caret is held inside the view in a direction only when the mode is strict and that direction
// has no scroll bar; otherwise the view scrolls after the caret.
TEST_F(EditorEvents, StrictScrollingKeepsTheCaretInAViewWithoutScrollBars)
{
    QString text = lines(100);
    text.replace("line 0", "line 0 " + QString(300, 'x'));
    struct Case {
        TScrollStyle bars;
        TScrollMode mode;
        // ssHorizontal has no vertical bar, so strict mode holds the rows and lets the columns
        // scroll; ssVertical is the reverse.
        bool strictRows, strictColumns;
    } cases[] = {
        {ssBoth, smStrict, false, false},   {ssNone, smAuto, false, false},
        {ssNone, smStrict, true, true},     {ssHorizontal, smStrict, true, false},
        {ssVertical, smStrict, false, true},
    };
    for (const Case& c : cases) {
        m().ScrollBars = c.bars;
        m().ScrollMode = c.mode;
        setText(text);
        EXPECT_EQ(ed->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff, c.bars == ssNone || c.bars == ssHorizontal);
        // Read anew for each case, since the bars shown take room from the text.
        const int rows = ed->VisibleRows(), cols = ed->VisibleColumns();
        key(Qt::Key_End);
        if (c.strictColumns) {
            EXPECT_EQ(m().LeftCol(), 0) << c.bars << c.mode;
            EXPECT_EQ(m().CurX(), cols - 1) << c.bars << c.mode;
        } else {
            EXPECT_GT(m().LeftCol(), 0) << c.bars << c.mode;
            EXPECT_EQ(m().CurX(), 307) << c.bars << c.mode;
        }
        key(Qt::Key_Home);
        for (int i = 0; i < rows + 5; ++i)
            key(Qt::Key_Down);
        if (c.strictRows) {
            EXPECT_EQ(m().TopLine(), 0) << c.bars << c.mode;
            EXPECT_EQ(m().CurY(), rows - 1) << c.bars << c.mode;
        } else {
            // The caret ends on line rows + 5 and sits on the last visible row, so the top line is
            // (rows + 5) - (rows - 1) = 6.
            EXPECT_EQ(m().TopLine(), 6) << c.bars << c.mode;
            EXPECT_EQ(m().CurY(), rows + 5) << c.bars << c.mode;
        }
    }
}

TEST_F(EditorEvents, HomeAndEndWorkOnTheDisplayRowWhenWrapping)
{
    m().RightMargin = 20;
    m().SetWordWrap(editor::wwRightMargin);
    // rows: "alpha beta gamma " | "delta epsilon zeta " | "eta"
    setText("alpha beta gamma delta epsilon zeta eta\r\nnext");
    // The first row has 17 characters with its blank and the second 19, so the rows start at 0, 17
    // and 36. The expected columns below rest on these numbers.
    ASSERT_EQ(m().RowStarts(0), (std::vector<int>{0, 17, 36}));
    // One key press with the caret position and the selection expected after it.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int x, y;
        const char* selection;
    };
    // Only the first key starts from x0; each later one starts where the one before left the
    // caret, so the order of the steps matters.
    auto run = [&](int x0, std::initializer_list<Step> steps) {
        m().SetCursor(x0, 0);
        for (const Step& s : steps) {
            key(s.key, s.mods);
            EXPECT_EQ(QPoint(m().CurX(), m().CurY()), QPoint(s.x, s.y)) << s.key << " from " << x0;
            EXPECT_EQ(m().Selection(), s.selection) << s.key << " from " << x0;
        }
    };
    // the middle row: its start and its end before the break blank; again
    // the same; Shift selects the row's text
    run(25, {{Qt::Key_Home, {}, 17, 0, ""}, {Qt::Key_Home, {}, 17, 0, ""}, {Qt::Key_End, {}, 35, 0, ""},
             {Qt::Key_End, {}, 35, 0, ""}, {Qt::Key_Home, Qt::ShiftModifier, 17, 0, "delta epsilon zeta"}});
    // the last row ends with the line; Ctrl goes to the text's ends
    run(37, {{Qt::Key_End, {}, 39, 0, ""}, {Qt::Key_Home, {}, 36, 0, ""}, {Qt::Key_End, Qt::ControlModifier, 4, 1, ""},
             {Qt::Key_Home, Qt::ControlModifier, 0, 0, ""}});
    // the first row as without wrapping
    run(8, {{Qt::Key_End, {}, 16, 0, ""}, {Qt::Key_Home, {}, 0, 0, ""}});
    // with EnhancedHomeKey: word starts back to the row's start, then onto the row before
    m().EnhancedHomeKey = true;
    // From 33, inside "zeta", the stops are 31 and 23, the starts of "zeta" and "epsilon", then
    // the row's start at 17. The next press goes to 16, the end of the text in the row above, and
    // then to 11, the start of "gamma".
    run(33, {{Qt::Key_Home, {}, 31, 0, ""}, {Qt::Key_Home, {}, 23, 0, ""}, {Qt::Key_Home, {}, 17, 0, ""},
             {Qt::Key_Home, {}, 16, 0, ""}, {Qt::Key_Home, {}, 11, 0, ""}});
    m().EnhancedHomeKey = false;
    // rows broken inside a word (no blank at the break): the column after a
    // row is the next row's start, so End stops before the row's last
    // character and the caret stays on its row
    setText("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH");
    const std::vector<int> starts = m().RowStarts(0);
    ASSERT_EQ(starts.size(), 3u);
    // Makes sure the break really falls inside a word; with a blank there the expected columns
    // would be different ones.
    ASSERT_NE(m().Line(0)[starts[1] - 1], QLatin1Char(' '));
    // One column before the next row's start: if the rows start at 0, 20 and 40, End stops at 19
    // and 39.
    const int end0 = starts[1] - 1, end1 = starts[2] - 1;
    run(3, {{Qt::Key_End, {}, end0, 0, ""}, {Qt::Key_End, {}, end0, 0, ""}, {Qt::Key_Home, {}, 0, 0, ""}});
    run(starts[1] + 2, {{Qt::Key_End, {}, end1, 0, ""}, {Qt::Key_Home, {}, starts[1], 0, ""}});
    for (const int x : {end0, end1}) {
        m().SetCursor(x - 3, 0);
        // Column and row are checked apart, because a caret at the next row's start would still be
        // on the same text line but on another display row.
        const int row = m().CaretRow();
        key(Qt::Key_End);
        EXPECT_EQ(m().CaretRow(), row) << "from " << x - 3;
    }
}

TEST_F(EditorEvents, AutoCorrectReplacesWordPairsWhenAWordEnds)
{
    struct Case {
        const char* name;
        bool active;
        // The two lists are matched by index. An old word with no partner at its index is left as
        // typed, as "adn" is when only "the" is given.
        QStringList oldValue, newValue;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"a pair", true, {"teh", "adn"}, {"the", "and"}, "teh cat adn dog.", "the cat and dog."},
        {"exact case only", true, {"teh"}, {"the"}, "Teh teh;", "Teh the;"},
        {"inactive", false, {"teh"}, {"the"}, "teh ", "teh "},
        {"active without pairs", true, {}, {}, "teh ", "teh "},
        {"an old word without its new one", true, {"teh", "adn"}, {"the"}, "adn teh ", "adn the "},
    };
    for (const Case& c : cases) {
        setText("");
        m().AutoCorrect.Active = c.active;
        m().AutoCorrect.OldValue = c.oldValue;
        m().AutoCorrect.NewValue = c.newValue;
        // The text goes in key by key, because a correction is made when a blank, dot or semicolon
        // ends the word.
        type(c.typed);
        EXPECT_EQ(m().Line(0), c.expected) << c.name;
    }
    // the host sees the corrected word and has the last say; one undo
    // takes the correction back
    m().AutoCorrect.Active = true;
    m().AutoCorrect.OldValue = {"teh"};
    m().AutoCorrect.NewValue = {"the"};
    QStringList seen;
    // The handler also runs for words without a pair: "cat" arrives with "cat" as its proposed
    // replacement, and what the handler leaves there goes into the text.
    m().OnWordComplete = [&](const QString& word, QString& newWord) {
        seen << word + ">" + newWord;
        if (word == "cat")
            newWord = "CAT";
    };
    setText("");
    type("teh cat ");
    EXPECT_EQ(m().Line(0), "the CAT ");
    EXPECT_EQ(seen, QStringList({"teh>the", "cat>cat"}));
    m().OnWordComplete = nullptr;
    setText("");
    type("teh");
    key(Qt::Key_Space);
    EXPECT_EQ(m().Line(0), "the ");
    // The second undo must bring back "teh", with the blank gone and the word as it was typed.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m().Line(0), "teh");
}

// Looks at both forms the clipboard carries, the HTML data and the plain text, and expects the
// same escaped document in each.
TEST_F(EditorEvents, CopyHTMLToClipboardPutsTheWholeColouredDocument)
{
    editor::TScrPascalMemoStyler styler;
    m().SetSyntaxStyles(&styler);
    // The string literal holds angle brackets, so the copy is right only if they come out as
    // entities and not as a tag.
    setText("begin\r\n  x := 'a<b>';\r\nend;");
    m().SetSelStart(0);
    m().SetSelLength(3); // the selection does not narrow it
    m().CopyHTMLToClipboard();
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(d, nullptr);
    const QString html = QString::fromUtf8(d->data("text/html"));
    // the document, with the keyword's colour and every line
    const editor::TColor keyword = styler.AllStyles().Items(0).Font.Color;
    EXPECT_TRUE(html.contains(QString("<BODY bgColor=%1").arg(editor::ColorToHTMLHex(m().BkColor, nullptr)))) << html.toStdString();
    EXPECT_TRUE(html.contains(editor::ColorToHTMLHex(keyword, nullptr))) << html.toStdString();
    EXPECT_TRUE(html.contains("a&lt;b&gt;"));
    EXPECT_TRUE(html.contains("end"));
    EXPECT_FALSE(html.startsWith("Version:")); // the document, not its offset header
    // beside it the document's text
    EXPECT_TRUE(d->text().startsWith("<HTML>")) << d->text().toStdString();
    EXPECT_TRUE(d->text().contains("a&lt;b&gt;"));
    m().SetSyntaxStyles(nullptr);
}
