#pragma once
// What the form tests share: the message of an error, a form script added
// as a unit with its form file in a folder the scripter searches, an image
// list's stream, waiting for a condition while events are handled, typing
// and clicking in dialogs, and a fixture whose form a script created and
// showed.
#include "common/event_wait.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/forms/script_form.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Texts show as texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The message of the exception f raises ("" when none).
inline QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

// Writes the form description to dir/file, lets the scripter find form
// files (".sfm") in dir, and adds the form script as the unit of that name.
inline TatScript* addFormUnit(TatScripter& scripter, const QTemporaryDir& dir, const char* file, const char* form,
                              const char* unitName, const char* script)
{
    QFile out(dir.filePath(QString::fromLatin1(file)));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(form);
    out.close();
    scripter.LibOptions().SetSearchPath({dir.path()});
    scripter.LibOptions().SetFormFileExt(QStringLiteral(".sfm"));
    TatScript* unit = scripter.Scripts()->Add();
    unit->SetUnitName(QString::fromLatin1(unitName));
    unit->SetSourceCode(StringsFromText(QString::fromLatin1(script)));
    return unit;
}

// The image as a file of the format ("BMP", "PNG").
inline QByteArray imageFile(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// An image list's stream as a description holds it: the "IL" header, the
// images' bitmap (four images of size by size a row) and, when masked, the mask bitmap.
inline QString imageListHex(const std::vector<QColor>& colors, bool masked, int size = 16)
{
    const int n = int(colors.size());
    const int rows = (n + 3) / 4;
    QImage all(size * 4, size * rows, QImage::Format_RGB32);
    all.fill(Qt::white);
    QImage mask(all.size(), QImage::Format_RGB32);
    mask.fill(Qt::black);
    for (int i = 0; i < n; ++i) {
        const QRect cell((i % 4) * size, (i / 4) * size, size, size);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                all.setPixelColor(x, y, colors[size_t(i)]);
        // The left half of each masked image is transparent.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.left() + size / 2; ++x)
                mask.setPixelColor(x, y, Qt::white);
    }
    QByteArray header(28, 0);
    header[0] = 'I';
    header[1] = 'L';
    auto put = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, header.data() + at); };
    put(2, 0x0101);
    put(4, quint16(n));
    put(6, quint16(rows * 4));
    put(8, 4);
    put(10, quint16(size));
    put(12, quint16(size));
    qToLittleEndian<quint32>(0xFFFFFFFF, header.data() + 14);
    put(18, masked ? 0x19 : 0x18);
    for (int i = 0; i < 4; ++i)
        put(20 + 2 * i, 0xFFFF);
    QByteArray stream = header + imageFile(all, "BMP");
    if (masked)
        stream += imageFile(mask, "BMP");
    return QString::fromLatin1(stream.toHex().toUpper());
}

// Whether any pixel of the area of the image has the colour (as 8-bit RGB).
inline bool showsColour(const QImage& image, const QRect& area, const QColor& colour)
{
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                return true;
    return false;
}

// Clicks a check box or radio button on its mark, as its text may be
// narrower than the button.
inline void clickMark(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Sets a line edit's text as a user types it.
inline void retype(QLineEdit* edit, const char* text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

// The visible top-level window of that title (a non-modal dialog).
inline QWidget* windowTitled(const char* title)
{
    QWidget* found = nullptr;
    waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String(title))
                found = w;
        return found != nullptr;
    });
    return found;
}

// Answers the next modal dialog of type D with respond once it is up (from
// a timer: showing the dialog blocks the caller until it is answered).
template<class D>
void answer(const std::function<void(D*)>& respond)
{
    QTimer::singleShot(0, [respond] {
        D* dialog = nullptr;
        if (waitFor([&] { return (dialog = qobject_cast<D*>(QApplication::activeModalWidget())) != nullptr; }))
            respond(dialog);
    });
}

// A form of a form script ("{$FORM Class, form.sfm}" in the unit FormUnit)
// that a script created and showed, its events bound, its window active.
struct ScriptedForm : ::testing::Test {
    QTemporaryDir dir;
    TatScripter scripter;
    TScriptForm* form = nullptr;

    void open(const char* className, const char* description, const char* script)
    {
        scripter.SetLoadFormEvents(true);
        addFormUnit(scripter, dir, "form.sfm", description, "FormUnit", script);
        scripter.SetSourceCode(StringsFromText(
            QStringLiteral("uses FormUnit;\nvar f;\nbegin\n  f := %1.Create(nil);\n  f.Show;\n  Result := f;\nend\n")
                .arg(QLatin1String(className))));
        form = dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute()));
        ASSERT_NE(form, nullptr);
        form->Window()->activateWindow();
        QApplication::setActiveWindow(form->Window());
    }
    // Runs statements with f the form (a, b, c are free variables); the
    // value the statements leave in Result, or the error's message.
    QString run(const QString& statements)
    {
        scripter.SetSourceCode(
            StringsFromText(QStringLiteral("var f, a, b, c;\nbegin\n  f := Form;\n  %1;\nend\n").arg(statements)));
        scripter.AddObject(QStringLiteral("Form"), form);
        QString result;
        const QString error = errorOf([&] { result = VariantToString(scripter.Execute()); });
        return error.isEmpty() ? result : error;
    }
    template<class W>
    W* child(const char* name) const
    {
        return form->Window()->findChild<W*>(QString::fromLatin1(name));
    }
    // What the user does while the form is up modally: each act once its
    // condition holds (the one before has had its effect).
    struct ModalStep {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Shows the form modally from a script and runs the steps: the modal
    // result (or the error), with stepsDone the steps taken. A form that
    // never closes is hidden (mrCancel) once the process has spent a wide
    // bound of processor time meanwhile (or a minute has passed); one that
    // waits on all the same has the run halted.
    QString showModal(const std::vector<ModalStep>& steps, size_t& stepsDone)
    {
        stepsDone = 0;
        const WaitBound bound(30000);
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (stepsDone < steps.size() && steps[stepsDone].ready()) {
                steps[stepsDone++].act();
            } else if (bound.over()) {
                form->Window()->hide();
                if (form->Window()->isVisible())
                    scripter.Halt();
            }
        });
        driver.start(5);
        return run(QStringLiteral("Result := f.ShowModal"));
    }
    // The form is up modally, active.
    bool modalUp() const
    {
        return form->Window()->isVisible() && QApplication::activeModalWidget() == form->Window();
    }
    void TearDown() override { delete form; }
};
