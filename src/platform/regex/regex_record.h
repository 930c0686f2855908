#pragma once
// The regular-expression record type known to scripts as TRegEx. Its class
// functions run the layer's operations (regex.h) with the pattern of the
// call.
#include "platform/rtti/typeof.h"

#include <QStringList>

struct TRegEx {
    VORN_RECORD(TRegEx)
    static bool IsMatch(const QString& input, const QString& pattern);
    static QString Replace(const QString& input, const QString& pattern, const QString& replacement);
    static QStringList Split(const QString& input, const QString& pattern);
};
