#pragma once
// Locale-aware lower-casing of names (the user's locale), used where names
// of mapped properties, global properties and tables are compared.
#include <QString>

namespace models {
QString localeLower(const QString& s);
bool sameLocaleName(const QString& a, const QString& b);
}
