// Descriptions made to break the loader (the worst cases tools/fuzz_forms.py
// found or was written for): each is refused with an error that names the
// property, before anything large is allocated; grids bound their number of
// cells when a script sets their counts too. The largest counts allowed
// load whole.
#include "form_test_support.h"
#include "engine/vm/machine.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTableWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// A bitmap file whose header declares width by height at bits per pixel,
// followed by only `body` bytes of pixels.
QByteArray bitmapFile(qint32 width, qint32 height, quint16 bits, int body)
{
    QByteArray b(54 + body, 0);
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 2);
    qToLittleEndian<quint32>(54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(bits, b.data() + 28);
    return b;
}

// An image list's stream: the header claims count images of cx by cy.
QString imageListStream(quint16 count, quint16 cx, quint16 cy, const QByteArray& bitmap)
{
    QByteArray header(28, 0);
    header[0] = 'I';
    header[1] = 'L';
    qToLittleEndian<quint16>(0x0101, header.data() + 2);
    qToLittleEndian<quint16>(count, header.data() + 4);
    qToLittleEndian<quint16>(cx, header.data() + 10);
    qToLittleEndian<quint16>(cy, header.data() + 12);
    qToLittleEndian<quint16>(0x18, header.data() + 18);
    return QString::fromLatin1((header + bitmap).toHex().toUpper());
}

// A sound bitmap file of width by height.
QByteArray bitmapOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return imageFile(image, "BMP");
}

QString imageListForm(const QString& stream)
{
    return QStringLiteral("object F: TF\n  object I: TImageList\n    Bitmap = {%1}\n  end\nend").arg(stream);
}

QString gridForm(const char* counts)
{
    return QStringLiteral("object F: TF\n  object G: TStringGrid\n    %1\n  end\nend").arg(QLatin1String(counts));
}

// A form of count grids of size by size: G0, G1 ...
QString gridsForm(int count, int size)
{
    QString grids;
    for (int i = 0; i < count; ++i)
        grids += QStringLiteral("  object G%1: TStringGrid\n    ColCount = %2\n    RowCount = %2\n  end\n").arg(i).arg(size);
    return QStringLiteral("object F: TF\n%1end\n").arg(grids);
}

QString nested(const char* open, int depth, const char* close)
{
    return QString::fromLatin1(open).repeated(depth) + QString::fromLatin1(close).repeated(depth);
}

} // namespace

