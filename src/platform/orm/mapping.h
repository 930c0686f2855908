#pragma once
// Mapping metadata, built once from the reflection declarations of the
// registered entity classes: per class its table, identifier column,
// columns (type, width, required), links (join column, cascades) and lists
// (mapped by a back link, or a column in the item table).
#include "platform/orm/attributes.h"
#include <QStringList>
#include <memory>
#include <vector>

namespace orm {

// Table and column names from class and field names: the leading letter
// (T for classes, F for fields) is removed, an underscore goes before
// every character up to 'Z' that follows a character above '`', and the
// whole is upper-cased.
QString tableNameOf(const QString& className);
QString columnNameOf(const QString& fieldName);

// Process-wide mapping settings; set them before the first object manager
// is made (a change builds the mapping again).
struct Config {
    int defaultStringWidth = 255;
};
Config& config();

// Registers an entity class (once; order kept). The mapping is built on
// first use after the last registration.
void registerEntity(TClass cls);
const std::vector<TClass>& registeredEntities();

enum class Kind : uint8_t { Text, Bool, Int, Double, DateTime, Guid, Enum, Link };

struct EntityMap;
struct LinkMap;

struct ColumnMap {
    QString name;
    Kind kind = Kind::Text;
    bool nullable = false;     // Nullable<T> storage
    bool required = false;     // NOT NULL
    int width = 0;             // text: characters, -1 no limit
    QString declaredType;
    const rtti::Field* field = nullptr;   // nullptr: a list-owner column
    ptrdiff_t offset = -1;                // of the field in the object (-1: ask the field)
    const rtti::EnumType* enumType = nullptr;
    const LinkMap* link = nullptr;        // join column of a link
    const EntityMap* references = nullptr;  // foreign key target
};

struct LinkMap {
    const rtti::Field* field = nullptr;
    ptrdiff_t offset = -1;
    const rtti::LazyType* lazy = nullptr;
    const EntityMap* target = nullptr;
    unsigned cascade = 0;
    int column = -1;  // index in the owner's columns
};

struct ListMap {
    const rtti::Field* field = nullptr;
    ptrdiff_t offset = -1;
    const rtti::LazyType* lazy = nullptr;
    const rtti::ListInfo* info = nullptr;
    const EntityMap* item = nullptr;
    unsigned cascade = 0;
    // Either the item class's back link, or a column of the item table.
    const LinkMap* mappedBy = nullptr;
    int itemColumn = -1;  // index in the item's columns (owner column or the back link's)
};

struct EntityMap {
    TClass cls = nullptr;
    QString table;
    int idColumn = 0;
    const rtti::Field* idField = nullptr;
    ptrdiff_t idOffset = -1;
    std::vector<ColumnMap> columns;  // identifier first
    std::vector<LinkMap> links;
    std::vector<ListMap> lists;
    int indexOf(const QString& column) const;
};

// The mapping of every registered class, in registration order.
class Mapping {
public:
    static const Mapping& instance();
    const std::vector<std::unique_ptr<EntityMap>>& entities() const { return m_entities; }
    // The map of cls, or nullptr when cls is not an entity class.
    const EntityMap* find(TClass cls) const;
    const EntityMap* get(TClass cls) const;  // raises EOrmError
private:
    std::vector<std::unique_ptr<EntityMap>> m_entities;
    friend const Mapping& buildMapping();
};

} // namespace orm
