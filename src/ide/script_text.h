#pragma once
// Text put into a script by the IDE.
#include <QString>

namespace scripttext {

// A Pascal string literal of the text: in single quotes, each single quote
// inside doubled, so the text stays data whatever it holds.
inline QString Quoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace scripttext
