#pragma once
// Declaring JSON model classes: fields are public (scripts and the IDE may
// reach them) and carry their JSON member name as a declared name.
#include "platform/json/json_model.h"
#include "platform/rtti/declare.h"

namespace models {

template<class C, class M, class S>
rtti::FieldBuilder jsonField(rtti::ClassBuilder<C>& cls, const char* name, M S::* member,
                             const char* jsonName = nullptr)
{
    rtti::FieldBuilder f = cls.field(name, member);
    f.visibility(rtti::Visibility::Public);
    f.template attr<JSONNameAttribute>(QString::fromLatin1(jsonName ? jsonName : name));
    return f;
}

// A field without a declared name, written under the default rule.
template<class C, class M, class S>
rtti::FieldBuilder plainField(rtti::ClassBuilder<C>& cls, const char* name, M S::* member)
{
    rtti::FieldBuilder f = cls.field(name, member);
    f.visibility(rtti::Visibility::Public);
    return f;
}

} // namespace models
