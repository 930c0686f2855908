#pragma once
// What the form tests share: the message of an error, a form script added
// as a unit with its form file in a folder the scripter searches, waiting
// for a condition while events are handled, and a fixture whose form a
// script created and showed.
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/forms/script_form.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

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

// Processes events until the condition holds; false when it never did.
inline bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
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
    void TearDown() override { delete form; }
};