TEST(HostileForms, WorstCasesAreRefusedNamingTheProperty)
{
    const QString invalidBitmap = QStringLiteral("Error reading I.Bitmap: Invalid property value");
    const struct {
        const char* what;
        QString text;
        QString error;
    } cases[] = {
        // 65535 images of 1 by 65535 from a bitmap of one pixel: the size
        // overflows an int, and the images would take 17 GB.
        {"image list claiming 65535 images of 1x65535", imageListForm(imageListStream(65535, 1, 65535, bitmapFile(1, 1, 24, 4))),
         invalidBitmap},
        {"image list claiming 65535 images of 65535x1", imageListForm(imageListStream(65535, 65535, 1, bitmapFile(1, 1, 24, 4))),
         invalidBitmap},
        // A bitmap declaring 8000 by 8000 pixels that holds 64 bytes.
        {"image list bitmap header lying about its size", imageListForm(imageListStream(1, 16, 16, bitmapFile(8000, 8000, 24, 64))),
         invalidBitmap},
        {"image list bitmap of height -2^31", imageListForm(imageListStream(1, 16, 16, bitmapFile(16, INT_MIN, 24, 64))),
         invalidBitmap},
        {"image list bitmap of 2^31-1 by 1 at 32 bits", imageListForm(imageListStream(1, 16, 16, bitmapFile(INT_MAX, 1, 32, 64))),
         invalidBitmap},
        {"a sound image list", imageListForm(imageListHex({Qt::red, Qt::blue}, true)), QString()},
        // Five images of 16 by 16 in a bitmap of one row of four.
        {"image list one partial row short", imageListForm(imageListStream(5, 16, 16, bitmapOf(64, 16))), invalidBitmap},
        {"image list of four in a row of four", imageListForm(imageListStream(4, 16, 16, bitmapOf(64, 16))), QString()},
        // The grid's cells are bounded together, whichever count comes last.
        {"grid of 65535 by 65535", gridForm("ColCount = 65535\n    RowCount = 65535"),
         QStringLiteral("Error reading G.RowCount: RowCount 65535 with 65535 columns is more than 4000000 cells")},
        {"grid of 8192 rows by 10000 columns", gridForm("RowCount = 8192\n    ColCount = 10000"),
         QStringLiteral("Error reading G.ColCount: ColCount 10000 with 8192 rows is more than 4000000 cells")},
        {"grid of 300 by 300", gridForm("ColCount = 300\n    RowCount = 300"), QString()},
        // Counts are bounded, and refused (not cut) beyond the bound.
        {"grid of 4,000,001 rows", gridForm("ColCount = 1\n    RowCount = 4000001"),
         QStringLiteral("Error reading G.RowCount: RowCount 4000001 is more than 1000000 rows")},
        {"grid of 100,001 columns", gridForm("ColCount = 100001"),
         QStringLiteral("Error reading G.ColCount: ColCount 100001 is more than 100000 columns")},
        // The cells of a form's grids are bounded together.
        {"forty grids of 2000 by 2000", gridsForm(40, 2000),
         QStringLiteral("Error reading G1.ColCount: ColCount 2000 with 5 rows and the form's other grids' 4000000 cells "
                        "is more than 4000000 cells")},
        {"four grids of 1000 by 1000", gridsForm(4, 1000), QString()},
        {"a grid of the bound beside one of the default size",
         QStringLiteral("object F: TF\n  object G0: TStringGrid\n  end\n%1end\n")
             .arg(QStringLiteral("  object G1: TStringGrid\n    ColCount = 2000\n    RowCount = 2000\n  end\n")),
         QStringLiteral("Error reading G1.RowCount: RowCount 2000 with 2000 columns and the form's other grids' 25 cells "
                        "is more than 4000000 cells")},
        // Each row resized used to lay out every row again in the fixed views.
        {"a million rows of a new height", gridForm("ColCount = 1\n    RowCount = 1000000\n    DefaultRowHeight = 30"), QString()},
        // Nesting is bounded.
        {"objects nested 5000 deep",
         QStringLiteral("object F: TF\n%1end\n").arg(nested("object P: TPanel\n", 5000, "end\n")),
         QStringLiteral("Form description line 66: objects nested more than 64 deep")},
        {"lists nested 5000 deep",
         QStringLiteral("object F: TF\n  object M: TMemo\n    Lines.Strings = %1\n  end\nend").arg(nested("(", 5000, ")")),
         QStringLiteral("Form description line 3: values nested more than 64 deep")},
        // The number of components is bounded.
        {"10001 components", QStringLiteral("object F: TF\n%1end\n").arg(QStringLiteral("object B: TButton end\n").repeated(10000)),
         QStringLiteral("Form description line 10001: more than 10000 components")},
        // Collections and lists of more items than a control takes.
        {"1001 status panels",
         QStringLiteral("object F: TF\n  object S: TStatusBar\n    Panels = <%1>\n  end\nend")
             .arg(QStringLiteral("\n      item\n      end").repeated(1001)),
         QStringLiteral("Error reading S.Panels: Panels 1001 is more than 1000 panels")},
        {"20000 status panels",
         QStringLiteral("object F: TF\n  object S: TStatusBar\n    Panels = <%1>\n  end\nend")
             .arg(QStringLiteral(" item end").repeated(20000)),
         QStringLiteral("Form description line 3: Panels has more than 10000 items")},
        {"100000 lines",
         QStringLiteral("object F: TF\n  object M: TMemo\n    Lines.Strings = (%1)\n  end\nend")
             .arg(QStringLiteral(" ''").repeated(100000)),
         QStringLiteral("Form description line 3: Lines.Strings has more than 50000 items")},
        {"1001 list view columns",
         QStringLiteral("object F: TF\n  object V: TListView\n    Columns = <%1>\n  end\nend")
             .arg(QStringLiteral(" item end").repeated(1001)),
         QStringLiteral("Error reading V.Columns: Columns 1001 is more than 1000 columns")},
        // Captions are bounded as an edit's text is.
        {"a caption of 300,000 characters",
         QStringLiteral("object F: TF\n  object B: TButton\n    Caption = '%1'\n  end\nend").arg(QString(300000, u'W')),
         QStringLiteral("Error reading B.Caption: Caption 300000 is more than 32767 characters")},
        {"a caption of 32,767 characters",
         QStringLiteral("object F: TF\n  object B: TButton\n    Caption = '%1'\n  end\nend").arg(QString(32767, u'W')),
         QString()},
        // Names are the same in any case.
        {"Button1 and BUTTON1",
         QStringLiteral("object F: TF\n  object Button1: TButton\n  end\n  object BUTTON1: TButton\n  end\nend"),
         QStringLiteral("A component named BUTTON1 already exists")},
        {"1001 radio buttons",
         QStringLiteral("object F: TF\n  object R: TRadioGroup\n    Items.Strings = (%1)\n  end\nend")
             .arg(QStringLiteral(" 'r'").repeated(1001)),
         QStringLiteral("Error reading R.Items.Strings: Items 1001 is more than 1000 radio buttons")},
        {"1001 tabs",
         QStringLiteral("object F: TF\n  object T: TTabControl\n    Tabs.Strings = (%1)\n  end\nend")
             .arg(QStringLiteral(" 't'").repeated(1001)),
         QStringLiteral("Error reading T.Tabs.Strings: Tabs 1001 is more than 1000 tabs")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScriptForm form;
        EXPECT_EQ(errorOf([&] { form.LoadFormResource(c.text, true); }), c.error);
    }
}

namespace {

struct BigGridForms : ScriptedForm {
    void SetUp() override
    {
        // Free, as a host that registers its classes gives it.
        scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        open("TGridForm", "object GridForm: TGridForm\n  object G: TStringGrid\n    ColCount = 100\n    RowCount = 100\n  end\nend\n",
             "{$FORM TGridForm, form.sfm}\nbegin\nend\n");
    }
};

} // namespace

TEST_F(BigGridForms, ScriptsCannotGrowAGridPastItsCellBound)
{
    const struct {
        const char* statement;
        const char* error;
        int columns, rows;
    } cases[] = {
        {"f.G.RowCount := 40001", "RowCount 40001 with 100 columns is more than 4000000 cells", 100, 100},
        {"f.G.ColCount := 65535", "ColCount 65535 with 100 rows is more than 4000000 cells", 100, 100},
        // At the bound.
        {"f.G.RowCount := 40000", "", 100, 40000},
        {"f.G.ColCount := 101", "ColCount 101 with 40000 rows is more than 4000000 cells", 100, 40000},
    };
    auto* grid = child<QTableWidget>("G");
    ASSERT_NE(grid, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const QString result = run(QString::fromLatin1(c.statement));
        if (*c.error)
            EXPECT_TRUE(result.contains(QLatin1String(c.error))) << result.toStdString();
        else
            EXPECT_EQ(result, QString());
        EXPECT_EQ(grid->columnCount(), c.columns);
        EXPECT_EQ(grid->rowCount(), c.rows);
    }
}

// The grids of all forms together hold a bounded number of cells (each
// takes a slot in its table): forms of 1,000 by 1,000 grids, shown, end
// with "Out of memory" at the sixteenth at the latest (sooner when the
// process's address space is bounded), and their cells are given back
// when they are freed.
TEST_F(BigGridForms, TheGridsOfAllFormsAreBounded)
{
    const QString result = run(QStringLiteral(
        "c := TGridForm.Create(f); c.Name := 'Holder'; "
        "for a := 1 to 30 do begin b := TGridForm.Create(c); b.G.ColCount := 1000; b.G.RowCount := 1000; b.Show; "
        "f.Tag := a; end"));
    EXPECT_TRUE(result.contains(QLatin1String("Out of memory"))) << result.toStdString();
    const int made = run(QStringLiteral("Result := f.Tag")).toInt();
    EXPECT_GE(made, 1);
    EXPECT_LE(made, 15);
    EXPECT_EQ(run(QStringLiteral("f.FindComponent('Holder').Free; b := TGridForm.Create(f); b.G.ColCount := 1000; "
                                 "b.G.RowCount := 1000; b.Show; b.Free")),
              QString());
}

// A form freed gives back the cells of every grid it held, also of a big
// grid on a panel made after the form's first grid: forms of a 1,000 by
// 1,000 grid made, shown and freed one at a time never run out of room.
TEST_F(BigGridForms, AFreedFormGivesBackTheCellsOfEveryGrid)
{
    const QString result = run(QStringLiteral(
        "for a := 1 to 20 do begin b := TGridForm.Create(f); c := TPanel.Create(b); c.Parent := b; c.Name := 'P'; "
        "c := TStringGrid.Create(b); c.Parent := b.FindComponent('P'); c.ColCount := 1000; c.RowCount := 1000; "
        "b.Show; b.Free; f.Tag := a; end"));
    EXPECT_EQ(result, QString()) << "the cells of the freed forms are still counted";
    EXPECT_EQ(run(QStringLiteral("Result := f.Tag")), QStringLiteral("20"));
}

// A form class's definition form (made as its script compiles, never
// shown) holds no cells and counts against neither bound: four forms of a
// form unit whose description gives a 2,000 by 2,000 grid fit in the
// cells of all forms, the fifth is "Out of memory"; and the definition
// form's grid tells the counts its description gave.
TEST(DefinitionForms, AFormClassesDefinitionFormHoldsNoCells)
{
    QTemporaryDir dir;
    TatScripter scripter;
    scripter.SetLoadFormEvents(true);
    TatScript* unit = addFormUnit(
        scripter, dir, "form.sfm",
        "object FourForm: TFourForm\n  object G: TStringGrid\n    ColCount = 2000\n    RowCount = 2000\n"
        "    FixedRows = 3\n  end\nend\n",
        "FormUnit", "{$FORM TFourForm, form.sfm}\nbegin\n  Result := G.RowCount * 10000 + G.FixedRows;\nend\n");
    // The forms the script makes count themselves in the first one's Tag.
    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "uses FormUnit;\nvar f, g, i;\nbegin\n  f := TFourForm.Create(nil);\n  f.Caption := 'First';\n  f.Tag := 1;\n"
        "  for i := 2 to 5 do\n  begin\n    g := TFourForm.Create(f);\n    g.G.Cells[1999, 1999] := 'x';\n"
        "    f.Tag := i;\n  end;\nend\n")));
    const QString error = errorOf([&] { scripter.Execute(); });
    EXPECT_TRUE(error.contains(QLatin1String("Out of memory"))) << error.toStdString();
    TScriptForm* first = nullptr;
    for (int i = 0; i < scripter.Scripts()->Count(); ++i)
        if (auto* form = dynamic_cast<TScriptForm*>(scripter.Scripts()->Items(i)->ServedObject());
            form && form->Window()->windowTitle() == u"First")
            first = form;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Window()->property("vornTag").toInt(), 4);
    delete first;
    // The definition form tells what its description gave.
    EXPECT_EQ(VariantToString(unit->VirtualMachine()->Execute()), QStringLiteral("20000003"));
}

