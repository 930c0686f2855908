/*
 * Registers the TRegEx class functions for scripts and forwards each call to a temporary
 * regex::Regex built from the pattern, so an invalid pattern raises on the call itself.
 */
#include "platform/regex/regex_record.h"
#include "platform/regex/regex.h"
#include "platform/rtti/declare.h"

VORN_RTTI_RECORD_UNIT(TRegEx, "System.RegularExpressions")
{
    // Parameter names follow the order of the C++ arguments.
    rec.classMethod("IsMatch", &TRegEx::IsMatch).param("Input").param("Pattern");
    rec.classMethod("Replace", &TRegEx::Replace).param("Input").param("Pattern").param("Replacement");
    rec.classMethod("Split", &TRegEx::Split).param("Input").param("Pattern");
}

bool TRegEx::IsMatch(const QString& input, const QString& pattern) { return regex::Regex(pattern).IsMatch(input); }

QString TRegEx::Replace(const QString& input, const QString& pattern, const QString& replacement)
{
    return regex::Regex(pattern).Replace(input, replacement);
}

QStringList TRegEx::Split(const QString& input, const QString& pattern) { return regex::Regex(pattern).Split(input); }
