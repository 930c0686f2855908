// Defining host classes and records for scripts from their run-time type
// information: the walk over a class's members (ancestors first), record
// types with their fields and methods, and the loading of classes and
// records that scripts reach before the host registered them.
#include "engine/errors.h"
#include "engine/names.h"
#include "engine/host/registry.h"
#include "engine/host/rtti_dispatch.h"
#include "engine/host/rtti_options.h"
#include "engine/host/scripter_services.h"

#include <algorithm>

namespace {

// Turns run-time type information into registry entries that scripts can use. DefineClass first
// defines the parent class, then runs a TatRttiClassWalk over the class's own methods, properties,
// indexed properties and fields, each bound to a TatRttiDispatch handler with the same data
// pointer. The walk can come back to DefineClass or to the record helpers for types that members
// mention, so an entry has its name and class reference before its members are walked. LoadByRTTI
// serves lookups on demand, and RttiTypeToClass and RttiTypeToClassName translate member types for
// all these paths.
TMemberVisibility visibilityOf(const rtti::Member* m) { return TMemberVisibility(m->visibility()); }

// The data of the generic procedures: the scripter, or the registry when
// it has none (a procedure counts as assigned only with data).
void* procData(TatClasses* classes)
{
    // Casting to void* with dynamic_cast gives the address of the complete scripter object, not of
    // its IScripterServices part. The two cases hand out pointers to different kinds of object, so
    // a handler must know which one it receives before casting back.
    return classes->Scripter() ? dynamic_cast<void*>(classes->Scripter()) : static_cast<void*>(classes);
}

TMachineProc proc(TMachineProc::CodeFn code, void* data) { return TMachineProc{code, data}; }

// Text of a default argument value, as a declaration would show it.
QString defaultText(const rtti::Param& p)
{
    const Variant v = ScrValueToVariant(p.defaultValue());
    // A string is put in single quotes with inner quotes doubled, so it's becomes 'it''s'. Other
    // values go through VariantToString without quotes.
    if (v.isString())
        return QLatin1Char('\'') + QString(v.rawString()).replace(QLatin1String("'"), QLatin1String("''"))
            + QLatin1Char('\'');
    return VariantToString(v);
}

// By-reference marks, names, type names and default texts of a method's
// argument definitions.
void describeArguments(TatMethod* tm, const rtti::Method* method)
{
    // Argument definitions are matched to parameters by index, so the method must have been
    // defined with exactly as many arguments as the RTTI method has parameters.
    const auto& params = method->parameters();
    // The mask and the modifiers are cleared first, so that only the parameters found below end up
    // marked as by-reference.
    tm->SetByRefArgMask(0);
    for (int i = 0; i < tm->ArgDefs()->Count(); ++i)
        tm->ArgDefs()->Items(i)->SetModifier(moNone);
    // Holds zero-based positions: for parameters (a, var b, c) the list is {1}. With no
    // by-reference parameter, SetVarArgs is not called at all.
    std::vector<int> byRef;
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].isByRef())
            byRef.push_back(int(i));
    if (!byRef.empty())
        tm->SetVarArgs(byRef);
    for (size_t i = 0; i < params.size(); ++i) {
        TatDataDef* def = tm->ArgDefs()->Items(int(i));
        def->SetName(params[i].name());
        // A parameter may carry no type; its type name is then left empty instead of being read
        // through a null pointer.
        def->SetDataTypeName(params[i].type() ? params[i].type()->name() : QString());
        def->SetDefaultValueText(params[i].hasDefault() ? defaultText(params[i]) : QString());
    }
}

// Gives a record entry the two methods it needs whatever its type declares: Create, callable on
// the type itself, and Free, called on an instance. Fields and further methods are added by
// defineRecordByRTTI.
TatClass* defineRecord(TatClasses* classes, const rtti::TypeInfo* typeInfo, const QString& recordName)
{
    TatClass* entry = classes->AddRecordClass(typeInfo, recordName);
    void* data = procData(classes);
    entry->DefineMethod(QStringLiteral("Create"), 0, tkClass, nullptr,
                        proc(&TatRttiDispatch::CreateRecordInstance, data), true);
    entry->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, proc(&TatRttiDispatch::FreeRecordInstance, data),
                        false);
    return entry;
}

