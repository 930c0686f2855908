/*
 * Keeps a list of named host instances, each tied to its registered class. Add refuses a null
 * instance and picks a name when none is given; lookups scan the list without regard to ASCII
 * case.
 */
#include "engine/objects.h"
#include "engine/errors.h"
#include "engine/library.h"
#include "engine/names.h"
#include "engine/registry.h"

int TatObjects::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (names::sameText(FItems[i]->Name(), name))
            return int(i);
    return -1;
}

TatObject* TatObjects::Add(TObject* instance, const QString& name, const QString& className)
{
    if (!instance)
        RaiseDefinitionError(QStringLiteral("Invalid duVivero default instance"));
    QString objectName = name;
    if (objectName.isEmpty()) {
        if (auto* library = dynamic_cast<TatScripterLibrary*>(instance))
            objectName = library->LibraryName();
        else
            objectName = instance->ClassName();
    }
    // A taken name returns the existing entry and ignores the new instance and className: adding
    // "App", then "APP", leaves one object.
    const int existing = IndexOf(objectName);
    if (existing >= 0)
        return FItems[size_t(existing)].get();
    auto object = std::make_unique<TatObject>();
    object->SetInstance(instance);
    object->SetatClass(FClasses ? FClasses->LoadClass(instance->ClassType(), className) : nullptr);
    object->SetName(objectName);
    FItems.push_back(std::move(object));
    return FItems.back().get();
}

void TatObjects::Delete(int index)
{
    // An index outside the list is ignored, including the -1 IndexOf gives for an unknown name.
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}