// A memo's or rich edit's text holds at most 16,777,216 characters, given
// whole, added a line at a time or typed in by SelText: more is "Out of
// memory" and leaves the text as it was (laying out a longer text takes
// more memory than a process may have).
TEST_F(BigGridForms, TheTextOfAMemoIsBounded)
{
    for (const char* cls : {"TMemo", "TRichEdit"}) {
        SCOPED_TRACE(cls);
        ASSERT_EQ(run(QStringLiteral("a := %1.Create(f); a.Name := 'Text1'; a.Parent := f; a.Text := 'start'")
                          .arg(QLatin1String(cls))),
                  QString());
        const char* const tooLong[] = {"a.Text := c + 'y'", "a.Lines.Text := c + 'y'", "a.Lines.Add(c)",
                                       "a.Lines.Insert(0, c)", "a.SelStart := 2; a.SelText := c",
                                       "a.Lines[0] := c + c"};
        for (const char* statement : tooLong) {
            SCOPED_TRACE(statement);
            // (c: 2 to the 24th characters.)
            const QString result = run(QStringLiteral("a := f.FindComponent('Text1'); c := 'x'; for b := 1 to 24 do c := c + c; %1").arg(QLatin1String(statement)));
            EXPECT_TRUE(result.contains(QLatin1String("Out of memory"))) << result.left(200).toStdString();
            EXPECT_EQ(run(QStringLiteral("Result := f.FindComponent('Text1').Text")), QStringLiteral("start"));
        }
        ASSERT_EQ(run(QStringLiteral("f.FindComponent('Text1').Free")), QString());
    }
    // Lines added one by one stop at the bound.
    const QString result = run(QStringLiteral("a := TMemo.Create(f); a.Name := 'Text2'; a.Parent := f; c := 'x'; "
                                              "for b := 1 to 12 do c := c + c; "
                                              "for b := 1 to 5000 do a.Lines.Add(c)"));
    EXPECT_TRUE(result.contains(QLatin1String("Out of memory"))) << result.left(200).toStdString();
    const int lines = run(QStringLiteral("Result := f.FindComponent('Text2').Lines.Count")).toInt();
    EXPECT_GE(lines, 4000);
    EXPECT_LE(lines, 4096);
}