// Builds on defineRecord and then adds the declared fields as properties and the declared methods.
// It raises an internal error for a type that PlainRecordType does not accept, so callers test the
// type first or let the error through.
TatClass* defineRecordByRTTI(TatClasses* classes, const rtti::TypeInfo* typeInfo)
{
    const rtti::RecordType* type = PlainRecordType(typeInfo);
    if (!type)
        RaiseInternalError(QStringLiteral("Invalid type information on call to DefineRecordByRTTI"));
    TatClass* entry = defineRecord(classes, type, QString());
    void* data = procData(classes);
    for (const rtti::Field* f : type->declaredFields()) {
        TatProperty* p = entry->DefineProp(f->name(), ScrTypeKind(f->type()),
                                           proc(&TatRttiDispatch::GetRecordFieldValue, data),
                                           proc(&TatRttiDispatch::SetRecordFieldValue, data),
                                           RttiTypeToClass(f->type()), false, 0);
        // The property's class can be the same wrapper for different record types, so the class
        // name is stored as well to tell which record is meant.
        p->SetPropertyClassName(RttiTypeToClassName(f->type()));
        p->SetPropType(f->type());
    }
    // Of several overloads only the first declared is registered; "Create"
    // and "Free" stay the record's own.
    for (const rtti::Method* m : type->declaredMethods()) {
        if (entry->MethodByName(m->name()))
            continue;
        // Class methods and constructors are flagged as callable without an instance. Parameters
        // with defaults are counted separately, so a call may leave them out.
        TatMethod* tm = entry->DefineMethod(m->name(), int(m->parameters().size()), ScrTypeKind(m->returnType()),
                                            RttiTypeToClass(m->returnType()),
                                            proc(&TatRttiDispatch::InvokeRecordMethod, data),
                                            m->isClassMethod() || m->isConstructor(), m->defaultArgCount());
        tm->SetResultClassName(RttiTypeToClassName(m->returnType()));
        tm->SetResultType(m->returnType());
        describeArguments(tm, m);
    }
    return entry;
}

} // namespace

// ---------------------------------------------------------------------------
// The class walk

// One DefineClass call's walk over the members the class itself declares.
struct TatRttiClassWalk {
    TatClasses* classes;
    TatClass* entry;
    TClass cls;
    // Held by reference, so the options must outlive the walk; DefineClass keeps the walk as a
    // local for this reason.
    const TDefineClassOptions& options;
    void* data;
    // Set once this walk has defined a constructor; it matters only when members are added to an
    // existing entry, see methods().
    bool constructorRegistered = false;

    bool visible(const rtti::Member* m) const { return options.VisibilityFilter().Contains(visibilityOf(m)); }
    bool including() const { return options.Redefine() == roInclude; }

    // Registers what a member's type reaches (with Recursive): the values
    // of an enumeration as global constants, a class not yet registered.
    void follow(const rtti::TypeInfo* type)
    {
        // Without Recursive nothing is pulled in, and members simply keep their type information.
        if (!options.Recursive() || !type)
            return;
        if (type->asEnum()) {
            // Enumeration constants belong to the scripter, so a registry without one skips them.
            if (IScripterServices* s = classes->Scripter())
                s->AddEnumeration(type);
            return;
        }
        // The lookup by name ends cycles: if A has a property of type B and B one of type A, A's
        // entry is already there when B is walked, and A is not started again.
        if (type->kind() == rtti::tkClass)
            if (TClass c = RttiTypeToClass(type); c && !classes->ClassByName(c->name()))
                classes->DefineClass(c, options, QString());
    }

    // Record types that properties use get their own entries.
    void defineRecordsOf(const rtti::TypeInfo* type)
    {
        // Covers a record itself and a dynamic array of records, where the element type gets the
        // entry. This does not depend on Recursive.
        if (PlainRecordType(type))
            defineRecordByRTTI(classes, type);
        else if (const rtti::DynArrayType* a = type ? type->asDynArray() : nullptr;
                 a && PlainRecordType(a->elementType()))
            defineRecordByRTTI(classes, a->elementType());
    }

