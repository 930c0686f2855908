/*
 * Turns one chained line per member into reflection data that other code reads at run time. The
 * macros at the end build the names and member pointers and call a bo function, which registers a
 * field, a property or both with the class builder and returns them in a Member. Chained modifiers
 * then attach attributes at once to whichever side they concern, display attributes to properties
 * and storage attributes to fields. entity() does the same for the class itself and returns a
 * ClassMember for the class-level attributes.
 */
#pragma once
// Helpers of the entity declarations (.cpp only): one line per mapped
// member declares its field and its property with their attributes.
#include "domain/entities.h"
#include "platform/orm/attributes.h"
#include "platform/rtti/declare.h"

namespace bo {

// A handle on what one declaration registered. It stores plain pointers and deletes nothing, so
// copying it or letting it expire leaves the registered members and their attributes in place.
class Member {
public:
    std::vector<rtti::Field*> fields;
    std::vector<rtti::Property*> props;

    // Attaches the attribute to each property in the list, passing the same arguments every time,
    // so a family of ten gets it ten times. With an empty list the call does nothing and reports
    // nothing.
    template<class A, class... Args>
    Member& onProps(const Args&... args)
    {
        for (rtti::Property* p : props)
            rtti::detail::attach<A>(p, args...);
        return *this;
    }
    template<class A, class... Args>
    Member& onFields(const Args&... args)
    {
        for (rtti::Field* f : fields)
            rtti::detail::attach<A>(f, args...);
        return *this;
    }

    Member& caption(const char* s) { return onProps<DisplayNameAttribute>(QString::fromUtf8(s)); }
    Member& detail(bool v = true) { return onProps<VisibleInDetailViewAttribute>(v); }
    Member& list(bool v = true) { return onProps<VisibleInListViewAttribute>(v); }
    Member& group(const char* name, const char* image = "")
    {
        return onProps<DisplayGroupAttribute>(QString::fromUtf8(name), QString::fromUtf8(image));
    }
    Member& required() { return onProps<RuleRequiredFieldAttribute>(QString(), rrtError, QString()); }
    Member& size(int n) { return onProps<StringSizeAttribute>(n); }
    Member& noHash() { return onProps<ExcludeFromHashAttribute>(); }
    Member& valueList(const char* type, bool allowManual)
    {
        return onProps<ValueListAttribute>(QString::fromUtf8(type), allowManual);
    }
    Member& password() { return onProps<PasswordAttribute>(); }
    Member& syncIn() { return onProps<PortalSyncInAttribute>(); }
    Member& syncOut() { return onProps<PortalSyncoutAttribute>(); }
    Member& noSync() { return onFields<MobileNoSyncAttribute>(); }
    Member& syncOidOnly() { return onFields<SyncOIDOnlyAttribute>(); }

