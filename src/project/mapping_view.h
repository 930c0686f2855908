#pragma once
// The mapped properties of one business object or item class as the
// import reads them: the class mapping's property names with their storage
// columns, in mapping order. A view is valid when the registry holds a
// mapping for the object (of the object's own class) or the identifier.
#include <QString>
#include "platform/rtti/object.h"
#include <functional>
#include <vector>

class TBOBaseObject;
namespace rtti {
class Property;
}

namespace projectimport {

struct MappedProperty {
    QString name;
    const rtti::Property* property = nullptr;
};

struct MappingView {
    bool valid = false;
    std::vector<MappedProperty> properties;
};

MappingView ViewOfObject(TBOBaseObject* object);
MappingView ViewOfClassIdentifier(const QString& classIdentifier);

// Where the views come from: the mapping of a class identifier (lower-cased
// lookup) with its target class. Without a source no view is valid.
struct ClassMapping {
    TClass targetClass = nullptr;
    std::vector<MappedProperty> properties;
};
using MappingSource = std::function<const ClassMapping*(const QString& classIdentifier)>;
void SetMappingSource(MappingSource source);

} // namespace projectimport
