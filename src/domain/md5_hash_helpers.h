#pragma once
// The content hash of a business object: MD5, as 32 upper-case hex digits,
// over the texts of its hashable property values. An area item hashes its
// mapped properties in mapping order, then its class identifier and name;
// any other object its properties, its own class's first; an area has no
// hash (empty text). Each text goes in as one byte per UTF-16 unit, "?"
// for every unit above 127. Numbers and date-times are written with "."
// and ":" whatever the user's locale, so a hash never depends on the
// machine that computed it.
#include "platform/rtti/types.h"

class ExcludeFromHashAttribute;

QString ComputeObjectHash(TObject* obj);
bool IsHashableType(const rtti::TypeInfo* type);
bool HasExcludeFromHashAttribute(const rtti::Property* property);
const ExcludeFromHashAttribute* GetExcludeFromHashAttribute(const rtti::Property* property);
QString ValueToHashText(const rtti::Property* property, const rtti::Value& value);