    Member& join(const char* name) { return onFields<orm::JoinColumn>(QString::fromLatin1(name)); }
    Member& assoc(unsigned cascade) { return onFields<orm::Association>(true, cascade); }
    // An empty mappedBy means that no field of the item class is named as the other end. foreign()
    // can then supply the join column.
    Member& many(unsigned cascade, const char* mappedBy = "")
    {
        return onFields<orm::ManyValuedAssociation>(true, cascade, QString::fromLatin1(mappedBy));
    }
    Member& foreign(const char* name) { return onFields<orm::ForeignJoinColumn>(QString::fromLatin1(name)); }
    // Explicit column: width only (-1 no limit), not required.
    Member& column(int width) { return onFields<orm::Column>(QString(), unsigned(orm::ColumnNone), width); }
    Member& column(const char* name, unsigned props, int width)
    {
        return onFields<orm::Column>(QString::fromLatin1(name), props, width);
    }
    // Needed for TDateTime members, which are plain doubles in C++. Without the retag,
    // ValueToHashText would take its number branch and write such a value as a decimal number.
    Member& dateTime() { return retag(rtti::dateTimeType()); }
    Member& time() { return retag(rtti::timeType()); }

private:
    // Field and property must change together, since storage code may look at one and display or
    // hash code at the other.
    Member& retag(const rtti::TypeInfo* t)
    {
        for (rtti::Field* f : fields)
            rtti::detail::Mutator::setFieldType(f, t);
        for (rtti::Property* p : props)
            rtti::detail::Mutator::setPropertyType(p, t);
        return *this;
    }
};

// Keeps a reference to the builder, so it must not outlive the declaration body in which the
// builder lives.
template<class C>
class ClassMember {
public:
    explicit ClassMember(rtti::ClassBuilder<C>& cls) : m_cls(cls) {}
    ClassMember& caption(const char* s)
    {
        m_cls.template attr<DisplayNameAttribute>(QString::fromUtf8(s));
        return *this;
    }
    ClassMember& groupOrder(const char* s)
    {
        m_cls.template attr<DisplayGroupOrderAttribute>(QString::fromUtf8(s));
        return *this;
    }
    ClassMember& anchor()
    {
        m_cls.template attr<AnchorAttribute>();
        return *this;
    }
    ClassMember& standAlone()
    {
        m_cls.template attr<StandAlonePersistenceAttribute>();
        return *this;
    }
    ClassMember& table(const char* name)
    {
        m_cls.template attr<orm::Table>(QString::fromLatin1(name));
        m_cls.template attr<orm::Inheritance>();
        return *this;
    }
private:
    rtti::ClassBuilder<C>& m_cls;
};

// Entity, Automapping and the GUID identifier "ID".
template<class C>
ClassMember<C> entity(rtti::ClassBuilder<C>& cls)
{
    cls.template attr<orm::Entity>();
    cls.template attr<orm::Automapping>();
    cls.template attr<orm::Id>(QStringLiteral("ID"), orm::IdGenerator::Guid);
    return ClassMember<C>(cls);
}

// Registers a field and no property, so code that walks properties, as ComputeObjectHash does,
// does not meet the identifier through this call. S is deduced separately from C because a pointer
// to an inherited member has the base class in its type.
template<class C, class S>
Member idField(rtti::ClassBuilder<C>& cls, QUuid S::* f, const char* column = nullptr)
{
    Member m;
    m.fields.push_back(cls.field("ID", f).field());
    if (column)
        m.column(column, orm::ColumnRequired, 0);
    return m;
}

// Getter and setter types are free template parameters, which lets LIST pass nullptr as the setter
// and lets links use a non-const getter.
template<class C, class V, class S, class G, class W>
Member prop(rtti::ClassBuilder<C>& cls, const char* name, const char* field, V S::* f, G getter, W setter)
{
    Member m;
    m.fields.push_back(cls.field(field, f).field());
    m.props.push_back(cls.property(name, getter, setter).property());
    return m;
}

template<class C, class V, class S>
Member field(rtti::ClassBuilder<C>& cls, const char* field, V S::* f)
{
    Member m;
    m.fields.push_back(cls.field(field, f).field());
    return m;
}

template<class C, class G>
Member computed(rtti::ClassBuilder<C>& cls, const char* name, G getter)
{
    Member m;
    m.props.push_back(cls.property(name, getter).property());
    return m;
}

// N is deduced from the array member, so the number of properties follows the array's size. The
// accessors take the member number, which BO_FAMILY counts from 1: number 1 reads element 0.
template<class C, class V, size_t N, class S>
Member family(rtti::ClassBuilder<C>& cls, const char* name, const char* field, V (S::*f)[N],
              V (S::*getter)(int) const, void (S::*setter)(int, const V&))
{
    Member m;
    const rtti::FamilyBuilder fields = cls.fieldFamily(field, f);
    // The builder returns its members as the common base type. The casts are unchecked and rely on
    // fieldFamily yielding fields and propertyFamily yielding properties.
    for (rtti::Annotated* a : fields.members())
        m.fields.push_back(static_cast<rtti::Field*>(a));
    const rtti::FamilyBuilder props = cls.propertyFamily(name, int(N), getter, setter);
    for (rtti::Annotated* a : props.members())
        m.props.push_back(static_cast<rtti::Property*>(a));
    return m;
}

} // namespace bo

// These macros expect a builder named cls and an alias named Self in the surrounding body.
#define ID_FIELD() bo::idField(cls, &Self::ID)
// PROP(Name) becomes bo::prop(cls, "Name", "FName", &Self::FName, &Self::Name, &Self::SetName), so
// a misspelt member fails to compile.
#define PROP(Name) bo::prop(cls, #Name, "F" #Name, &Self::F##Name, &Self::Name, &Self::Set##Name)
#define PROP_F(Name, Field) bo::prop(cls, #Name, #Field, &Self::Field, &Self::Name, &Self::Set##Name)
#define LINK(Name) bo::prop(cls, #Name, "F" #Name, &Self::F##Name, &Self::Name, &Self::Set##Name)
// PropName is passed on as given and must already be a string literal, whereas Getter is a bare
// word.
#define LINK_F(Getter, PropName) \
    bo::prop(cls, PropName, "F" #Getter, &Self::F##Getter, &Self::Getter, &Self::Set##Getter)
#define LIST(Name) bo::prop(cls, #Name, "F" #Name, &Self::F##Name, &Self::Name, nullptr)
#define FAMILY(Name) bo::family(cls, #Name, "F" #Name, &Self::F##Name, &Self::Name, &Self::Set##Name)
#define FIELD(Name) bo::field(cls, "F" #Name, &Self::F##Name)
