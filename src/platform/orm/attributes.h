#pragma once
// Mapping attributes of the object-relational mapper. Entity classes carry
// them in their reflection declaration (platform/rtti/declare.h): the class
// (Entity, Automapping, Table, Id), and the fields (Column, Association,
// JoinColumn, ManyValuedAssociation, ForeignJoinColumn, Transient).
#include "platform/rtti/types.h"

namespace orm {

// Cascade set of an association.
enum Cascade : unsigned {
    CascadeNone = 0,
    CascadeSaveUpdate = 1,
    CascadeMerge = 2,
    CascadeRemove = 4,
    CascadeSaveMerge = CascadeSaveUpdate | CascadeMerge,
    CascadeAll = CascadeSaveUpdate | CascadeMerge | CascadeRemove,
};

// Column properties.
enum ColumnProp : unsigned { ColumnNone = 0, ColumnRequired = 1, ColumnUnique = 2, ColumnNullable = 4 };

// Identifier generators.
enum class IdGenerator { None, Guid };

class Entity : public TCustomAttribute {
    VORN_CLASS(Entity)
public:
    Entity() = default;
};

class Automapping : public TCustomAttribute {
    VORN_CLASS(Automapping)
public:
    Automapping() = default;
};

// Explicit table name (else the naming rule on the class name).
class Table : public TCustomAttribute {
    VORN_CLASS(Table)
public:
    explicit Table(const QString& name) : Name(name) {}
    QString Name;
};

// The identifier member (a GUID field) and its generator.
class Id : public TCustomAttribute {
    VORN_CLASS(Id)
public:
    Id(const QString& memberName, IdGenerator generator) : MemberName(memberName), Generator(generator) {}
    QString MemberName;
    IdGenerator Generator;
};

// Joined-tables inheritance root; each class here still has its own table.
class Inheritance : public TCustomAttribute {
    VORN_CLASS(Inheritance)
public:
    Inheritance() = default;
};

// Explicit column of a field: name, properties, width (0: the default text
// width, -1: no limit).
class Column : public TCustomAttribute {
    VORN_CLASS(Column)
public:
    explicit Column(const QString& name, unsigned props = ColumnNone, int length = 0)
        : Name(name), Properties(props), Length(length) {}
    QString Name;
    unsigned Properties;
    int Length;
};

// A single link (Proxy<T> field).
class Association : public TCustomAttribute {
    VORN_CLASS(Association)
public:
    Association(bool lazy, unsigned cascade) : Lazy(lazy), CascadeSet(cascade) {}
    bool Lazy;
    unsigned CascadeSet;
};

class JoinColumn : public TCustomAttribute {
    VORN_CLASS(JoinColumn)
public:
    explicit JoinColumn(const QString& name) : Name(name) {}
    QString Name;
};

// A list (Proxy<TList<T>> field); MappedBy names the back-link field of the
// item class, or is empty.
class ManyValuedAssociation : public TCustomAttribute {
    VORN_CLASS(ManyValuedAssociation)
public:
    ManyValuedAssociation(bool lazy, unsigned cascade, const QString& mappedBy = QString())
        : Lazy(lazy), CascadeSet(cascade), MappedBy(mappedBy) {}
    bool Lazy;
    unsigned CascadeSet;
    QString MappedBy;
};

// The column in the item table that holds the list owner's identifier.
class ForeignJoinColumn : public TCustomAttribute {
    VORN_CLASS(ForeignJoinColumn)
public:
    explicit ForeignJoinColumn(const QString& name) : Name(name) {}
    QString Name;
};

// A field that is not mapped.
class Transient : public TCustomAttribute {
    VORN_CLASS(Transient)
public:
    Transient() = default;
};

} // namespace orm
