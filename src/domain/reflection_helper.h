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
