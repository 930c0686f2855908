// The processor time of script forms at two sizes, the second twice the
// first: a form description loaded, shown and painted, or a script run on
// a shown form. A ratio near 2 is linear growth.
//   form_scale_bench [DIVISOR [WORD [SIZE]]]
// DIVISOR (default 1) divides every size, for builds where the full sizes
// take too long; WORD runs only the shapes whose name holds it ("kind:"
// runs every class the loader reads, many of it in one form, which no
// other word does). SIZE runs each shape once at that size alone (for a
// profiler or an instruction count). A size whose first run takes more than a minute is not
// run at its double. The two sizes run in turn, up to five times each.
// Each line: the shape, the two sizes with their times,
// the ratio, the peak resident memory so far, and the outcome of the
// larger size (a form refused shows its error).
#include "form_show.h"
#include "process_memory.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/forms/script_form.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "libraries/default_libraries.h"
#include "platform/rtl/exceptions.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QKeySequenceEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString formText(const QString& body)
{
    return QStringLiteral("object BenchForm: TBenchForm\n  Width = 640\n  Height = 480\n%1end\n").arg(body);
}

QString grid(const QString& name, const QString& properties)
{
    return QStringLiteral("  object %1: TStringGrid\n    Left = 0\n    Top = 0\n    Width = 600\n    Height = 400\n%2  end\n")
        .arg(name, properties);
}

// count grids of size by size: G0, G1 ...
QString grids(int count, int size)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += grid(QStringLiteral("G%1").arg(i), QStringLiteral("    ColCount = %1\n    RowCount = %1\n").arg(size));
    return text;
}

// count controls of a class, one over another: C0, C1 ...
QString controls(int count, const char* className)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("  object C%1: %2\n    Width = 200\n    Height = 100\n  end\n").arg(i).arg(QLatin1String(className));
    return text;
}

// count controls, one in 100 of the first class (an item view), the others
// of the second.
QString mixed(int count, const char* viewClass, const char* otherClass)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("  object C%1: %2\n  end\n").arg(i).arg(QLatin1String(i % 100 == 0 ? viewClass : otherClass));
    return text;
}

// count components of a class, in one form: the classes that live only
// inside another (sheets, menu items, actions, tool buttons) in such a
// holder; an item view (a form holds 100 at most) one in 100 among panels.
QString ofClass(int count, const char* className)
{
    const QLatin1String name(className);
    const QString holder = name == u"TTabSheet"                               ? QStringLiteral("TPageControl")
                           : name == u"TMenuItem"                             ? QStringLiteral("TMainMenu")
                           : name == u"TToolButton"                           ? QStringLiteral("TToolBar")
                           : name == u"TAction" || (name.startsWith(u"TEdit") && name != u"TEdit")
                                   || name.startsWith(u"TFile") || name.startsWith(u"TSearch")
                                   || name.startsWith(u"TListControl") || (name.startsWith(u"TRichEdit") && name != u"TRichEdit")
                                   || name == u"TWindowClose" || name == u"TPrintDlg" || name == u"TColorSelect"
                                   || name == u"TOpenPicture" || name == u"TSavePicture" || name == u"TFontEdit"
                                   || name == u"TBrowseURL"
                               ? QStringLiteral("TActionList")
                               : QString();
    static const char* const itemViews[] = {"TStringGrid", "TDrawGrid", "TListView", "TTreeView", "TListBox",
                                            "TCheckListBox", "TMemo", "TRichEdit", "TComboBox", "TMonthCalendar"};
    const bool itemView = std::any_of(std::begin(itemViews), std::end(itemViews),
                                      [&](const char* view) { return name == QLatin1String(view); });
    // A page control holds at most 1,000 sheets: the sheets go on as many
    // as they need. (The holders are of the count.)
    const int perHolder = name == u"TTabSheet" ? 999 : count;
    QString text, group;
    int holders = 0, held = 0;
    for (int i = 0; i < count; ++i) {
        if (!holder.isEmpty() && (i == 0 || held == perHolder)) {
            if (held > 0)
                text += QStringLiteral("  object H%1: %2\n%3  end\n").arg(holders++).arg(holder, group);
            group.clear();
            held = 0;
            continue;   // this one is the holder
        }
        ++held;
        group += QStringLiteral("  object C%1: %2\n  end\n")
                     .arg(i)
                     .arg(itemView && i % 100 != 0 ? QStringLiteral("TPanel") : QString(name));
    }
    if (holder.isEmpty())
        return group;
    if (held > 0)
        text += QStringLiteral("  object H%1: %2\n%3  end\n").arg(holders).arg(holder, group);
    return text;
}

// Lines "Item 1" to "Item n", each ending with CR LF.
QString numbered(const char* text, int n)
{
    QString lines;
    for (int i = 1; i <= n; ++i)
        lines += QStringLiteral("%1 %2\r\n").arg(QLatin1String(text)).arg(i);
    return lines;
}

// Twenty controls of ten classes.
QString twentyControls()
{
    static const char* const classes[] = {"TButton", "TLabel", "TEdit", "TCheckBox", "TPanel",
                                          "TComboBox", "TListBox", "TMemo", "TRadioButton", "TGroupBox"};
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("  object C%1: %2\n    Left = %3\n    Top = %3\n  end\n")
                    .arg(i)
                    .arg(QLatin1String(classes[i % 10]))
                    .arg(i * 10);
    return text;
}

// Twenty controls among which the item views that cost a form most: a
// grid, a list view, a tree view, a check list box and a page control of
// two sheets (the sheets among the twenty). The other shape: a rich edit,
// a draw grid, a status bar, a track bar and a page control of three
// sheets, with 26 controls.
const char* const kViewsTwenty[] = {"TStringGrid", "TListView", "TTreeView", "TCheckListBox", "TPageControl",
                                    "TButton", "TLabel", "TEdit", "TCheckBox", "TPanel",
                                    "TComboBox", "TListBox", "TMemo", "TRadioButton", "TGroupBox",
                                    "TButton", "TLabel", "TEdit"};
const char* const kOtherTwentySix[] = {"TRichEdit", "TDrawGrid", "TStatusBar", "TTrackBar", "TPageControl",
                                       "TButton", "TLabel", "TEdit", "TCheckBox", "TPanel",
                                       "TComboBox", "TListBox", "TMemo", "TRadioButton", "TGroupBox",
                                       "TButton", "TLabel", "TEdit", "TListView", "TTreeView",
                                       "TCheckBox", "TPanel", "TSpinEdit"};

// Twenty plain controls: edits, labels and buttons in turn.
const char* const kPlainTwenty[] = {"TEdit", "TLabel", "TButton", "TEdit", "TLabel", "TButton", "TEdit",
                                    "TLabel", "TButton", "TEdit", "TLabel", "TButton", "TEdit", "TLabel",
                                    "TButton", "TEdit", "TLabel", "TButton", "TEdit", "TLabel"};