// The grids a script makes count toward the form's cells from the start,
// however they get their size: sized before they are placed, inside a
// panel placed afterwards, or never placed. A grid freed leaves its cells
// to the others.
TEST_F(BigGridForms, EveryGridOfTheFormCountsWhereverItLies)
{
    const char* const over = "RowCount 2000 with 2000 columns and the form's other grids' ";
    const struct {
        const char* statements;
        const char* error;
    } cases[] = {
        {"a := TStringGrid.Create(f); a.ColCount := 2000; a.RowCount := 2000; a.Parent := f", over},
        {"c := TPanel.Create(f); for a := 1 to 3 do begin b := TStringGrid.Create(f); b.Parent := c; "
         "b.ColCount := 2000; b.RowCount := 2000; end; c.Parent := f",
         over},
        {"for a := 1 to 40 do begin b := TStringGrid.Create(f); b.ColCount := 2000; b.RowCount := 2000; end", over},
        {"a := TStringGrid.Create(f); a.ColCount := 1000; a.RowCount := 3000; c := TPanel.Create(f); a.Parent := c", ""},
        {"a := TStringGrid.Create(f); a.ColCount := 1000; a.RowCount := 1000", "RowCount 1000 with 1000 columns"},
        // A grid freed (the one of 3,000,000 cells) leaves its cells.
        {"a := f.Components[f.ComponentCount - 3]; a.Free; a := f.Components[f.ComponentCount - 1]; "
         "a.RowCount := 1000",
         ""},
    };
    auto formCells = [this] {
        qint64 cells = 0;
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<TScriptControl*>(form->Components(i)))
                if (auto* grid = qobject_cast<QTableWidget*>(c->Control()))
                    cells += qint64(grid->rowCount()) * grid->columnCount();
        return cells;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        const QString result = run(QString::fromLatin1(c.statements));
        if (*c.error) {
            EXPECT_TRUE(result.contains(QLatin1String(c.error))) << result.toStdString();
            EXPECT_TRUE(result.contains(QLatin1String("is more than 4000000 cells"))) << result.toStdString();
        } else {
            EXPECT_EQ(result, QString());
        }
        EXPECT_LE(formCells(), 4'000'000);
    }
    EXPECT_GE(formCells(), 1'000'000);
}

