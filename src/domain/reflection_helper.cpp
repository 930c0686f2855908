/*
 * Answers questions about an object's class through its run-time type description. The object
 * queries accept a null object and then give null, false or an empty list. The Has and TryGet
 * functions are thin layers over the ReflectionGet lookups, so a change to a lookup reaches them
 * too. Attribute queries on a class walk from it up through its parents, and the remaining
 * functions scan the list of registered types.
 */
#include "domain/reflection_helper.h"
#include "domain/bobase.h"
#include "platform/orm/attributes.h"

bool TryGetType(const TObject* obj, const rtti::ClassType*& type)
{
    // The out parameter is written in either case, so after a false result it holds null and not
    // its earlier value.
    type = obj ? obj->ClassType() : nullptr;
    return type != nullptr;
}

const rtti::ClassType* GetType(const TObject* obj) { return obj ? obj->ClassType() : nullptr; }

std::vector<const rtti::Field*> ReflectionGetFields(const TObject* obj)
{
    return obj ? obj->ClassType()->fields() : std::vector<const rtti::Field*>();
}

const rtti::Field* ReflectionGetField(const TObject* obj, const QString& AName)
{
    return obj ? obj->ClassType()->findField(AName) : nullptr;
}

std::vector<const rtti::Method*> ReflectionGetMethods(const TObject* obj)
{
    return obj ? obj->ClassType()->methods() : std::vector<const rtti::Method*>();
}

const rtti::Method* ReflectionGetMethod(const TObject* obj, const QString& AName)
{
    // A lookup that throws is treated as a method that was not found. The field and property
    // lookups have no such guard and let exceptions through.
    try {
        return obj ? obj->ClassType()->findMethod(AName) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::vector<const rtti::Property*> ReflectionGetProperties(const TObject* obj)
{
    return obj ? obj->ClassType()->properties() : std::vector<const rtti::Property*>();
}

const rtti::Property* ReflectionGetProperty(const TObject* obj, const QString& AName)
{
    return obj ? obj->ClassType()->findProperty(AName) : nullptr;
}

const rtti::Member* ReflectionGetMember(const TObject* obj, const QString& AName)
{
    if (!obj)
        return nullptr;
    // The order decides when names collide: if a property and a field are both called Title, the
    // property is returned and the field is not looked at.
    if (const rtti::Member* m = ReflectionGetProperty(obj, AName))
        return m;
    if (const rtti::Member* m = ReflectionGetField(obj, AName))
        return m;
    return ReflectionGetMethod(obj, AName);
}

bool HasField(const TObject* obj, const QString& AName) { return ReflectionGetField(obj, AName); }
bool HasMethod(const TObject* obj, const QString& AName) { return ReflectionGetMethod(obj, AName); }
bool HasProperty(const TObject* obj, const QString& AName) { return ReflectionGetProperty(obj, AName); }

bool TryGetField(const TObject* obj, const QString& AName, const rtti::Field*& field)
{
    field = ReflectionGetField(obj, AName);
    return field;
}
bool TryGetMethod(const TObject* obj, const QString& AName, const rtti::Method*& method)
{
    method = ReflectionGetMethod(obj, AName);
    return method;
}
bool TryGetProperty(const TObject* obj, const QString& AName, const rtti::Property*& property)
{
    property = ReflectionGetProperty(obj, AName);
    return property;
}
bool TryGetMember(const TObject* obj, const QString& AName, const rtti::Member*& member)
{
    member = ReflectionGetMember(obj, AName);
    return member;
}

bool TryCallParameterlessMethod(TObject* obj, const QString& AName)
{
    const rtti::Method* m = ReflectionGetMethod(obj, AName);
    // A null obj ends here too, as ReflectionGetMethod gives nullptr for it. The lookup yields one
    // method per name; if that one takes parameters, the call is refused.
    if (!m || !m->parameters().empty())
        return false;
    // Any result of the method is dropped, and an exception it throws reaches the caller, because
    // the guard in ReflectionGetMethod covers the lookup alone.
    m->invoke(obj, {});
    return true;
}

rtti::AttributeList GetMemberAttributesOfKind(const rtti::Annotated* member, TClass attributeClass)
{
    return member ? member->attributesOfKind(attributeClass) : rtti::AttributeList();
}

rtti::AttributeList GetPropertyAttributesOfKind(const rtti::Property* property, TClass attributeClass)
{
    return GetMemberAttributesOfKind(property, attributeClass);
}

rtti::AttributeList GetClassChainAttributes(const rtti::ClassType* type)
{
    rtti::AttributeList r;
    // Starts at the class itself, so its own attributes come before those of its parents. A null
    // type gives an empty list.
    for (TClass c = type; c; c = c->parent())
        r.insert(r.end(), c->attributes().begin(), c->attributes().end());
    return r;
}

// Matches by inheritance, so attributes of a class derived from attributeClass are included. The
// order is again from the class up to its root.
rtti::AttributeList GetClassChainAttributesOfKind(const rtti::ClassType* type, TClass attributeClass)
{
    rtti::AttributeList r;
    for (TClass c = type; c; c = c->parent())
        for (const TCustomAttribute* a : c->attributes())
            if (a->InheritsFrom(attributeClass))
                r.push_back(a);
    return r;
}

bool HasClassAttributeOfKind(const rtti::ClassType* type, TClass attributeClass)
{
    return !GetClassChainAttributesOfKind(type, attributeClass).empty();
}

const rtti::ClassType* FindAnchorEntityClass()
{
    const rtti::ClassType* result = nullptr;
    // The loop does not stop at a match, so a later one replaces an earlier one. The two
    // attributes may sit on different levels of the chain, and a subclass of a matching class
    // matches as well, which makes the result depend on registration order. Null means no class
    // qualified.
    for (const rtti::TypeInfo* t : rtti::types())
        if (const rtti::ClassType* c = t->asClass())
            if (HasClassAttributeOfKind(c, orm::Entity::StaticClass())
                && HasClassAttributeOfKind(c, AnchorAttribute::StaticClass()))
                result = c;
    return result;
}

const rtti::TypeInfo* FindRttiTypeByName(const QString& name)
{
    // Compares short names with regard to case. Where two types share a name, the one registered
    // first hides the other.
    for (const rtti::TypeInfo* t : rtti::types())
        if (t->name() == name)
            return t;
    return nullptr;
}

bool IsGenericListType(const rtti::TypeInfo* type)
{
    if (!type)
        return false;
    const QString& n = type->name();
    // Tests the text of the name, not the ancestry: "TList<Integer>" passes, while
    // "TObjectList<Integer>" fails, as does a class derived from a list under a name of its own.
    return n.startsWith(QLatin1String("TList<")) && n.endsWith(u'>');
}