// Fifty: both sets above (two sheets on each page control) and five more.
const char* const kFifty[] = {"TStringGrid", "TListView", "TTreeView", "TCheckListBox", "TPageControl",
                              "TButton", "TLabel", "TEdit", "TCheckBox", "TPanel",
                              "TComboBox", "TListBox", "TMemo", "TRadioButton", "TGroupBox",
                              "TButton", "TLabel", "TEdit",
                              "TRichEdit", "TDrawGrid", "TStatusBar", "TTrackBar", "TPageControl",
                              "TButton", "TLabel", "TEdit", "TCheckBox", "TPanel",
                              "TComboBox", "TListBox", "TMemo", "TRadioButton", "TGroupBox",
                              "TButton", "TLabel", "TEdit", "TListView", "TTreeView",
                              "TCheckBox", "TPanel", "TSpinEdit",
                              "TButton", "TLabel", "TEdit", "TCheckBox", "TPanel"};

struct ControlSet {
    const char* const* classes;
    int count;
    int sheets;   // on the page control
};

const ControlSet kViewsSet{kViewsTwenty, int(std::size(kViewsTwenty)), 2};
const ControlSet kOtherSet{kOtherTwentySix, int(std::size(kOtherTwentySix)), 3};
const ControlSet kPlainSet{kPlainTwenty, int(std::size(kPlainTwenty)), 0};
const ControlSet kFiftySet{kFifty, int(std::size(kFifty)), 2};
// Thirty plain controls of other kinds than the twenty above, in turn.
const char* const kOtherPlain[] = {"TCheckBox", "TRadioButton", "TPanel", "TStaticText", "TBitBtn", "TSpeedButton",
                                   "TMaskEdit", "TProgressBar", "TScrollBar", "TBevel", "TGroupBox", "TCheckBox",
                                   "TRadioButton", "TPanel", "TStaticText", "TBitBtn", "TSpeedButton", "TMaskEdit",
                                   "TProgressBar", "TScrollBar", "TBevel", "TGroupBox", "TCheckBox", "TRadioButton",
                                   "TPanel", "TStaticText", "TBitBtn", "TSpeedButton", "TMaskEdit", "TLabel"};
const ControlSet kOtherPlainSet{kOtherPlain, int(std::size(kOtherPlain)), 0};

// The kinds of control a form of one kind alone is measured for ("per
// kind"): every kind the plain Qt floor below can make.
const char* const kEachKind[] = {"TButton", "TLabel", "TEdit", "TCheckBox", "TPanel", "TComboBox", "TListBox",
                                 "TMemo", "TRadioButton", "TGroupBox", "TStringGrid", "TDrawGrid", "TListView",
                                 "TTreeView", "TCheckListBox", "TPageControl", "TRichEdit", "TStatusBar",
                                 "TTrackBar", "TSpinEdit", "TBitBtn", "TSpeedButton", "TStaticText", "TMaskEdit",
                                 "TLabeledEdit", "TScrollBar", "TProgressBar", "TBevel", "TRadioGroup", "TScrollBox",
                                 "TShape", "TPaintBox", "TImage", "TUpDown", "THotKey", "TDateTimePicker",
                                 "TTabControl", "TMonthCalendar", "TToolBar", "TSplitter"};

QString controlSet(const ControlSet& set)
{
    QString text;
    for (int i = 0; i < set.count; ++i) {
        const QLatin1String cls(set.classes[i]);
        QString inside;
        if (cls == u"TPageControl")
            for (int s = 0; s < set.sheets; ++s)
                inside += QStringLiteral("    object S%1_%2: TTabSheet\n      Caption = 'Sheet'\n    end\n").arg(i).arg(s);
        text += QStringLiteral("  object C%1: %2\n    Left = %3\n    Top = %3\n    Width = 120\n    Height = 60\n%4  end\n")
                    .arg(i)
                    .arg(cls)
                    .arg(i * 10)
                    .arg(inside);
    }
    return text;
}

// The same controls made by plain Qt code: the widget classes the forms
// make for them, with the same sizes, in a hidden window, polished as a
// form file's form is once read.
QWidget* bareQtWindow(const ControlSet& set)
{
    auto* window = new QWidget;
    window->resize(640, 480);
    for (int i = 0; i < set.count; ++i) {
        const QLatin1String cls(set.classes[i]);
        QWidget* w = nullptr;
        if (cls == u"TStringGrid" || cls == u"TDrawGrid") {
            auto* grid = new QTableWidget(5, 5, window);
            grid->horizontalHeader()->hide();
            grid->verticalHeader()->hide();
            w = grid;
        } else if (cls == u"TListView" || cls == u"TTreeView") {
            auto* view = new QTreeWidget(window);
            view->setHeaderHidden(true);
            w = view;
        } else if (cls == u"TCheckListBox" || cls == u"TListBox") {
            w = new QListWidget(window);
        } else if (cls == u"TPageControl") {
            auto* tabs = new QTabWidget(window);
            for (int s = 0; s < set.sheets; ++s)
                tabs->addTab(new QWidget, QStringLiteral("Sheet"));
            w = tabs;
        } else if (cls == u"TButton" || cls == u"TBitBtn") {
            w = new QPushButton(window);
        } else if (cls == u"TSpeedButton") {
            auto* button = new QToolButton(window);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            w = button;
        } else if (cls == u"TLabel" || cls == u"TStaticText" || cls == u"TImage") {
            w = new QLabel(window);
        } else if (cls == u"TPanel") {
            auto* panel = new QLabel(window);
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            w = panel;
        } else if (cls == u"TEdit" || cls == u"TMaskEdit") {
            w = new QLineEdit(window);
        } else if (cls == u"TLabeledEdit") {
            w = new QLineEdit(window);
            (new QLabel(window))->setBuddy(w);
        } else if (cls == u"TCheckBox") {
            w = new QCheckBox(window);
        } else if (cls == u"TComboBox") {
            auto* combo = new QComboBox(window);
            combo->setEditable(true);
            w = combo;
        } else if (cls == u"TMemo") {
            w = new QPlainTextEdit(window);
        } else if (cls == u"TRichEdit") {
            w = new QTextEdit(window);
        } else if (cls == u"TRadioButton") {
            w = new QRadioButton(window);
        } else if (cls == u"TGroupBox") {
            w = new QGroupBox(window);
        } else if (cls == u"TStatusBar") {
            w = new QStatusBar(window);
        } else if (cls == u"TTrackBar") {
            w = new QSlider(Qt::Horizontal, window);
        } else if (cls == u"TSpinEdit") {
            w = new QSpinBox(window);
        } else if (cls == u"TScrollBar") {
            auto* bar = new QScrollBar(Qt::Horizontal, window);
            bar->setFocusPolicy(Qt::StrongFocus);
            w = bar;
        } else if (cls == u"TProgressBar") {
            auto* bar = new QProgressBar(window);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            w = bar;
        } else if (cls == u"TBevel") {
            auto* bevel = new QFrame(window);
            bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
            w = bevel;
        } else if (cls == u"TRadioGroup") {
            auto* box = new QGroupBox(window);
            (new QButtonGroup(box))->setExclusive(true);
            new QGridLayout(box);
            w = box;
        } else if (cls == u"TScrollBox") {
            auto* area = new QScrollArea(window);
            area->setWidget(new QWidget);
            w = area;
        } else if (cls == u"TShape" || cls == u"TPaintBox") {
            w = new QWidget(window);
        } else if (cls == u"TUpDown") {
            w = new QWidget(window);
            for (int b = 0; b < 2; ++b) {
                auto* button = new QToolButton(w);
                button->setAutoRepeat(true);
                button->setFocusPolicy(Qt::NoFocus);
                QObject::connect(button, &QToolButton::clicked, w, [] {});
            }
        } else if (cls == u"THotKey") {
            w = new QKeySequenceEdit(window);
        } else if (cls == u"TDateTimePicker") {
            auto* edit = new QDateTimeEdit(QDateTime::currentDateTime(), window);
            edit->setCalendarPopup(true);
            w = edit;
        } else if (cls == u"TTabControl") {
            auto* frame = new QFrame(window);
            frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
            auto* bar = new QTabBar(frame);
            bar->setDrawBase(false);
            bar->setExpanding(false);
            w = frame;
        } else if (cls == u"TMonthCalendar") {
            auto* calendar = new QCalendarWidget(window);
            calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            w = calendar;
        } else if (cls == u"TToolBar") {
            auto* bar = new QToolBar(window);
            bar->setMovable(false);
            bar->setFloatable(false);
            w = bar;
        } else if (cls == u"TSplitter") {
            w = new QFrame(window);
            w->setCursor(Qt::SplitHCursor);
        }
        w->setGeometry(i * 10, i * 10, 120, 60);
    }
    window->ensurePolished();
    return window;
}

