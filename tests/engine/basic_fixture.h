#pragma once
// A scripter whose current script is a Basic script, with the WriteLn host
// routine and the listing helpers of the Pascal fixture.
#include "pascal_fixture.h"

struct BasicHost : PascalHost {
    BasicHost()
    {
        scripter.SetDefaultLanguage(slBasic);
        scripter.SetCurrentScript(scripter.AddScript(slBasic));
    }
    // Compiles the lines (joined with CR LF) and returns the whole listing.
    QStringList listed(const QStringList& lines)
    {
        compile(lines.join(QStringLiteral("\r\n")));
        return listing(script());
    }
};
