// Operations of the entity classes and their registration.
#include "domain/entities.h"
#include "domain/md5_hash_helpers.h"
#include "domain/models/dynamic_visibility.h"
#include "domain/secret_store.h"
#include "platform/orm/mapping.h"
#include "platform/rtl/datetime.h"
#include <QDateTime>

namespace {

// Keeps the order but closes the gaps: "a", no value, "", "b" gives the two texts "a" and "b", so
// a position in the result is not a field number. The count is not checked against the array and
// must not exceed the size declared in the header.
QStringList nonEmpty(const Nullable<QString>* values, int count)
{
    QStringList r;
    for (int i = 0; i < count; ++i)
        if (values[i].hasValue() && !values[i].value().isEmpty())
            r << values[i].value();
    return r;
}

// No text gives an empty list; a text of blanks or "null" gives none.
JSONDynamicVisibilities* readVisibilities(const Nullable<QString>& text)
{
    // This branch hands out a fresh object by raw pointer, so releasing it is up to the caller.
    if (!text.hasValue() || text.value().isEmpty())
        return new JSONDynamicVisibilities();
    return JSONDynamicVisibilities::FromJSONString(text.value());
}

// No object gives an empty text, which readVisibilities later turns into an empty list, not into
// none.
QString writeVisibilities(const JSONDynamicVisibilities* value)
{
    return value ? value->ToJSONString() : QString();
}

} // namespace

// ---- audit file and area ---------------------------------------------------

QString TIBF_File::FullFileID() const
{
    // Listed in the order of the first eight TEnumFileType names; an enumerator inserted among
    // them would shift the codes.
    static const char* const codes[] = {"SA", "CSA", "PL", "CPL", "APL", "IN", "CIN", "VE"};
    const int type = int(FFileType);
    // Values from 8 on have no code and leave the part after the slash empty. File ID "A7" with
    // type 5 and index 2 gives "A7/IN-3", with type 8 it gives "A7/-3".
    const QString code = type >= 0 && type < 8 ? QString::fromLatin1(codes[type]) : QString();
    // The stored index counts from 0, the shown one from 1. Widening to 64 bits first keeps the
    // addition from overflowing at 2147483647.
    return FFileID + u'/' + code + u'-' + QString::number(qint64(FFileTypeIndex.valueOrDefault()) + 1);
}

// Computed on each call and not stored. With one side unset there is no value rather than 0; 10 by
// 12.5 gives 125.
Nullable<double> TIBF_Area::SquareFeet() const
{
    if (FWidth.hasValue() && FDepth.hasValue())
        return FWidth.value() * FDepth.value();
    return Nullable<double>();
}

// ---- classified entities -----------------------------------------------------

QString TIBF_ClientInfo::GetClassIdentifier() const
{
    // An unset and an empty identifier are treated alike, and both fall back to the default
    // mapping.
    const QString id = FClassIdentifier.valueOrDefault();
    return id.isEmpty() ? QStringLiteral("DefaultClientInfoMapping") : id;
}
QStringList TIBF_ClientInfo::GetSExpressions() const { return nonEmpty(FSExpressions, 5); }
JSONDynamicVisibilities* TIBF_ClientInfo::GetDynamicVisibilities() const { return readVisibilities(FDynamicVisibility); }
void TIBF_ClientInfo::SetDynamicVisibilities(const JSONDynamicVisibilities* value)
{
    SetDynamicVisibility(writeVisibilities(value));
}

// No default mapping stands in here, unlike for client and building info, so callers must cope
// with an empty identifier.
QString TIBF_ProjectInfo::GetClassIdentifier() const { return FClassIdentifier.valueOrDefault(); }
QStringList TIBF_ProjectInfo::GetSExpressions() const { return nonEmpty(FSExpressions, 5); }
JSONDynamicVisibilities* TIBF_ProjectInfo::GetDynamicVisibilities() const { return readVisibilities(FDynamicVisibility); }
void TIBF_ProjectInfo::SetDynamicVisibilities(const JSONDynamicVisibilities* value)
{
    SetDynamicVisibility(writeVisibilities(value));
}

QString TIBF_BuildingInfo::GetClassIdentifier() const
{
    const QString id = FClassIdentifier.valueOrDefault();
    return id.isEmpty() ? QStringLiteral("DefaultBuildingInfoMapping") : id;
}
QStringList TIBF_BuildingInfo::GetSExpressions() const { return nonEmpty(FSExpressions, 5); }
JSONDynamicVisibilities* TIBF_BuildingInfo::GetDynamicVisibilities() const { return readVisibilities(FDynamicVisibility); }
void TIBF_BuildingInfo::SetDynamicVisibilities(const JSONDynamicVisibilities* value)
{
    SetDynamicVisibility(writeVisibilities(value));
}