// The heap in use, in bytes (what malloc has handed out and not had back).
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Marks the part of a run a profiler counts: under callgrind
// --collect-atstart=no --toggle-collect='*measuredPart*' the instructions
// of these parts alone.
__attribute__((noipa)) void measuredPart(const std::function<void()>& part) { part(); }
// The same for the script runs of the per-form rows that free each form
// they make ('*measuredFreedPart*'): measuredPart counts those that keep
// them.
__attribute__((noipa)) void measuredFreedPart(const std::function<void()>& part) { part(); }
// The same for the widgets plain Qt code makes (the floor the forms are
// measured against): --toggle-collect='*measuredFloor*' for the windows
// made and kept, '*measuredFreedFloor*' for those made and deleted.
__attribute__((noipa)) void measuredFloor(const std::function<void()>& part) { part(); }
__attribute__((noipa)) void measuredFreedFloor(const std::function<void()>& part) { part(); }

// A form script's form, created and shown by a script; the statements run
// with f the form, their time measured alone.
struct ScriptRun {
    QString description;
    QString statements;
    QString text;   // the script's variable Text
    QString unit = QString();   // declarations of the form's unit (handlers), if any
};

QString runOnShownForm(const ScriptRun& run, double& seconds, double* heapGrowth = nullptr,
                       void (*measured)(const std::function<void()>&) = measuredPart)
{
    QTemporaryDir dir;
    TatScripter scripter;
    scripter.SetLoadFormEvents(true);
    QFile file(dir.filePath(QStringLiteral("bench.sfm")));
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the form file");
    file.write(run.description.toUtf8());
    file.close();
    scripter.LibOptions().SetSearchPath({dir.path()});
    scripter.LibOptions().SetFormFileExt(QStringLiteral(".sfm"));
    TatScript* unit = scripter.Scripts()->Add();
    unit->SetUnitName(QStringLiteral("BenchUnit"));
    unit->SetSourceCode(StringsFromText(QStringLiteral("{$FORM TBenchForm, bench.sfm}\n%1\nbegin\nend\n").arg(run.unit)));
    std::unique_ptr<TObject> form;
    QString outcome = QStringLiteral("done");
    try {
        scripter.SetSourceCode(StringsFromText(QStringLiteral(
            "uses BenchUnit;\nvar f;\nbegin\n  f := TBenchForm.Create(nil);\n  f.Show;\n  Result := f;\nend\n")));
        form.reset(VariantToObject(scripter.Execute()));
        QApplication::processEvents();
        scripter.SetSourceCode(StringsFromText(
            QStringLiteral("var f, i, s;\nbegin\n  f := Form;\n%1\nend\n").arg(run.statements)));
        scripter.AddObject(QStringLiteral("Form"), form.get());
        QString text = run.text;
        scripter.AddVariable(QStringLiteral("Text"), text);
        scripter.Compile();
        const double heap = heapBytes();
        const double start = cpuSeconds();
        measured([&] {
            scripter.Execute();
            QApplication::processEvents();
            // What a rich edit lays out later, a part at a time while the
            // event loop turns, is part of the work (how much of it a single
            // turn meets depends on the clock).
            if (auto* shown = dynamic_cast<TScriptForm*>(form.get()))
                for (QTextEdit* edit : shown->Window()->findChildren<QTextEdit*>())
                    edit->document()->size();
        });
        seconds = cpuSeconds() - start;
        if (heapGrowth)
            *heapGrowth = heapBytes() - heap;
    } catch (const Exception& e) {
        outcome = QStringLiteral("error: ") + e.message().section(u'\n', 0, 1).simplified();
    }
    return outcome;
}

// The two sizes run in turn, up to five times each while a run takes
// under a second, three while under five seconds, once beyond: the least
// processor time of each, and the outcome of the larger's last run. On a
// busy machine the runs of one size vary by half, only ever upwards (a
// run shares the caches and memory bus with the others); interleaved, both
// sizes meet the same load, and the least of more runs is nearer the time
// of a quiet machine.
QString timedPair(const std::function<QString(double&)>& small, const std::function<QString(double&)>& large,
                  double& first, double& second)
{
    small(first);
    QString outcome = QStringLiteral("(not run: the first size took over a minute)");
    if (first > 60)
        return outcome;
    outcome = large(second);
    for (int i = 1; i < (second < 1 ? 5 : 3) && first < 5 && second < 5; ++i) {
        double a = 0, b = 0;
        small(a);
        outcome = large(b);
        first = std::min(first, a);
        second = std::min(second, b);
    }
    return outcome;
}

