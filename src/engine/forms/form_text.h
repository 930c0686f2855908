#pragma once
// Reader of the text form format: nested "object Name: TClass ... end"
// blocks with "Property = value" lines. Values are numbers, strings
// ('quoted', #13 codes, joined with +), identifiers, sets [a, b], lists
// of values in parentheses, binary data {hex} and collections <item ... end>.
// Reading runs no script's handler (see form_life.h for code that does).
#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A form description naming a class or property the form layer cannot
// read (text that is not of the format raises EParserError).
VORN_DECLARE_EXCEPTION(EReadError, Exception)

struct TFormProperty;

struct TFormValue {
    enum Kind { Integer, Float, String, Identifier, Set, List, Binary, Collection };
    Kind kind = Identifier;
    qint64 integer = 0;      // Integer; Collection: the number of items
    double number = 0;
    QString text;            // String and Identifier
    QStringList items;       // Set: element names; List: the items as text
    QByteArray bytes;        // Binary
    // Collection: the properties of each item.
    std::vector<std::vector<TFormProperty>> collection;
};

struct TFormProperty {
    QString name;            // may be dotted ("Items.Strings")
    TFormValue value;
    int line = 0;
};

struct TFormObject {
    QString name;
    QString className;
    int line = 0;
    std::vector<TFormProperty> properties;
    std::vector<std::unique_ptr<TFormObject>> children;
};

// Parses a whole description; EParserError "Form description line %d: ..."
// when the text is not of the format.
std::unique_ptr<TFormObject> ParseFormText(const QString& text);

// The objects a description holds, the form's own included: a form holds
// one fewer components, whether its description or its script makes them.
constexpr int MaxFormObjects = 10000;