// A form holds a bounded number of item views, whether its file or its
// script makes them; one freed makes room for another.
TEST_F(BigGridForms, ItemViewsAreBoundedWhoeverMakesThem)
{
    const QString bound = QStringLiteral("A form holds no more than 100 item views");
    auto lists = [](int count) {
        QString text = QStringLiteral("object F: TF\n");
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("  object L%1: TListBox\n  end\n").arg(i);
        return text + QStringLiteral("end\n");
    };
    {
        TScriptForm full;
        EXPECT_EQ(errorOf([&] { full.LoadFormResource(lists(100), true); }), QString());
        TScriptForm over;
        EXPECT_TRUE(errorOf([&] { over.LoadFormResource(lists(101), true); }).startsWith(bound));
    }
    // The form has one grid; the script makes the rest, and then one more
    // of each kind, which is refused until one is freed.
    EXPECT_EQ(run(QStringLiteral("for a := 1 to 99 do c := TListBox.Create(f)")), QString());
    const char* const kinds[] = {"TListBox", "TStringGrid", "TListView", "TTreeView", "TMemo",
                                 "TRichEdit", "TComboBox", "TCheckListBox", "TMonthCalendar"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const QString result = run(QStringLiteral("c := %1.Create(f)").arg(QLatin1String(kind)));
        EXPECT_TRUE(result.contains(bound)) << result.toStdString();
        EXPECT_EQ(run(QStringLiteral("f.Components[f.ComponentCount - 1].Free; c := %1.Create(f); c.Free; "
                                     "c := TListBox.Create(f)")
                          .arg(QLatin1String(kind))),
                  QString());
    }
}