// A handler of a control's change that counts its calls, bound to control
// c of the form before the statements run: a change then reports itself
// as it comes, not once when the event loop turns.
ScriptRun changeCounted(const char* controlClass, const QString& statements, const QString& text)
{
    return ScriptRun{formText(QStringLiteral("  object C: %1\n    Width = 300\n    Height = 300\n  end\n")
                                  .arg(QLatin1String(controlClass))),
                     QStringLiteral("  f.C.OnChange := 'Changed';\n") + statements, text,
                     QStringLiteral("var Calls;\nprocedure Changed(Sender);\nbegin\n  Calls := Calls + 1;\nend;\n")};
}

// A handler of a control's change that writes the control's Tag, bound
// to control c of the form before the statements run.
ScriptRun taggingChange(const char* controlClass, const QString& statements, const QString& text)
{
    return ScriptRun{formText(QStringLiteral("  object C: %1\n    Width = 300\n    Height = 300\n  end\n")
                                  .arg(QLatin1String(controlClass))),
                     QStringLiteral("  f.C.OnChange := 'Changed';\n") + statements, text,
                     QStringLiteral("procedure Changed(Sender);\nbegin\n  Sender.Tag := Sender.Tag + 1;\nend;\n")};
}

struct Shape {
    const char* name;
    int size;   // the first size; the second is twice it
    // Runs the shape at a size: its outcome, and the processor time.
    std::function<QString(int n, double& seconds)> run;
};

Shape described(const char* name, int size, std::function<QString(int n)> text)
{
    return {name, size, [text](int n, double& seconds) {
                const QString description = formText(text(n));
                const double start = cpuSeconds();
                const QString outcome = bench::loadAndShowForm(description);
                seconds = cpuSeconds() - start;
                return outcome;
            }};
}

Shape scripted(const char* name, int size, std::function<ScriptRun(int n)> make)
{
    return {name, size, [make](int n, double& seconds) { return runOnShownForm(make(n), seconds); }};
}

// The resident memory (MB, in place of seconds) that a form unit whose
// description gives a grid of n cells adds at its peak as it compiles: the
// hidden definition form of its form class is made, no form of it is.
Shape declared(const char* name, int size)
{
    return {name, size, [](int n, double& megabytes) {
                QTemporaryDir dir;
                TatScripter scripter;
                scripter.SetLoadFormEvents(true);
                QFile file(dir.filePath(QStringLiteral("bench.sfm")));
                if (!file.open(QIODevice::WriteOnly))
                    return QStringLiteral("cannot write the form file");
                file.write(formText(grid(QStringLiteral("G"), QStringLiteral("    ColCount = 100\n    RowCount = %1\n")
                                                                   .arg(std::max(n / 100, 1))))
                               .toUtf8());
                file.close();
                scripter.LibOptions().SetSearchPath({dir.path()});
                scripter.LibOptions().SetFormFileExt(QStringLiteral(".sfm"));
                TatScript* unit = scripter.Scripts()->Add();
                unit->SetUnitName(QStringLiteral("BenchUnit"));
                unit->SetSourceCode(StringsFromText(QStringLiteral("{$FORM TBenchForm, bench.sfm}\nbegin\nend\n")));
                malloc_trim(0);
                bench::resetPeak();
                const double before = bench::statusMb("VmHWM");
                try {
                    unit->Compile();
                } catch (const Exception& e) {
                    return QStringLiteral("error: ") + e.message().section(u'\n', 0, 0);
                }
                megabytes = bench::statusMb("VmHWM") - before;
                return QStringLiteral("done");
            }};
}

// Forms of a set of controls made hidden (owned by the shown form) and made
// and freed one at a time by a script, and the same widgets made by plain
// Qt code in turn with them: per form the heap it holds (KB), the
// processor time (ms) of each, and the ratios. The least time of the runs.
struct PerForm {
    double scriptKb = 0, bareKb = 0, scriptMs = 1e9, bareMs = 1e9, scriptFreedMs = 1e9, bareFreedMs = 1e9;
    QString outcome;
};

PerForm perForm(const ControlSet& set, int n, int runs)
{
    PerForm r;
    const QString description = formText(controlSet(set));
    for (int run = 0; run < runs; ++run) {
        double seconds = 0, heap = 0;
        r.outcome = runOnShownForm(ScriptRun{description, QStringLiteral("  for i := 1 to %1 do\n    TBenchForm.Create(f);").arg(n),
                                             QString()},
                                   seconds, &heap);
        r.scriptMs = std::min(r.scriptMs, seconds * 1000 / n);
        r.scriptKb = heap / 1024 / n;
        runOnShownForm(ScriptRun{description,
                                 QStringLiteral("  for i := 1 to %1 do begin\n    s := TBenchForm.Create(nil);\n    s.Free;\n  end;").arg(n),
                                 QString()},
                       seconds, nullptr, measuredFreedPart);
        r.scriptFreedMs = std::min(r.scriptFreedMs, seconds * 1000 / n);

        std::vector<QWidget*> windows;
        const double heapBefore = heapBytes();
        double start = cpuSeconds();
        measuredFloor([&] {
            for (int i = 0; i < n; ++i)
                windows.push_back(bareQtWindow(set));
            QApplication::processEvents();
        });
        r.bareMs = std::min(r.bareMs, (cpuSeconds() - start) * 1000 / n);
        r.bareKb = (heapBytes() - heapBefore) / 1024 / n;
        for (QWidget* w : windows)
            delete w;
        QApplication::processEvents();
        start = cpuSeconds();
        measuredFreedFloor([&] {
            for (int i = 0; i < n; ++i)
                delete bareQtWindow(set);
            QApplication::processEvents();
        });
        r.bareFreedMs = std::min(r.bareFreedMs, (cpuSeconds() - start) * 1000 / n);
    }
    return r;
}

