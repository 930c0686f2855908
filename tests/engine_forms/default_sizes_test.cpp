// The size a control has when neither its form file nor its script gives
// one: its class's own, whether a form file or a script made it, placed or
// not, and kept when the form shows. Labels size to their captions.
#include "form_test_support.h"

namespace {

const struct {
    const char* cls;
    int width;    // -1: an aligned bar, as wide as its form
    int height;
} kSizes[] = {
    {"TButton", 75, 25},        {"TBitBtn", 75, 25},        {"TSpeedButton", 23, 22},
    {"TEdit", 121, 21},         {"TMaskEdit", 121, 21},     {"TLabeledEdit", 121, 21},
    {"TSpinEdit", 121, 21},     {"THotKey", 121, 19},       {"TMemo", 185, 89},
    {"TRichEdit", 185, 89},     {"TListBox", 121, 97},      {"TCheckListBox", 121, 97},
    {"TComboBox", 145, 21},     {"TCheckBox", 97, 17},      {"TRadioButton", 113, 17},
    {"TGroupBox", 185, 105},    {"TRadioGroup", 185, 105},  {"TPanel", 185, 41},
    {"TScrollBox", 185, 41},    {"TStringGrid", 320, 120},  {"TDrawGrid", 320, 120},
    {"TListView", 250, 150},    {"TTreeView", 121, 97},     {"TPageControl", 289, 193},
    {"TTabControl", 289, 193},  {"TProgressBar", 150, 17},  {"TTrackBar", 150, 45},
    {"TScrollBar", 121, 17},    {"TUpDown", 17, 25},        {"TImage", 105, 105},
    {"TPaintBox", 105, 105},    {"TShape", 65, 65},         {"TBevel", 50, 50},
    {"TDateTimePicker", 186, 21}, {"TToolBar", -1, 29},
};

// One control of each class, named C0, C1 ... in table order, without a
// size; and a label with a caption.
QByteArray sizelessForm()
{
    QByteArray text = "object SizeForm: TSizeForm\n  ClientWidth = 700\n  ClientHeight = 500\n";
    for (size_t i = 0; i < std::size(kSizes); ++i)
        text += "  object C" + QByteArray::number(qsizetype(i)) + ": " + kSizes[i].cls + "\n  end\n";
    text += "  object Caption1: TLabel\n    Caption = 'Hello there'\n  end\nend\n";
    return text;
}

struct DefaultSizes : ScriptedForm {
    QByteArray description = sizelessForm();
    void SetUp() override { open("TSizeForm", description.constData(), "{$FORM TSizeForm, form.sfm}\nbegin\nend\n"); }
    QString expected(int i)
    {
        const int width = kSizes[i].width < 0 ? run(QStringLiteral("Result := f.ClientWidth")).toInt() : kSizes[i].width;
        return QString::number(width * 10000 + kSizes[i].height);
    }
};

// Width and Height of a as one number: 75x25 is 750025.
const QString kSizeOfA = QStringLiteral("Result := a.Width * 10000 + a.Height");

} // namespace

TEST_F(DefaultSizes, AFormFilesControlWithoutASizeHasItsClasssSize)
{
    for (int i = 0; i < int(std::size(kSizes)); ++i) {
        SCOPED_TRACE(kSizes[i].cls);
        EXPECT_EQ(run(QStringLiteral("a := f.C%1; %2").arg(i).arg(kSizeOfA)), expected(i));
    }
}

TEST_F(DefaultSizes, AControlAScriptMakesHasItsClasssSizePlacedOrNot)
{
    for (int i = 0; i < int(std::size(kSizes)); ++i) {
        SCOPED_TRACE(kSizes[i].cls);
        const QString make = QStringLiteral("a := %1.Create(f); ").arg(QLatin1String(kSizes[i].cls));
        if (kSizes[i].width >= 0)
            EXPECT_EQ(run(make + kSizeOfA), expected(i));
        // Placed on the shown form, it keeps that size as it shows.
        run(make + QStringLiteral("a.Parent := f; a.Name := 'M%1'").arg(i));
        QCoreApplication::processEvents();
        EXPECT_EQ(run(QStringLiteral("a := f.FindComponent('M%1'); ").arg(i) + kSizeOfA), expected(i));
    }
}

// A label sizes to its caption: a script's as a form file's, placed or
// not yet; a label or static text a script made starts at its class's
// size until it has a caption.
TEST_F(DefaultSizes, ALabelTakesItsCaptionsSize)
{
    const QString fromFile = run(QStringLiteral("a := f.Caption1; ") + kSizeOfA);
    EXPECT_EQ(run(QStringLiteral("a := TLabel.Create(f); a.Parent := f; a.Caption := 'Hello there'; ") + kSizeOfA),
              fromFile);
    EXPECT_EQ(run(QStringLiteral("a := TLabel.Create(f); a.Caption := 'Hello there'; ") + kSizeOfA), fromFile);
    EXPECT_NE(run(QStringLiteral("a := TLabel.Create(f); a.Parent := f; a.Caption := 'Hello'; ") + kSizeOfA), fromFile);
    for (const char* cls : {"TLabel", "TStaticText"}) {
        SCOPED_TRACE(cls);
        const QString make = QStringLiteral("a := %1.Create(f); ").arg(QLatin1String(cls));
        EXPECT_EQ(run(make + kSizeOfA), QStringLiteral("650017"));
        EXPECT_EQ(run(make + QStringLiteral("a.Parent := f; ") + kSizeOfA), QStringLiteral("650017"));
    }
}