// A page control holds a bounded number of tab sheets, as other tabs are
// bounded, whether its file or its script places them; a sheet refused
// stays where it was, and a sheet already on the control may be placed
// there again.
TEST_F(BigGridForms, PageControlsHoldABoundedNumberOfSheets)
{
    const QString bound = QStringLiteral("A page control holds no more than 1000 tab sheets");
    auto pages = [](int count) {
        QString text = QStringLiteral("object F: TF\n  object P: TPageControl\n");
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("    object S%1: TTabSheet\n    end\n").arg(i);
        return text + QStringLiteral("  end\nend\n");
    };
    {
        TScriptForm full;
        EXPECT_EQ(errorOf([&] { full.LoadFormResource(pages(1000), true); }), QString());
        TScriptForm over;
        const QString error = errorOf([&] { over.LoadFormResource(pages(1001), true); });
        EXPECT_TRUE(error.contains(bound)) << error.toStdString();
    }
    // a and b: the page controls the script makes (after the form's grid);
    // b is filled.
    const QString controls = QStringLiteral("a := f.Components[1]; b := f.Components[2]; ");
    EXPECT_EQ(run(QStringLiteral("a := TPageControl.Create(f); a.Parent := f; b := TPageControl.Create(f); b.Parent := f; "
                                 "while b.PageCount < 1000 do begin c := TTabSheet.Create(f); c.PageControl := b end; "
                                 "c.PageControl := b")),
              QString());
    const QString result = run(controls + QStringLiteral("c := TTabSheet.Create(f); c.PageControl := a; c.PageControl := b"));
    EXPECT_TRUE(result.contains(bound)) << result.toStdString();
    for (const auto& [what, value] : {std::pair{"b.PageCount", "1000"}, std::pair{"a.PageCount", "1"},
                                      std::pair{"f.Components[f.ComponentCount - 1].PageIndex", "0"},
                                      std::pair{"b.Pages[999].PageIndex", "999"}})
        EXPECT_EQ(run(controls + QStringLiteral("Result := ") + QLatin1String(what)), QLatin1String(value)) << what;
}

// A script cannot give a form more components than a form file can.
TEST_F(BigGridForms, ScriptsMakeNoMoreComponentsThanAFormFileHolds)
{
    const QString result = run(QStringLiteral("for a := 1 to 10000 do c := TLabel.Create(f)"));
    EXPECT_TRUE(result.contains(QLatin1String("Cannot create a TLabel: a form holds no more than 9999 components")))
        << result.toStdString();
    EXPECT_EQ(form->ComponentCount(), 9999);
}