    void methods()
    {
        // A script form is created by the scripter's own Create (the
        // owner and the form's script): the walk gives such a class none.
        const IScripterServices* scripter = classes->Scripter();
        const TClass formClass = scripter ? scripter->ScriptFormClass() : nullptr;
        const bool scriptForm = formClass && cls->inheritsFrom(formClass);
        for (const rtti::Method* m : cls->declaredMethods()) {
            if (!visible(m))
                continue;
            // The method is left out, but its parameter types are still followed, so scripts can
            // reach them as with other methods.
            if (scriptForm && names::sameText(m->name(), u"Create")) {
                for (const rtti::Param& p : m->parameters())
                    follow(p.type());
                continue;
            }
            // A constructor's result is the class being walked, as a class value; other methods
            // take theirs from the declared return type.
            TClass resultClass = cls;
            TatTypeKind resultKind = tkClass;
            QString resultClassName;
            if (!m->isConstructor()) {
                resultClass = RttiTypeToClass(m->returnType());
                resultKind = ScrTypeKind(m->returnType());
                resultClassName = RttiTypeToClassName(m->returnType());
            }
            // Only roInclude can find a method already there. The first constructor of the walk is
            // defined even if its name is taken, later ones only if it is free: with Create(a) and
            // Create(a, b) and a Create already in the entry, the first is defined and the second
            // skipped.
            const bool exists = including() && entry->MethodByName(m->name())
                && !(m->isConstructor() && !constructorRegistered);
            if (!exists) {
                TatMethod* tm = entry->DefineMethod(m->name(), int(m->parameters().size()), resultKind, resultClass,
                                                    proc(&TatRttiDispatch::InvokeRttiMethod, data),
                                                    m->isClassMethod() || m->isConstructor(), m->defaultArgCount());
                tm->SetResultClassName(resultClassName);
                tm->SetResultType(m->returnType());
                describeArguments(tm, m);
                if (m->isConstructor())
                    constructorRegistered = true;
            }
            // Constructors, and methods returning the class itself, have nothing new to follow.
            if (resultClass != cls)
                follow(m->returnType());
            for (const rtti::Param& p : m->parameters())
                follow(p.type());
        }
    }

    // Returns nullptr when roInclude finds the name already in the entry, so callers must test the
    // result before using it.
    TatProperty* defineProperty(const rtti::Property* p, TMachineProc getter, TMachineProc setter, int indexCount)
    {
        if (including() && entry->PropertyByName(p->name()))
            return nullptr;
        TatProperty* tp = entry->DefineProp(p->name(), ScrTypeKind(p->type()), getter, setter,
                                            RttiTypeToClass(p->type()), false, indexCount);
        if (tp) {
            tp->SetPropertyClassName(RttiTypeToClassName(p->type()));
            tp->SetPropType(p->type());
        }
        return tp;
    }

    void properties()
    {
        // A custom list replaces the declared properties, but its items still have to pass the
        // visibility filter.
        const auto& list = options.CustomProperties() ? options.Properties() : cls->declaredProperties();
        for (const rtti::Property* p : list) {
            if (p->isIndexed() || !visible(p) || !p->type())
                continue;
            // An empty procedure stands for the missing direction, so a read-only property gets no
            // setter.
            defineProperty(p,
                           p->isReadable() ? proc(&TatRttiDispatch::GetRttiPropertyValue, data) : TMachineProc{},
                           p->isWritable() ? proc(&TatRttiDispatch::SetRttiPropertyValue, data) : TMachineProc{}, 0);
            defineRecordsOf(p->type());
            follow(p->type());
        }
    }

    void indexedProperties()
    {
        for (const rtti::Property* p : cls->declaredProperties()) {
            if (!p->isIndexed() || !visible(p) || !p->type())
                continue;
            // The number of index parameters becomes the index count: Cells[Col, Row] is defined
            // with 2.
            TatProperty* tp = defineProperty(
                p, p->isReadable() ? proc(&TatRttiDispatch::GetRttiIndexedPropertyValue, data) : TMachineProc{},
                p->isWritable() ? proc(&TatRttiDispatch::SetRttiIndexedPropertyValue, data) : TMachineProc{},
                int(p->indexParameters().size()));
            // A property kept from before under roInclude gives no tp here, so the entry's default
            // property is left as it was.
            if (tp && p->isDefault())
                entry->SetDefaultProperty(tp);
            defineRecordsOf(p->type());
            follow(p->type());
        }
    }

    void fields()
    {
        const auto& list = options.CustomFields() ? options.Fields() : cls->declaredFields();
        for (const rtti::Field* f : list) {
            if (!visible(f))
                continue;
            // Fields are registered as properties and share their names. As fields are walked
            // last, under roInclude an existing property of the same name wins.
            if (!(including() && entry->PropertyByName(f->name()))) {
                TatProperty* tp = entry->DefineProp(f->name(), ScrTypeKind(f->type()),
                                                    proc(&TatRttiDispatch::GetRttiFieldValue, data),
                                                    proc(&TatRttiDispatch::SetRttiFieldValue, data),
                                                    RttiTypeToClass(f->type()), false, 0);
                if (tp)
                    tp->SetPropertyClassName(RttiTypeToClassName(f->type()));
            }
            follow(f->type());
        }
    }
};

