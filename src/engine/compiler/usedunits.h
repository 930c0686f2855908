#pragma once
// The units (libraries) a script names in its uses and imports clauses.
#include "engine/names.h"

#include <QString>
#include <memory>
#include <vector>

class TatUsedUnit {
public:
    const QString& UnitName() const { return FUnitName; }
    void SetUnitName(const QString& v) { FUnitName = v; }
    // True for uses (the library's members are reached unqualified), false
    // for imports.
    bool IsDefault() const { return FIsDefault; }
    void SetIsDefault(bool v) { FIsDefault = v; }
    // The library is a script registered as a library.
    bool IsScript() const { return FIsScript; }
    void SetIsScript(bool v) { FIsScript = v; }
    // Start position of the name in the source.
    int DeclSourcePos() const { return FDeclSourcePos; }
    void SetDeclSourcePos(int v) { FDeclSourcePos = v; }

private:
    QString FUnitName;
    bool FIsDefault = false;
    bool FIsScript = false;
    int FDeclSourcePos = 0;
};

class TatUsedUnits {
public:
    TatUsedUnit* Add()
    {
        FItems.push_back(std::make_unique<TatUsedUnit>());
        return FItems.back().get();
    }
    int Count() const { return int(FItems.size()); }
    TatUsedUnit* Items(int i) const { return FItems.at(size_t(i)).get(); }
    // The first unit of the name (any case); nullptr when none.
    TatUsedUnit* FindByName(const QString& name) const
    {
        for (const auto& u : FItems)
            if (names::sameText(u->UnitName(), name))
                return u.get();
        return nullptr;
    }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TatUsedUnit>> FItems;
};