namespace {

// The largest counts a form file or a script may give, whole: each of
// these once cost time by the square (or cube) of the count.
QString largeForm()
{
    QString panels;
    for (int i = 0; i < 1000; ++i)
        panels += QStringLiteral("      item\n        Text = 'P%1'\n        Width = 40\n      end").arg(i);
    return QStringLiteral("object LargeForm: TLargeForm\n  Width = 700\n  Height = 500\n"
                          "  object G: TStringGrid\n    Width = 300\n    Height = 200\n    ColCount = 4\n"
                          "    RowCount = 5000\n    FixedRows = 4999\n    DefaultRowHeight = 30\n  end\n"
                          "  object H: TStringGrid\n    Left = 300\n    Width = 300\n    Height = 200\n"
                          "    ColCount = 2\n    RowCount = 2\n  end\n"
                          "  object L: TListBox\n    Top = 210\n    Width = 200\n    Height = 200\n  end\n"
                          "  object S: TStatusBar\n    Panels = <\n%1>\n  end\nend\n")
        .arg(panels);
}

struct LargeForms : ScriptedForm {
    void SetUp() override
    {
        open("TLargeForm", largeForm().toUtf8().constData(), "{$FORM TLargeForm, form.sfm}\nbegin\nend\n");
    }
    // Row r of the grid starts at y, and in the views that show it beside
    // the cells (as high as the cells': the fixed columns').
    void expectRowAt(QTableWidget* grid, int r, int y)
    {
        EXPECT_EQ(grid->verticalHeader()->sectionPosition(r), y);
        int views = 0;
        for (QTableView* view : grid->findChildren<QTableView*>())
            if (view->isVisible() && view->height() == grid->viewport()->height()) {
                ++views;
                EXPECT_EQ(view->verticalHeader()->sectionPosition(r), y);
            }
        EXPECT_GE(views, 1);
    }
};

} // namespace

// All rows but one fixed, then a default height, from the file and from a
// script; the rows of a grid given 40 columns keep their heights and cells.
TEST_F(LargeForms, GridsOfManyFixedRowsOrManyRowsKeepTheirRows)
{
    auto* g = child<QTableWidget>("G");
    ASSERT_NE(g, nullptr);
    expectRowAt(g, 4998, 4998 * 30);
    EXPECT_EQ(run(QStringLiteral("f.G.FixedRows := 1; f.G.DefaultRowHeight := 20; f.G.FixedRows := 4999; "
                                 "f.G.DefaultRowHeight := 25; Result := f.G.RowHeights[4998]")),
              QStringLiteral("25"));
    expectRowAt(g, 4998, 4998 * 25);

    auto* h = child<QTableWidget>("H");
    EXPECT_EQ(run(QStringLiteral("f.H.RowCount := 99000; f.H.Cells[0, 98999] := 'last'; f.H.RowHeights[5] := 40; "
                                 "f.H.ColCount := 40; Result := f.H.Cells[0, 98999]")),
              QStringLiteral("last"));
    EXPECT_EQ(run(QStringLiteral("Result := f.H.RowHeights[5]")), QStringLiteral("40"));
    EXPECT_EQ(h->columnCount(), 40);
    expectRowAt(h, 98999, 98999 * h->verticalHeader()->defaultSectionSize() + 40 - h->verticalHeader()->defaultSectionSize());
}

// A shown list box takes the 50,000 items a form may hold, one by one and
// as one text.
TEST_F(LargeForms, AShownListTakesFiftyThousandItems)
{
    auto* list = child<QListWidget>("L");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(run(QStringLiteral("for a := 0 to 49999 do f.L.Items.Add(a); Result := f.L.Items.Count")),
              QStringLiteral("50000"));
    EXPECT_EQ(run(QStringLiteral("f.L.Items.Text := f.L.Items.Text + 'more'; Result := f.L.Items[49999]")),
              QStringLiteral("49999"));
    ASSERT_EQ(list->count(), 50001);
    EXPECT_EQ(list->item(50000)->text(), QStringLiteral("more"));
}

// A thousand panels of their own widths, side by side.
TEST_F(LargeForms, AThousandStatusPanelsAreLaidOutInTurn)
{
    QList<QLabel*> panels;
    for (QLabel* label : child<QStatusBar>("S")->findChildren<QLabel*>())
        if (label->property("vornPanelIndex").isValid())
            panels.append(label);
    ASSERT_EQ(panels.size(), 1000);
    std::sort(panels.begin(), panels.end(),
              [](QLabel* a, QLabel* b) { return a->property("vornPanelIndex").toInt() < b->property("vornPanelIndex").toInt(); });
    EXPECT_EQ(panels[998]->text(), QStringLiteral("P998"));
    EXPECT_EQ(panels[998]->width(), 40);
    EXPECT_GE(panels[0]->height(), panels[0]->sizeHint().height());
    EXPECT_EQ(panels[998]->x() - panels[0]->x(), 998 * 42);
    EXPECT_EQ(run(QStringLiteral("Result := f.S.Panels[998].Width")), QStringLiteral("40"));
}