// Returns nullptr for a null class. An empty className means the class's own name; another name
// makes an alias entry.
TatClass* TatClasses::DefineClass(TClass cls, const TDefineClassOptions& options, const QString& className)
{
    if (!cls)
        return nullptr;
    RegistrationScope scope(this);
    const QString ownName = cls->name();
    const QString name = className.isEmpty() ? ownName : className;
    TatClass* entry = fetchOrAppend(name);
    applyLibContext(entry);
    // A class reference marks an entry as already defined. One without it is filled in whatever
    // Redefine says.
    if (entry->FClassRef) {
        // Returning here also skips the ancestors and the member walk.
        if (options.Redefine() == roNone)
            return entry;
        if (options.Redefine() == roOverwrite) {
            entry->FDefaultProperty = nullptr;
            entry->FMethods.Clear();
            entry->FProperties.Clear();
            // The entry is taken out of its ancestor's descendants because it is linked anew
            // further down.
            if (TatClass* ancestor = entry->FAncestor) {
                auto& list = ancestor->FDescendants;
                list.erase(std::remove(list.begin(), list.end(), entry), list.end());
            }
        }
    }
    entry->SetName(name);
    // Must be set before the calls below, which can lead back to this class through its members'
    // types.
    entry->FClassRef = cls;
    if (!names::sameText(name, ownName)) {
        // An alias: the members come as copies from the class's own entry.
        DefineClass(cls, options, QString());
        entry->FAncestorName = ownName;
        entry->LinkAncestor(ownName);
        return entry;
    }
    if (TClass parent = cls->parent()) {
        // The recursion climbs to the root class with the same options, so each ancestor's entry
        // exists before its descendant links to it.
        DefineClass(parent, options, QString());
        entry->FAncestorName = parent->name();
        if (!entry->FAncestorName.isEmpty())
            entry->LinkAncestor(entry->FAncestorName);
    }
    TatRttiClassWalk walk{this, entry, cls, options, procData(this)};
    walk.methods();
    walk.properties();
    walk.indexedProperties();
    walk.fields();
    return entry;
}

// Finds or builds the entry for a class met at run time, and returns nullptr when there is none to
// offer under the requested name.
TatClass* TatClasses::LoadByRTTI(TClass cls, const QString& className)
{
    if (!cls)
        return nullptr;
    if (cls->inheritsFrom(TatRecordWrapper::StaticClass()) && !className.isEmpty()
        && !names::sameText(className, cls->name())) {
        // A record-typed value: the record's entry, defined now if the host
        // has not, and bound to the wrapper class as it is.
        TatClass* entry = ClassByName(className);
        // An entry that exists under this name but has no record reference does not count. If the
        // name resolves to no plain record type either, the lookup fails.
        if (!entry || !entry->RecordRef())
            if (const rtti::TypeInfo* type = PlainRecordType(rtti::findType(className)))
                entry = defineRecordByRTTI(this, type);
        if (!entry || !entry->RecordRef())
            return nullptr;
        // A class reference set earlier is kept.
        if (!entry->FClassRef)
            entry->FClassRef = cls;
        return entry;
    }
    // Ordinary classes are loaded only when a scripter is present and has automatic loading
    // switched on.
    if (FScripter && FScripter->AutoLoadClassUsingRTTI()) {
        TatClass* own = DefineClass(cls, TDefineClassOptions(), QString());
        if (className.isEmpty() || names::sameText(className, cls->name()))
            return own;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Record entries and host types

TatClass* TatClasses::DefineRecord(const rtti::TypeInfo* typeInfo, const QString& recordName)
{
    // Registers just the record with Create and Free; its fields and methods are not read from the
    // type information.
    return defineRecord(this, typeInfo, recordName);
}

TatClass* TatClasses::DefineRecordByRTTI(const rtti::TypeInfo* typeInfo) { return defineRecordByRTTI(this, typeInfo); }

// Yields the class a script value of this type is handled as, or nullptr if there is none.
// Nullable types are unwrapped first, so a nullable record gives TGenericRecordWrapper just like
// the record itself.
TClass RttiTypeToClass(const rtti::TypeInfo* type)
{
    if (!type)
        return nullptr;
    if (const rtti::NullableType* n = type->asNullable())
        return RttiTypeToClass(n->innerType());
    if (const rtti::LazyType* lazy = type->asLazy())
        return lazy->targetClass();
    if (PlainRecordType(type))
        return TGenericRecordWrapper::StaticClass();
    if (TClass c = type->asClass())
        return c;
    // Last resort for types that carry no class themselves: a class registered under the type's
    // name.
    return rtti::findClass(type->name());
}

// Gives a name only for plain records, also inside a nullable, since RttiTypeToClass maps them all
// to one wrapper class. For other types, and for null, it is empty.
QString RttiTypeToClassName(const rtti::TypeInfo* type)
{
    if (const rtti::NullableType* n = type ? type->asNullable() : nullptr)
        return RttiTypeToClassName(n->innerType());
    return PlainRecordType(type) ? type->name() : QString();
}
