#pragma once
// What the form tests share: the message of an error, and a form script
// added as a unit with its form file in a folder the scripter searches.
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/scripter.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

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
