#pragma once
// Run-time type queries shared by the domain model: members of an object by
// name, attribute queries over members and class chains, the anchor entity
// class, type lookup by name and the generic-list test. Descriptions come
// from the reflection layer, live for the program's life and are unique,
// so they can be kept and compared by identity.
#include "platform/rtti/types.h"
#include <vector>

namespace rtti { class Member; }

bool TryGetType(const TObject* obj, const rtti::ClassType*& type);
const rtti::ClassType* GetType(const TObject* obj);
std::vector<const rtti::Field*> ReflectionGetFields(const TObject* obj);
const rtti::Field* ReflectionGetField(const TObject* obj, const QString& AName);
std::vector<const rtti::Method*> ReflectionGetMethods(const TObject* obj);
const rtti::Method* ReflectionGetMethod(const TObject* obj, const QString& AName);
std::vector<const rtti::Property*> ReflectionGetProperties(const TObject* obj);
const rtti::Property* ReflectionGetProperty(const TObject* obj, const QString& AName);
// A property, field or method of that name, searched in that order.
const rtti::Member* ReflectionGetMember(const TObject* obj, const QString& AName);
bool HasField(const TObject* obj, const QString& AName);
bool HasMethod(const TObject* obj, const QString& AName);
bool HasProperty(const TObject* obj, const QString& AName);
bool TryGetField(const TObject* obj, const QString& AName, const rtti::Field*& field);
bool TryGetMethod(const TObject* obj, const QString& AName, const rtti::Method*& method);
bool TryGetProperty(const TObject* obj, const QString& AName, const rtti::Property*& property);
bool TryGetMember(const TObject* obj, const QString& AName, const rtti::Member*& member);
// Invokes a parameterless method of that name; false when there is none.
bool TryCallParameterlessMethod(TObject* obj, const QString& AName);

rtti::AttributeList GetMemberAttributesOfKind(const rtti::Annotated* member, TClass attributeClass);
rtti::AttributeList GetPropertyAttributesOfKind(const rtti::Property* property, TClass attributeClass);
rtti::AttributeList GetClassChainAttributes(const rtti::ClassType* type);
rtti::AttributeList GetClassChainAttributesOfKind(const rtti::ClassType* type, TClass attributeClass);
bool HasClassAttributeOfKind(const rtti::ClassType* type, TClass attributeClass);

// The last registered class whose chain carries Entity and AnchorAttribute.
const rtti::ClassType* FindAnchorEntityClass();
// The first type whose short name equals name exactly.
const rtti::TypeInfo* FindRttiTypeByName(const QString& name);
// "TList<...>" by its short name.
bool IsGenericListType(const rtti::TypeInfo* type);

// The object queries above as methods of an object of their own: Self (a
// TObject) answers them about itself.
template<class Self>
class TReflectionQueries {
public:
    std::vector<const rtti::Field*> GetFields() const { return ReflectionGetFields(self()); }
    const rtti::Field* GetField(const QString& AName) const { return ReflectionGetField(self(), AName); }
    const rtti::Member* GetMember(const QString& AName) const { return ReflectionGetMember(self(), AName); }
    std::vector<const rtti::Method*> GetMethods() const { return ReflectionGetMethods(self()); }
    const rtti::Method* GetMethod(const QString& AName) const { return ReflectionGetMethod(self(), AName); }
    std::vector<const rtti::Property*> GetProperties() const { return ReflectionGetProperties(self()); }
    const rtti::Property* GetProperty(const QString& AName) const { return ReflectionGetProperty(self(), AName); }
    const rtti::ClassType* GetType() const { return ::GetType(self()); }
    bool HasField(const QString& AName) const { return ::HasField(self(), AName); }
    bool HasMethod(const QString& AName) const { return ::HasMethod(self(), AName); }
    bool HasProperty(const QString& AName) const { return ::HasProperty(self(), AName); }
    bool TryGetField(const QString& AName, const rtti::Field*& AField) const
    {
        return ::TryGetField(self(), AName, AField);
    }
    bool TryGetMember(const QString& AName, const rtti::Member*& AMember) const
    {
        return ::TryGetMember(self(), AName, AMember);
    }
    bool TryGetMethod(const QString& AName, const rtti::Method*& AMethod) const
    {
        return ::TryGetMethod(self(), AName, AMethod);
    }
    bool TryGetProperty(const QString& AName, const rtti::Property*& AProperty) const
    {
        return ::TryGetProperty(self(), AName, AProperty);
    }
    bool TryGetType(const rtti::ClassType*& AType) const { return ::TryGetType(self(), AType); }
    bool TryCallParameterlessMethod(const QString& AName)
    {
        return ::TryCallParameterlessMethod(static_cast<Self*>(this), AName);
    }

private:
    const TObject* self() const { return static_cast<const Self*>(this); }
};