void printPerForm(const char* name, const ControlSet& set, int n, int runs)
{
    const PerForm r = perForm(set, n, runs);
    std::printf("%-44s %6d %9.1f %9.1f %6.2f %9.3f %9.3f %6.2f %9.3f %9.3f %6.2f  %s\n", name, n, r.scriptKb, r.bareKb,
                r.scriptKb / r.bareKb, r.scriptMs, r.bareMs, r.scriptMs / r.bareMs, r.scriptFreedMs, r.bareFreedMs,
                r.scriptFreedMs / r.bareFreedMs, qPrintable(r.outcome));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Large blocks come from the system each time, as in a process's first
    // run: otherwise the allocator keeps blocks up to 32 MB from the run
    // before, and a size under that is measured without its memory's cost.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    QApplication app(argc, argv);
    InitScriptEngine();
    // Scripts free what they made (Free is the general library's).
    RegisterDefaultLibraries();
    const int divisor = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const char* only = argc > 2 ? argv[2] : "";
    const int once = argc > 3 ? std::atoi(argv[3]) : 0;
    // What the first form shown pays once (fonts, styles) is paid here.
    bench::loadAndShowForm(formText(QStringLiteral("  object B: TButton\n    Caption = 'B'\n  end\n")));
    const Shape shapes[] = {
        described("grid: all rows but one fixed, default height", 5000, [](int n) {
            return grid(QStringLiteral("G"), QStringLiteral("    ColCount = 4\n    RowCount = %1\n    FixedRows = %2\n"
                                                           "    DefaultRowHeight = 30\n").arg(n).arg(n - 1));
        }),
        described("grid: all columns but one fixed, default width", 5000, [](int n) {
            return grid(QStringLiteral("G"), QStringLiteral("    RowCount = 4\n    ColCount = %1\n    FixedCols = %2\n"
                                                           "    DefaultColWidth = 30\n").arg(n).arg(n - 1));
        }),
        scripted("grid: rows fixed by a script, then their height", 3000, [](int n) {
            return ScriptRun{formText(grid(QStringLiteral("G"), QStringLiteral("    ColCount = 4\n    RowCount = %1\n").arg(n))),
                             QStringLiteral("  f.G.FixedRows := %1;\n  f.G.DefaultRowHeight := 30;").arg(n - 1), QString()};
        }),
        described("grid: rows, then 40 columns", 50000, [](int n) {
            return grid(QStringLiteral("G"), QStringLiteral("    RowCount = %1\n    ColCount = 40\n").arg(n));
        }),
        // The same grid in the order a designer writes it: what the cells
        // cost by themselves.
        described("grid: 40 columns, then rows", 50000, [](int n) {
            return grid(QStringLiteral("G"), QStringLiteral("    ColCount = 40\n    RowCount = %1\n").arg(n));
        }),
        // Many grids in one form: up to the cells a form may hold, many
        // small ones, and more than a form may hold (refused at the second).
        described("grids of 200 by 200 in one form", 50, [](int n) { return grids(n, 200); }),
        described("grids of 10 by 10 in one form", 50, [](int n) { return grids(n, 10); }),
        described("grids of 220 by 220 in one form", 40, [](int n) { return grids(n, 220); }),
        // Other item views, and memos, many in one form (up to the 100 a
        // form may hold).
        described("list views in one form", 50, [](int n) { return controls(n, "TListView"); }),
        described("list boxes in one form", 50, [](int n) { return controls(n, "TListBox"); }),
        described("memos in one form", 50, [](int n) { return controls(n, "TMemo"); }),
        // Up to the largest forms the limits allow (9,999 controls, 100 of
        // them item views), of the classes that cost a form most.
        described("controls, 1 in 100 a grid, the rest status bars", 5000,
                  [](int n) { return mixed(n - 1, "TStringGrid", "TStatusBar"); }),
        described("controls, 1 in 100 a list box, the rest status bars and panels", 5000, [](int n) {
            QString text = mixed(n / 2, "TListBox", "TStatusBar");
            for (int i = n / 2; i < n - 1; ++i)
                text += QStringLiteral("  object C%1: TPanel\n  end\n").arg(i);
            return text;
        }),
        described("controls, 1 in 100 a calendar, the rest date pickers", 5000,
                  [](int n) { return mixed(n - 1, "TMonthCalendar", "TDateTimePicker"); }),
        described("controls, 1 in 100 a combo box, the rest page controls", 5000,
                  [](int n) { return mixed(n - 1, "TComboBox", "TPageControl"); }),
        described("grids of 2,000 by 2,000 in one form", 20, [](int n) { return grids(n, 2000); }),
        scripted("list box shown: Items.Add", 25000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object L: TListBox\n    Width = 200\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.L.Items.Add('Item');").arg(n), QString()};
        }),
        scripted("list box shown: Items.Text", 25000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object L: TListBox\n    Width = 200\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.L.Items.Text := Text;"), QStringLiteral("Item\r\n").repeated(n)};
        }),
        // Shown memos and rich edits: lines added one by one, and read one
        // by one after they were set at once.
        scripted("memo shown: Lines.Add", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.M.Lines.Add('Line of a memo');").arg(n), QString()};
        }),
        scripted("memo shown: Lines.Add, lines of 70 characters", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.M.Lines.Add(Text);").arg(n), QString(70, u'w')};
        }),
        scripted("memo shown: reading Lines[i]", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.M.Text := Text;\n  for i := 0 to %1 do\n    s := f.M.Lines[i];").arg(n - 1),
                             QStringLiteral("Line of a memo\r\n").repeated(n)};
        }),
        scripted("rich edit shown: Lines.Add", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.R.Lines.Add('Line of a rich edit');").arg(n), QString()};
        }),
        scripted("rich edit shown: Lines.Add, lines of 70 characters", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.R.Lines.Add(Text);").arg(n), QString(70, u'w')};
        }),
        scripted("rich edit shown: Lines.Add, lines of 200 characters", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.R.Lines.Add(Text);").arg(n), QString(200, u'w')};
        }),
        // Its form hidden.
        scripted("rich edit hidden: Lines.Add, lines of 70 characters", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.Hide;\n  for i := 1 to %1 do\n    f.R.Lines.Add(Text);").arg(n), QString(70, u'w')};
        }),
        scripted("rich edit shown: reading Lines[i]", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.R.Text := Text;\n  for i := 0 to %1 do\n    s := f.R.Lines[i];").arg(n - 1),
                             QStringLiteral("Line of a rich edit\r\n").repeated(n)};
        }),
        // One long line without a place to break it, given whole.
        scripted("memo shown: Text of one line without blanks", 250000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.M.Text := Text;"), QString(n, u'q')};
        }),
        scripted("rich edit shown: Text of one line without blanks", 250000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.R.Text := Text;"), QString(n, u'q')};
        }),
        // Single lines changed one after another all through the text:
        // deleted from the first, inserted before the first, set.
        scripted("memo shown: Lines.Delete(0) until empty", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.M.Text := Text;\n  while f.M.Lines.Count > 0 do\n    f.M.Lines.Delete(0);"),
                             QStringLiteral("Line of a memo\r\n").repeated(n)};
        }),
        scripted("memo shown: Lines.Insert(0, s)", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.M.Lines.Insert(0, 'Line of a memo');").arg(n),
                             QString()};
        }),
        scripted("memo shown: Lines[i] := s, every line", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.M.Text := Text;\n  for i := 0 to %1 do\n    f.M.Lines[i] := 'Another line';")
                                 .arg(n - 1),
                             QStringLiteral("Line of a memo\r\n").repeated(n)};
        }),
        scripted("memo shown: Lines[i] := s, every line of many", 16000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.M.Text := Text;\n  for i := 0 to %1 do\n    f.M.Lines[i] := 'Another line';")
                                 .arg(n - 1),
                             QStringLiteral("Line of a memo\r\n").repeated(n)};
        }),
        scripted("rich edit shown: Lines.Delete(0) until empty", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.R.Text := Text;\n  while f.R.Lines.Count > 0 do\n    f.R.Lines.Delete(0);"),
                             QStringLiteral("Line of a rich edit\r\n").repeated(n)};
        }),
        scripted("rich edit shown: Lines.Insert(0, s)", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.R.Lines.Insert(0, 'Line of a rich edit');").arg(n),
                             QString()};
        }),
        scripted("rich edit shown: Lines[i] := s, every line", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.R.Text := Text;\n  for i := 0 to %1 do\n    f.R.Lines[i] := f.R.Lines[i] + 's';")
                                 .arg(n - 1),
                             QStringLiteral("Line of a rich edit\r\n").repeated(n)};
        }),
        // The same with a handler of the change bound (it runs for each).
        scripted("memo shown, OnChange bound: Lines.Add", 10000, [](int n) {
            return changeCounted("TMemo", QStringLiteral("  for i := 1 to %1 do\n    f.C.Lines.Add('Line of a memo');").arg(n), QString());
        }),
        scripted("memo shown, OnChange bound: Lines.Delete(0) until empty", 2000, [](int n) {
            return changeCounted("TMemo", QStringLiteral("  f.C.Text := Text;\n  while f.C.Lines.Count > 0 do\n    f.C.Lines.Delete(0);"),
                                 QStringLiteral("Line of a memo\r\n").repeated(n));
        }),
        scripted("memo shown, OnChange bound: Lines.Insert(0, s)", 2000, [](int n) {
            return changeCounted("TMemo", QStringLiteral("  for i := 1 to %1 do\n    f.C.Lines.Insert(0, 'Line of a memo');").arg(n),
                                 QString());
        }),
        scripted("memo shown, OnChange bound: Lines[i] := s, every line", 2000, [](int n) {
            return changeCounted("TMemo", QStringLiteral("  f.C.Text := Text;\n  for i := 0 to %1 do\n    f.C.Lines[i] := 'Another line';").arg(n - 1),
                                 QStringLiteral("Line of a memo\r\n").repeated(n));
        }),
        scripted("rich edit shown, OnChange bound: Lines.Add", 10000, [](int n) {
            return changeCounted("TRichEdit", QStringLiteral("  for i := 1 to %1 do\n    f.C.Lines.Add('Line of a rich edit');").arg(n),
                                 QString());
        }),
        scripted("rich edit shown, OnChange bound: Lines.Delete(0) until empty", 2000, [](int n) {
            return changeCounted("TRichEdit", QStringLiteral("  f.C.Text := Text;\n  while f.C.Lines.Count > 0 do\n    f.C.Lines.Delete(0);"),
                                 QStringLiteral("Line of a rich edit\r\n").repeated(n));
        }),
        scripted("rich edit shown, OnChange bound: Lines.Insert(0, s)", 2000, [](int n) {
            return changeCounted("TRichEdit", QStringLiteral("  for i := 1 to %1 do\n    f.C.Lines.Insert(0, 'Line of a rich edit');").arg(n),
                                 QString());
        }),
        scripted("rich edit shown, OnChange bound: Lines[i] := s, every line", 2000, [](int n) {
            return changeCounted("TRichEdit", QStringLiteral("  f.C.Text := Text;\n  for i := 0 to %1 do\n    f.C.Lines[i] := f.C.Lines[i] + 's';").arg(n - 1),
                                 QStringLiteral("Line of a rich edit\r\n").repeated(n));
        }),
        // A handler that writes a property of its control (Sender.Tag).
        scripted("rich edit shown, OnChange writes Tag: Lines.Insert(0, s)", 8000, [](int n) {
            return taggingChange("TRichEdit", QStringLiteral("  for i := 1 to %1 do\n    f.C.Lines.Insert(0, 'Line of a rich edit');").arg(n),
                                 QString());
        }),
        scripted("rich edit shown, OnChange writes Tag: Lines[i] := s, every line", 8000, [](int n) {
            return taggingChange("TRichEdit", QStringLiteral("  f.C.Text := Text;\n  for i := 0 to %1 do\n    f.C.Lines[i] := 'Another line';").arg(n - 1),
                                 QStringLiteral("Line of a rich edit\r\n").repeated(n));
        }),
        scripted("memo shown, OnChange writes Tag: Lines.Insert(0, s)", 8000, [](int n) {
            return taggingChange("TMemo", QStringLiteral("  for i := 1 to %1 do\n    f.C.Lines.Insert(0, 'Line of a memo');").arg(n),
                                 QString());
        }),
        // Each line of a rich edit walked by its selection: a part of it
        // selected, read and replaced by a longer text (a line grows by one,
        // so line i starts at 21 * i), without a handler.
        scripted("rich edit shown: SelStart, SelLength, SelText of every line", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.R.Text := Text;\n  for i := 0 to %1 do begin\n"
                                            "    f.R.SelStart := i * 21;\n    f.R.SelLength := 4;\n"
                                            "    s := f.R.SelText;\n    f.R.SelText := s + '!';\n  end;")
                                 .arg(n - 1),
                             QStringLiteral("Line of a rich edit\r\n").repeated(n)};
        }),
        scripted("memo shown: SelStart, SelLength, SelText of every line", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object M: TMemo\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.M.Text := Text;\n  for i := 0 to %1 do begin\n"
                                            "    f.M.SelStart := i * 16;\n    f.M.SelLength := 4;\n"
                                            "    s := f.M.SelText;\n    f.M.SelText := s + '!';\n  end;")
                                 .arg(n - 1),
                             QStringLiteral("Line of a memo\r\n").repeated(n)};
        }),
        // Each line of a rich edit selected and coloured, without a handler.
        scripted("rich edit shown: SelStart, SelLength, SelAttributes.Color of every line", 8000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object R: TRichEdit\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.R.Text := Text;\n  for i := 0 to %1 do begin\n"
                                            "    f.R.SelStart := i * 20;\n    f.R.SelLength := 19;\n"
                                            "    f.R.SelAttributes.Color := clRed;\n  end;")
                                 .arg(n - 1),
                             QStringLiteral("Line of a rich edit\r\n").repeated(n)};
        }),
        scripted("edit shown, OnChange bound: Text := s", 20000, [](int n) {
            return changeCounted("TEdit", QStringLiteral("  for i := 1 to %1 do\n    f.C.Text := i;").arg(n), QString());
        }),
        scripted("combo box shown, OnChange bound: Items.Delete(0), the first chosen", 10000, [](int n) {
            return changeCounted("TComboBox", QStringLiteral("  f.C.Items.Text := Text;\n  f.C.ItemIndex := 0;\n"
                                                             "  while f.C.Items.Count > 0 do\n    f.C.Items.Delete(0);"),
                                 numbered("Item", n));
        }),
        // The items of list and combo boxes the same ways, and a combo
        // box's items chosen one after another.
        scripted("list box shown: Items.Delete(0) until empty", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object L: TListBox\n    Width = 200\n    Height = 300\n  end\n")),
                             QStringLiteral("  f.L.Items.Text := Text;\n  f.L.ItemIndex := 0;\n"
                                            "  while f.L.Items.Count > 0 do\n    f.L.Items.Delete(0);"),
                             numbered("Item", n)};
        }),
        scripted("combo box shown: Items.Insert(0, s)", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object C: TComboBox\n    Width = 200\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.C.Items.Insert(0, 'Item');").arg(n), QString()};
        }),
        scripted("combo box shown: Items.Delete(0), the first chosen", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object C: TComboBox\n    Width = 200\n  end\n")),
                             QStringLiteral("  f.C.Items.Text := Text;\n  f.C.ItemIndex := 0;\n"
                                            "  while f.C.Items.Count > 0 do\n    f.C.Items.Delete(0);"),
                             numbered("Item", n)};
        }),
        scripted("combo box shown: ItemIndex := i, every item", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object C: TComboBox\n    Width = 200\n  end\n")),
                             QStringLiteral("  f.C.Items.Text := Text;\n  for i := 0 to %1 do\n    f.C.ItemIndex := i;").arg(n - 1),
                             numbered("Item", n)};
        }),
        // The sub-items of one list view item; items read by index.
        scripted("list view shown: SubItems.Add on one item", 16000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object V: TListView\n    Width = 300\n    Height = 300\n"
                                                     "    ViewStyle = vsReport\n  end\n")),
                             QStringLiteral("  s := f.V.Items.Add;\n  for i := 1 to %1 do\n    s.SubItems.Add('Sub-item');").arg(n),
                             QString()};
        }),
        scripted("tree view shown: Items[i] of every node", 10000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object T: TTreeView\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do\n    f.T.Items.AddChild(f.T.Items.Add(nil, 'Node'), 'Child');\n"
                                            "  for i := 0 to f.T.Items.Count - 1 do\n    s := f.T.Items[i];").arg(n / 2),
                             QString()};
        }),
        // Many forms of 20 controls each, made hidden while one is shown;
        // components made and named on one form (the form's caption makes
        // the number a text).
        scripted("hidden forms of 20 controls made", 250, [](int n) {
            return ScriptRun{formText(twentyControls()),
                             QStringLiteral("  for i := 1 to %1 do\n    TBenchForm.Create(f);").arg(n), QString()};
        }),
        // Forms made and freed one at a time, the script never returning
        // to the event loop meanwhile.
        scripted("forms of 20 controls made and freed one at a time", 500, [](int n) {
            return ScriptRun{formText(twentyControls()),
                             QStringLiteral("  for i := 1 to %1 do begin\n    s := TBenchForm.Create(nil);\n    s.Free;\n  end;").arg(n), QString()};
        }),
        // The same with the item views that cost a form most among them.
        scripted("hidden forms of 20 controls with views made", 250, [](int n) {
            return ScriptRun{formText(controlSet(kViewsSet)),
                             QStringLiteral("  for i := 1 to %1 do\n    TBenchForm.Create(f);").arg(n), QString()};
        }),
        scripted("forms of 20 controls with views made and freed", 500, [](int n) {
            return ScriptRun{formText(controlSet(kViewsSet)),
                             QStringLiteral("  for i := 1 to %1 do begin\n    s := TBenchForm.Create(nil);\n    s.Free;\n  end;").arg(n),
                             QString()};
        }),
        scripted("forms of 26 other controls made and freed", 500, [](int n) {
            return ScriptRun{formText(controlSet(kOtherSet)),
                             QStringLiteral("  for i := 1 to %1 do begin\n    s := TBenchForm.Create(nil);\n    s.Free;\n  end;").arg(n),
                             QString()};
        }),
        scripted("forms of 20 edits, labels, buttons made and freed", 500, [](int n) {
            return ScriptRun{formText(controlSet(kPlainSet)),
                             QStringLiteral("  for i := 1 to %1 do begin\n    s := TBenchForm.Create(nil);\n    s.Free;\n  end;").arg(n),
                             QString()};
        }),
        scripted("forms of 50 controls with views made and freed", 200, [](int n) {
            return ScriptRun{formText(controlSet(kFiftySet)),
                             QStringLiteral("  for i := 1 to %1 do begin\n    s := TBenchForm.Create(nil);\n    s.Free;\n  end;").arg(n),
                             QString()};
        }),
        scripted("hidden forms of 50 controls with views made", 100, [](int n) {
            return ScriptRun{formText(controlSet(kFiftySet)),
                             QStringLiteral("  for i := 1 to %1 do\n    TBenchForm.Create(f);").arg(n), QString()};
        }),
        scripted("components made and named on one form", 2000, [](int n) {
            return ScriptRun{formText(QStringLiteral("  object P: TPanel\n    Width = 300\n    Height = 300\n  end\n")),
                             QStringLiteral("  for i := 1 to %1 do begin\n    s := TLabel.Create(f);\n    f.Caption := i;\n"
                                            "    s.Name := 'L' + f.Caption;\n    s.Parent := f.P;\n  end;\n"
                                            "  for i := 1 to %1 do begin\n    f.Caption := i;\n"
                                            "    f.FindComponent('L' + f.Caption).Name := 'N' + f.Caption;\n  end;").arg(n),
                             QString()};
        }),
        described("status bar: panels with widths", 500, [](int n) {
            QString panels;
            for (int i = 0; i < n; ++i)
                panels += QStringLiteral("      item\n        Text = 'P%1'\n        Width = 40\n      end").arg(i);
            return QStringLiteral("  object S: TStatusBar\n    Panels = <\n%1>\n  end\n").arg(panels);
        }),
        // Up to the longest caption a form file may give.
        described("button caption: characters", 16000, [](int n) {
            return QStringLiteral("  object B: TButton\n    Width = 600\n    Caption = '%1'\n  end\n")
                .arg(QString(n, u'W'));
        }),
        // Memory, not time: the peak MB in place of the seconds.
        declared("definition form: a grid's cells, peak MB as declared", 2000000),
    };
    // Every class the form loader reads, many of it in one form: run only
    // when asked for ("kind:", or "kind: TLabel").
    static const char* const classes[] = {
        "TPanel", "TLabel", "TEdit", "TMemo", "TButton", "TCheckBox", "TComboBox", "TListBox", "TGroupBox",
        "TRadioButton", "TRadioGroup", "TBitBtn", "TSpeedButton", "TStaticText", "TCheckListBox", "TScrollBar",
        "TTrackBar", "TProgressBar", "TPageControl", "TTabSheet", "TBevel", "TScrollBox", "TTimer", "TRichEdit",
        "TMaskEdit", "TSpinEdit", "TDateTimePicker", "TImage", "TMainMenu", "TPopupMenu", "TMenuItem",
        "TStringGrid", "TDrawGrid", "TListView", "TTreeView", "TStatusBar", "TToolBar", "TToolButton", "TSplitter",
        "TShape", "TPaintBox", "TUpDown", "THotKey", "TTabControl", "TMonthCalendar", "TLabeledEdit",
        "TActionList", "TAction", "TImageList", "TOpenDialog", "TSaveDialog", "TColorDialog", "TFontDialog",
        "TOpenPictureDialog", "TSavePictureDialog", "TPrintDialog", "TPrinterSetupDialog", "TPageSetupDialog",
        "TFindDialog", "TReplaceDialog", "TEditCut", "TEditCopy", "TEditPaste", "TEditSelectAll", "TEditUndo",
        "TEditDelete", "TSearchFind", "TSearchReplace", "TSearchFindNext", "TFileOpen", "TFileSaveAs",
        "TFilePrintSetup", "TFileExit", "TWindowClose", "TFilePageSetup", "TPrintDlg", "TColorSelect",
        "TOpenPicture", "TSavePicture", "TListControlCopySelection", "TListControlDeleteSelection",
        "TListControlSelectAll", "TListControlClearSelection", "TListControlMoveSelection", "TRichEditBold",
        "TRichEditItalic", "TRichEditUnderline", "TRichEditStrikeOut", "TRichEditBullets", "TRichEditAlignLeft",
        "TRichEditAlignRight", "TRichEditAlignCenter", "TFontEdit", "TBrowseURL", "TFileRun"};
    // Each row's name says what its form holds besides the form: the size
    // in components, all of the class but for the holders and panels named.
    std::vector<std::string> kindNames;
    for (const char* cls : classes) {
        const QString one = ofClass(2, cls);   // the holder (if any) and one of the class
        const QString hundred = ofClass(100, cls);
        std::string name = std::string("kind: ") + cls;
        if (hundred.count(QStringLiteral(": %1\n").arg(QLatin1String(cls))) == 1)
            name += " (1 in 100, the rest TPanel)";
        else if (one.startsWith(QLatin1String("  object H0: ")))
            name += " (in " + one.mid(13, one.indexOf(u'\n') - 13).toStdString()
                    + (std::strcmp(cls, "TTabSheet") == 0 ? "s of 999)" : ")");
        kindNames.push_back(name);
    }
    std::vector<Shape> kindShapes;
    if (std::strstr(only, "kind:"))
        for (std::size_t i = 0; i < std::size(classes); ++i) {
            const char* cls = classes[i];
            kindShapes.push_back(described(kindNames[i].c_str(), 5000, [cls](int n) { return ofClass(n - 1, cls); }));
        }
    std::printf("%-50s %10s %9s %10s %9s %6s %8s  %s\n", "shape", "size", "cpu s", "size", "cpu s", "ratio", "peak MB",
                "outcome");
    std::vector<const Shape*> chosen;
    for (const Shape& shape : shapes)
        chosen.push_back(&shape);
    for (const Shape& shape : kindShapes)
        chosen.push_back(&shape);
    for (const Shape* each : chosen) {
        const Shape& shape = *each;
        if (!std::strstr(shape.name, only))
            continue;
        if (once > 0) {
            double seconds = 0;
            const QString outcome = shape.run(once, seconds);
            std::printf("%-50s %10d %9.3f %8.0f  %s\n", shape.name, once, seconds, bench::statusMb("VmHWM"),
                        qPrintable(outcome));
            continue;
        }
        const int n = std::max(1, shape.size / divisor);
        double first = 0, second = 0;
        const QString outcome = timedPair([&](double& t) { return shape.run(n, t); },
                                          [&](double& t) { return shape.run(2 * n, t); }, first, second);
        std::printf("%-50s %10d %9.3f %10d %9.3f %6.2f %8.0f  %s\n", shape.name, n, first, 2 * n, second,
                    first > 0 && second > 0 ? second / first : 0.0, bench::statusMb("VmHWM"), qPrintable(outcome));
        std::fflush(stdout);
    }
    // Per form against plain Qt: run with the word "per form".
    if (std::strstr("per form", only) || std::strstr(only, "per form")) {
        std::printf("\n%-44s %6s %9s %9s %6s %9s %9s %6s %9s %9s %6s\n", "per form (hidden; made and freed)", "forms",
                    "KB", "Qt KB", "ratio", "ms", "Qt ms", "ratio", "freed ms", "Qt ms", "ratio");
        const int n = once > 0 ? once : std::max(1, 250 / divisor);
        // A longer word ("per form: 26") runs only the rows it names.
        const auto rows = [&](const char* name) { return std::strlen(only) <= 8 || std::strstr(name, only); };
        for (int size : once > 0 ? std::vector<int>{n} : std::vector<int>{n, 2 * n, 4 * n}) {
            if (rows("per form: 20 controls with views"))
                printPerForm("per form: 20 controls with views", kViewsSet, size, size > 500 ? 1 : 3);
            if (rows("per form: 26 other controls"))
                printPerForm("per form: 26 other controls", kOtherSet, size, size > 500 ? 1 : 3);
            if (rows("per form: 20 edits, labels, buttons"))
                printPerForm("per form: 20 edits, labels, buttons", kPlainSet, size, size > 500 ? 1 : 3);
            if (rows("per form: 50 controls with views"))
                printPerForm("per form: 50 controls with views", kFiftySet, size, size > 500 ? 1 : 3);
            if (rows("per form: 30 other plain controls"))
                printPerForm("per form: 30 other plain controls", kOtherPlainSet, size, size > 500 ? 1 : 3);
        }
    }
    // Per form of one kind of control alone, against plain Qt: run with
    // the word "per kind" (every kind) or "per kind: TEdit" (that kind); a
    // count after the kind ("per kind: TEdit x 35") gives the forms that
    // many controls (20 by default).
    if (std::strncmp(only, "per kind", 8) == 0) {
        const QString word = QString::fromLocal8Bit(only);
        const QString asked = word.section(u':', 1).section(u'x', 0, 0).trimmed();
        const int count = std::max(1, word.section(u'x', 1).trimmed().toInt() > 0 ? word.section(u'x', 1).trimmed().toInt() : 20);
        const int n = once > 0 ? once : std::max(1, 250 / divisor);
        std::printf("\n%-44s %6s %9s %9s %6s %9s %9s %6s %9s %9s %6s\n", "per kind (hidden; made and freed)", "forms",
                    "KB", "Qt KB", "ratio", "ms", "Qt ms", "ratio", "freed ms", "Qt ms", "ratio");
        for (const char* cls : kEachKind) {
            if (!asked.isEmpty() && asked != QLatin1String(cls))
                continue;
            const std::vector<const char*> classes(count, cls);
            const ControlSet set{classes.data(), count, 2};
            const std::string name = "per kind: " + std::to_string(count) + " " + cls;
            for (int size : once > 0 ? std::vector<int>{n} : std::vector<int>{n, 2 * n})
                printPerForm(name.c_str(), set, size, size > 500 ? 1 : 3);
        }
    }
    return 0;
}
