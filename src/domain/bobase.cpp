/*
 * Registers the business-object base and its attribute classes with the reflection layer, and
 * keeps the process-wide choice of secret store. The registration blocks tie member names, given
 * as text, to the C++ members, so a renamed member has to be changed in both places. secretStore()
 * hands out the store that setSecretStore() last set; while that is null, an in-memory store takes
 * its place.
 */
#include "domain/bobase.h"
#include "domain/models/dynamic_visibility.h"
#include "domain/secret_store.h"
#include "platform/rtti/declare.h"
#include <QHash>
#include <mutex>

VORN_RTTI_CLASS(TBOBaseObject, TObject)
{
    // The texts name the parameters in the order of the C++ signature, name first and differs
    // second.
    cls.method("PropertyChanged", &TBOBaseObject::PropertyChanged).param("PropertyName").param("Differs");
    cls.method("OnSaving", &TBOBaseObject::OnSaving);
    cls.method("OnSaved", &TBOBaseObject::OnSaved);
    cls.method("OnLoaded", &TBOBaseObject::OnLoaded);
    cls.method("GetClassIdentifier", &TBOBaseObject::GetClassIdentifier);
    cls.method("GetSExpressions", &TBOBaseObject::GetSExpressions);
    cls.method("GetDynamicVisibilities", &TBOBaseObject::GetDynamicVisibilities);
    cls.method("SetDynamicVisibilities", &TBOBaseObject::SetDynamicVisibilities).param("Value");
    cls.method("IsChanged", &TBOBaseObject::IsChanged);
    cls.method("ResetIsChanged", &TBOBaseObject::ResetIsChanged);
}

// For attributes without data: there are no fields to list, so no registration body is needed.
#define VORN_BO_ATTRIBUTE_IMPL(Name) VORN_CLASS_IMPL(Name, TCustomAttribute)

VORN_RTTI_CLASS(DisplayNameAttribute, TCustomAttribute) { cls.field("name", &DisplayNameAttribute::name); }
VORN_RTTI_CLASS(DisplayGroupAttribute, TCustomAttribute)
{
    cls.field("name", &DisplayGroupAttribute::name);
    cls.field("image", &DisplayGroupAttribute::image);
}
VORN_RTTI_CLASS(DisplayGroupOrderAttribute, TCustomAttribute) { cls.field("order", &DisplayGroupOrderAttribute::order); }
VORN_RTTI_CLASS(VisibleInDetailViewAttribute, TCustomAttribute)
{
    cls.field("visible", &VisibleInDetailViewAttribute::visible);
}
VORN_RTTI_CLASS(VisibleInListViewAttribute, TCustomAttribute)
{
    cls.field("visible", &VisibleInListViewAttribute::visible);
}
VORN_BO_ATTRIBUTE_IMPL(AnchorAttribute)
VORN_BO_ATTRIBUTE_IMPL(PasswordAttribute)
VORN_BO_ATTRIBUTE_IMPL(StandAlonePersistenceAttribute)
VORN_BO_ATTRIBUTE_IMPL(ExcludeFromHashAttribute)
VORN_BO_ATTRIBUTE_IMPL(ValueListBOAttribute)
VORN_RTTI_CLASS(ValueListAttribute, TCustomAttribute)
{
    cls.field("typeName", &ValueListAttribute::typeName);
    cls.field("allowManualEntries", &ValueListAttribute::allowManualEntries);
}
VORN_RTTI_CLASS(StringSizeAttribute, TCustomAttribute) { cls.field("size", &StringSizeAttribute::size); }
VORN_RTTI_CLASS(RuleRequiredFieldAttribute, TCustomAttribute)
{
    cls.field("customMessageTemplate", &RuleRequiredFieldAttribute::customMessageTemplate);
    cls.field("resultType", &RuleRequiredFieldAttribute::resultType);
    cls.field("analysisFunctionName", &RuleRequiredFieldAttribute::analysisFunctionName);
}
VORN_BO_ATTRIBUTE_IMPL(MobileHideAttribute)
VORN_BO_ATTRIBUTE_IMPL(MobileNoSyncAttribute)
VORN_BO_ATTRIBUTE_IMPL(PortalSyncInAttribute)
VORN_BO_ATTRIBUTE_IMPL(PortalSyncoutAttribute)
VORN_BO_ATTRIBUTE_IMPL(MobileTreatAsPicklistAttribute)
VORN_BO_ATTRIBUTE_IMPL(SyncOIDOnlyAttribute)

// ---- secrets ---------------------------------------------------------------

SecretStore::~SecretStore() = default;

namespace {
// Keeps the values in this object only, so they are gone when the process ends. Both operations
// lock the same mutex, since a reader must not walk the hash while a writer may be rehashing it.
class MemoryStore : public SecretStore {
public:
    std::optional<QString> read(const QString& key) override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_values.constFind(key);
        // A missing key gives nullopt, which keeps it apart from a key stored with an empty text.
        if (it == m_values.constEnd())
            return std::nullopt;
        // The result is copied before the lock is released.
        return *it;
    }
    void write(const QString& key, const QString& value) override
    {
        std::lock_guard lock(m_mutex);
        // Inserts a new key or overwrites the value of an existing one.
        m_values[key] = value;
    }
private:
    std::mutex m_mutex;
    QHash<QString, QString> m_values;
};
MemoryStore& memoryStore()
{
    // Built on first use, so it is ready even when another static object's constructor asks for
    // it.
    static MemoryStore s;
    return s;
}
std::atomic<SecretStore*>& current()
{
    static std::atomic<SecretStore*> s{nullptr};
    return s;
}
} // namespace

SecretStore* secretStore()
{
    // Loaded once: the pointer tested is the pointer returned, even if another thread sets a store
    // in between.
    SecretStore* s = current().load();
    return s ? s : &memoryStore();
}

// Only the pointer is kept: the caller owns the store and has to keep it alive while it may be
// used. Passing nullptr brings the in-memory store back; values are not copied from one store to
// the other.
void setSecretStore(SecretStore* store) { current().store(store); }
