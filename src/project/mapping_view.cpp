/*
 * Answers mapping queries through one replaceable source function, copying the properties it finds
 * into a view that the caller owns.
 */
#include "project/mapping_view.h"
#include "domain/bobase.h"

namespace projectimport {

namespace {
MappingSource& source()
{
    static MappingSource s;
    return s;
}
const ClassMapping* find(const QString& classIdentifier)
{
    // Without a source, or for an empty identifier, nothing is looked up.
    return source() && !classIdentifier.isEmpty() ? source()(classIdentifier) : nullptr;
}
} // namespace

void SetMappingSource(MappingSource s)
{
    source() = std::move(s);
}

MappingView ViewOfObject(TBOBaseObject* object)
{
    MappingView v;
    if (!object)
        return v;
    const ClassMapping* m = find(object->GetClassIdentifier());
    // The class must match exactly; an object of a derived class gets an invalid view.
    if (m && m->targetClass == object->ClassType()) {
        v.valid = true;
        v.properties = m->properties;
    }
    return v;
}

MappingView ViewOfClassIdentifier(const QString& classIdentifier)
{
    MappingView v;
    if (const ClassMapping* m = find(classIdentifier)) {
        v.valid = true;
        v.properties = m->properties;
    }
    return v;
}

} // namespace projectimport