QString TIBF_AreaItem::GetClassIdentifier() const { return FClassIdentifier; }
// The count has to match the ten SExpressions declared for this class; the three info classes have
// five.
QStringList TIBF_AreaItem::GetSExpressions() const { return nonEmpty(FSExpressions, 10); }
JSONDynamicVisibilities* TIBF_AreaItem::GetDynamicVisibilities() const { return readVisibilities(FDynamicVisibility); }
void TIBF_AreaItem::SetDynamicVisibilities(const JSONDynamicVisibilities* value)
{
    SetDynamicVisibility(writeVisibilities(value));
}

void TIBF_AreaItem::OnSaving()
{
    TBOBaseObject::OnSaving();
    // Taken before the new modification time is set, so that time has no part in it.
    const QString hash = ComputeObjectHash(this);
    // The modification time in UTC, read from the UTC clock: shifting local
    // time by its offset goes wrong next to a daylight-saving change.
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // Date and time come from the one reading above; two readings around midnight could pair the
    // old day with the new time.
    const QDate d = utc.date();
    const QTime t = utc.time();
    // The date part counts whole days and the time part is a fraction of a day, so the sum is one
    // timestamp: 18:00 adds 0.75.
    SetLastModifiedDate(rtl::EncodeDate(d.year(), d.month(), d.day()) + rtl::EncodeTime(t.hour(), t.minute(), t.second(), t.msec()));
    if (hash != FAreaItemHashID)
        SetAreaItemHashID(hash);
}

// ---- settings row --------------------------------------------------------------

TCOSettings::TCOSettings()
{
    // Both fields are nullable and would otherwise start without a value.
    FCameraIndex = 0;
    FSiteAssessmentDaysFromNow = 2;
}

// One settings row per installation: one key.
static QString passwordKey() { return QStringLiteral("portal password"); }

QString TCOSettings::Password() const
{
    // The store is asked while nothing is cached. If it has no entry the cache stays unset, and
    // the next call asks again.
    if (m_password.isNull())
        if (std::optional<QString> v = secretStore()->read(passwordKey()))
            m_password = *v;
    return m_password.valueOrDefault();
}

void TCOSettings::SetPassword(const QString& v)
{
    // Filling the cache along with the store lets Password() answer with the new text without
    // reading it back.
    m_password = v;
    secretStore()->write(passwordKey(), v);
}

// ---- registration ----------------------------------------------------------------

void RegisterDomainEntities()
{
    // The initialiser of a local static runs once, and threads arriving meanwhile wait for it.
    // Later calls skip the whole block.
    static const bool done = [] {
        // Each entity class of the header needs its place here. TICF_UserExtension and
        // TICF_OrganizationExtension stand ahead of the classes derived from them.
        const TClass classes[] = {
            // portal framework
            TICF_Organization::StaticClass(),
            TICF_OrganizationInformationItem::StaticClass(),
            TICF_UserExtension::StaticClass(),
            TICF_OrganizationExtension::StaticClass(),
            TICF_ErrorLogEntry::StaticClass(),
            // building foundation
            TIBF_Area::StaticClass(),
            TIBF_Building::StaticClass(),
            TIBF_File::StaticClass(),
            TIBF_ControlAreaItem::StaticClass(),
            TIBF_ProjectInfo::StaticClass(),
            TIBF_TieredCost::StaticClass(),
            TIBF_Utility::StaticClass(),
            TIBF_OrganizationStateStore::StaticClass(),
            TIBF_UserExtension::StaticClass(),
            TIBF_Program::StaticClass(),
            TIBF_OrganizationExtensionForBuildings::StaticClass(),
            TIBF_AreaItem::StaticClass(),
            TIBF_UserLinkAssignedToUsers::StaticClass(),
            TIBF_UserLinkVisibleToUsers::StaticClass(),
            TIBF_TimeRecord::StaticClass(),
            TIBF_LibrarySyncClassState::StaticClass(),
            TIBF_LibrarySyncUserState::StaticClass(),
            TIBF_OperatingSchedule::StaticClass(),
            TIBF_ClientInfo::StaticClass(),
            TIBF_ToDo::StaticClass(),
            TIBF_BuildingInfo::StaticClass(),
            TIBF_AreaItemClassMapping::StaticClass(),
            TIBF_MappingProperty::StaticClass(),
            TIBF_AreaItemClassMappingModule::StaticClass(),
            TIBF_ValueList::StaticClass(),
            TIBF_ValueListMapping::StaticClass(),
            // known through the anchor's list
            TIBF_UserRequest::StaticClass(),
            // settings row, its parts and file states
            TCOSettings::StaticClass(),
            TCOFileState::StaticClass(),
            TCOSyncState::StaticClass(),
            TCOUserData::StaticClass(),
            TBOTableHash::StaticClass(),
        };
        for (TClass c : classes)
            orm::registerEntity(c);
        // The value itself carries no information; it gives the static something to be initialised
        // with.
        return true;
    }();
    (void)done;
}
