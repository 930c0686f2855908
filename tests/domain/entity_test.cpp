// Setter kinds, defaults and computed values of the entity classes, and the
// reflection helper.
#include "common/qstring_print.h"
#include "domain/models/dynamic_visibility.h"
#include "domain/entities.h"
#include "domain/reflection_helper.h"
#include "domain/secret_store.h"
#include "platform/orm/attributes.h"
#include "platform/orm/mapping.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Records the change reports of its entity class.
template<class E>
class Recording : public E {
public:
    // Reports in the order they arrive, each holding the property name and the differs flag, so a
    // test can check order and count as well as content.
    std::vector<std::pair<QString, bool>> calls;
    // The base version is not called, so whatever E itself does in PropertyChanged does not run on
    // a Recording object.
    void PropertyChanged(const QString& name, bool differs) override { calls.emplace_back(name, differs); }
};

// Counts from 1 up to and including last, so numbered("B", 3) gives B1, B2, B3; a last below 1
// gives an empty list.
QStringList numbered(const char* prefix, int last)
{
    QStringList r;
    for (int i = 1; i <= last; ++i)
        r << QString::fromLatin1(prefix) + QString::number(i);
    return r;
}

// Properties whose setter does not report: silent and ignoring ones.
const std::map<QString, QStringList>& quietProperties()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // and iterators into the map stay valid for callers.
    static const std::map<QString, QStringList> m = [] {
        std::map<QString, QStringList> q;
        q["TIBF_File"] = {"LastModifiedDate", "Configuration", "History", "AuditScriptData"};
        q["TIBF_Area"] = {"LastModifiedDate", "Configuration", "History", "AllowedClassMappingModule"};
        q["TIBF_ControlAreaItem"] = {"AreaItemLinkID"};
        // The parts are joined into one list: 2 single names, 5 SExpressions and 30 B names make
        // 37 quiet properties. A setter that starts or stops reporting needs its name removed or
        // added here.
        q["TIBF_ProjectInfo"] = QStringList{"Notes", "SUnlimited_1"} + numbered("SExpressions", 5) + numbered("B", 30);
        q["TIBF_ClientInfo"] = QStringList{"Notes"} + numbered("SExpressions", 5) + numbered("B", 30);
        q["TIBF_Program"] = QStringList{"AuditScriptItems", "ClientInfoScripts", "BuildingInfoScripts",
                                        "AreaItemScripts", "ProjectInfoScripts"}
                            + numbered("SExpressionsBuildingInfoForNewFiles", 5)
                            + numbered("SExpressionsClientInfoForNewFiles", 5);
        q["TIBF_ToDo"] = {"IsAuditStep", "AuditStepDetailText", "AuditStepHTMLText", "AuditStepTitle",
                          "AuditStepStateData", "AuditStepScript"};
        q["TIBF_TimeRecord"] = {"UsageTime", "SyncDate", "Source", "Backlink"};
        q["TIBF_LibrarySyncClassState"] = {"ClassName", "State"};
        q["TIBF_LibrarySyncUserState"] = {"LastSyncDate"};
        q["TIBF_AreaItem"] = QStringList{"MustBeChanged", "LastModifiedDate", "Configuration", "History",
                                         "NeedsIdentification"} + numbered("B", 50);
        q["TIBF_BuildingInfo"] = QStringList{"Notes"} + numbered("B", 50);
        q["TIBF_UserExtension"] = {"SyncUserState", "MobileAppID", "MobileDeviceName"};
        q["TIBF_OrganizationExtensionForBuildings"] = {"BusinessType", "BusinessFunction"};
        q["TIBF_ValueList"] = {"Organization"};
        return q;
    }();
    return m;
}

// Every writable property written with the value it holds: notifying
// setters report their own name with differs false, the others nothing.
template<class E>
void checkSetterKinds(bool allQuiet = false)
{
    // The same assertions run for many classes, so the trace puts the class name into each failure
    // message.
    SCOPED_TRACE(E::StaticClass()->name().toStdString());
    Recording<E> obj;
    // A class without an entry gets an empty list, which means that each of its writable
    // properties must report, unless allQuiet is set.
    const auto it = quietProperties().find(E::StaticClass()->name());
    const QStringList quiet = it == quietProperties().end() ? QStringList() : it->second;
    int writable = 0;
    for (const rtti::Property* p : E::StaticClass()->properties()) {
        if (!p->isWritable())
            continue;
        ++writable;
        // Reports left over from the previous property would break the check for exactly one
        // report, so the list is emptied before each write.
        obj.calls.clear();
        // The value just read is written straight back. Nothing changes, so a notifying setter
        // must still report, but with differs false.
        p->setValue(&obj, p->getValue(&obj));
        if (allQuiet || quiet.contains(p->name())) {
            EXPECT_TRUE(obj.calls.empty()) << p->name().toStdString();
        } else {
            // This has to be an ASSERT, since the next two lines read calls[0]. It leaves only
            // this helper, so the calling test goes on with its next class.
            ASSERT_EQ(obj.calls.size(), 1u) << p->name().toStdString();
            EXPECT_EQ(obj.calls[0].first, p->name());
            EXPECT_FALSE(obj.calls[0].second) << p->name().toStdString();
        }
    }
    // Without this check, a class with no writable properties would skip the loop body and pass
    // with nothing tested.
    EXPECT_GT(writable, 0);
    // A quiet name that is misspelt or no longer exists would never match in the loop above, so
    // each one must be found on the class.
    for (const QString& name : quiet)
        EXPECT_NE(E::StaticClass()->findProperty(name), nullptr) << name.toStdString();
}

} // namespace

TEST(Entities, SetterKindsPerClass)
{
    checkSetterKinds<TICF_Organization>();
    checkSetterKinds<TICF_OrganizationInformationItem>();
    checkSetterKinds<TICF_OrganizationExtension>();
    checkSetterKinds<TICF_ErrorLogEntry>();
    checkSetterKinds<TIBF_Area>();
    checkSetterKinds<TIBF_Building>();
    checkSetterKinds<TIBF_File>();
    checkSetterKinds<TIBF_ControlAreaItem>();
    checkSetterKinds<TIBF_ProjectInfo>();
    checkSetterKinds<TIBF_TieredCost>();
    checkSetterKinds<TIBF_Utility>();
    checkSetterKinds<TIBF_OrganizationStateStore>();
    checkSetterKinds<TIBF_UserExtension>();
    checkSetterKinds<TIBF_Program>();
    checkSetterKinds<TIBF_AreaItem>();
    checkSetterKinds<TIBF_UserLinkAssignedToUsers>();
    checkSetterKinds<TIBF_UserLinkVisibleToUsers>();
    checkSetterKinds<TIBF_TimeRecord>();
    checkSetterKinds<TIBF_LibrarySyncClassState>();
    checkSetterKinds<TIBF_LibrarySyncUserState>();
    checkSetterKinds<TIBF_OperatingSchedule>();
    checkSetterKinds<TIBF_ClientInfo>();
    checkSetterKinds<TIBF_ToDo>();
    checkSetterKinds<TIBF_BuildingInfo>();
    checkSetterKinds<TIBF_AreaItemClassMapping>();
    checkSetterKinds<TIBF_MappingProperty>();
    checkSetterKinds<TIBF_AreaItemClassMappingModule>();
    checkSetterKinds<TIBF_ValueList>();
    checkSetterKinds<TIBF_ValueListMapping>();
    checkSetterKinds<TIBF_UserRequest>();
    // With true, the writable properties of these classes must all stay silent, whatever
    // quietProperties() holds for them.
    checkSetterKinds<TCOSettings>(true);
    checkSetterKinds<TCOSyncState>(true);
    checkSetterKinds<TCOUserData>(true);
    checkSetterKinds<TCOFileState>(true);
    checkSetterKinds<TBOTableHash>(true);
}

TEST(Entities, DiffersFollowsTheComparisonRules)
{
    Recording<TIBF_Utility> u;
    // Cost starts as null, so the four writes are null to null (false), null to 0.0 (true), 0.0 to
    // 0.0 (false) and 0.0 to null (true). Null and zero therefore count as different values.
    u.SetCost(Nullable<double>());
    u.SetCost(0.0);
    u.SetCost(0.0);
    u.SetCost(Nullable<double>());
    u.SetName(QStringLiteral("gas"));
    // A change of case alone counts as a difference, so "gas" to "Gas" reports true.
    u.SetName(QStringLiteral("Gas"));
    const std::vector<std::pair<QString, bool>> expected = {
        {"Cost", false}, {"Cost", true}, {"Cost", false}, {"Cost", true}, {"Name", true}, {"Name", true}};
    EXPECT_EQ(u.calls, expected);

    Recording<TIBF_AreaItem> item;
    TIBF_Area area;
    item.SetArea(&area);
    // Object references compare by identity here: the first write goes from none to &area and
    // differs, the second sets the same pointer and does not.
    item.SetArea(&area);
    // This setter ignores its argument: the getter still gives false afterwards, and no third
    // report joins the two for Area.
    item.SetNeedsIdentification(true);
    EXPECT_FALSE(item.NeedsIdentification());
    EXPECT_EQ(item.calls, (std::vector<std::pair<QString, bool>>{{"Area", true}, {"Area", false}}));
    // Assigning through the setter also marks the reference field as loaded.
    EXPECT_TRUE(item.FArea.isLoaded());

    Recording<TIBF_ValueList> vl;
    TICF_Organization org;
    // Another ignoring setter: the organization passed in is dropped, so the getter stays null and
    // nothing is reported.
    vl.SetOrganization(&org);
    EXPECT_EQ(vl.Organization(), nullptr);
    EXPECT_TRUE(vl.calls.empty());
}

TEST(Entities, DefaultsAndComputedValues)
{
    TIBF_File f;
    EXPECT_EQ(f.FileType(), SiteAssessmentData);
    EXPECT_EQ(f.FileState(), New);
    // With no file ID the part before the slash is empty, and the unset index is shown as 1.
    EXPECT_EQ(f.FullFileID(), QStringLiteral("/SA-1"));
    EXPECT_EQ(f.Areas()->Count(), 0);
    EXPECT_EQ(f.ClientInfo(), nullptr);
    // The number shown is the index plus one, with null taken as 0: null gives 1, 2 gives 3 and -5
    // gives -4, which yields the double minus in "VE--4". InstallationDataNoTransformations has no
    // letters of its own, so only "-3" follows the slash.
    const struct { TEnumFileType type; Nullable<int> index; const char* expected; } ids[] = {
        {ProposalData, {}, "F-1042/PL-1"},
        {InstallationDataNoTransformations, 2, "F-1042/-3"},
        {VerificationData, -5, "F-1042/VE--4"},
    };
    for (const auto& c : ids) {
        f.SetFileID(QStringLiteral("F-1042"));
        f.SetFileType(c.type);
        f.SetFileTypeIndex(c.index);
        EXPECT_EQ(f.FullFileID(), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(f.GetRealPowerDensities(), QStringLiteral("[]"));

    TIBF_Area a;
    a.SetWidth(12.5);
    a.SetDepth(8.0);
    // The area is width times depth, 12.5 * 8.0 = 100.
    EXPECT_EQ(a.SquareFeet(), Nullable<double>(100.0));
    a.SetWidth(0.0);
    a.SetDepth(Nullable<double>());
    // A null depth makes the result null even though the width is 0.0; it is not treated as zero.
    EXPECT_TRUE(a.SquareFeet().isNull());

    TCOSettings s;
    EXPECT_EQ(s.CameraIndex(), Nullable<int>(0));
    EXPECT_EQ(s.SiteAssessmentDaysFromNow(), Nullable<int>(2));
    EXPECT_TRUE(s.AppID().isNull());
    EXPECT_EQ(s.SyncState(), nullptr);
    // An unset single reference such as SyncState is null, while a list property gives an
    // existing, empty list.
    EXPECT_EQ(s.FileStates()->Count(), 0);

    TIBF_TimeRecord r;
    EXPECT_EQ(r.Source(), VORN);

    // An entity frees its list objects, not their items.
    auto* row = new TCOSettings();
    auto* state = new TCOFileState();
    row->FileStates()->Add(state);
    // The list pointer is saved while the row still exists. After the delete it dangles, so it may
    // only be looked up as an address and never followed.
    TObject* list = row->FileStates();
    delete row;
    EXPECT_FALSE(rtti::live::contains(list));
    EXPECT_TRUE(rtti::live::contains(state));
    // The item outlived the row and its list, so the test still has to free it.
    delete state;
}

TEST(Entities, ClassifiedEntityHooks)
{
    TIBF_ClientInfo ci;
    EXPECT_EQ(ci.GetClassIdentifier(), QStringLiteral("DefaultClientInfoMapping"));
    ci.SetClassIdentifier(QString());
    // Setting an empty identifier brings the default back instead of storing an empty one.
    EXPECT_EQ(ci.GetClassIdentifier(), QStringLiteral("DefaultClientInfoMapping"));
    ci.SetClassIdentifier(QStringLiteral("Client"));
    EXPECT_EQ(ci.GetClassIdentifier(), QStringLiteral("Client"));
    ci.SetSExpressions(2, QStringLiteral("x := 1"));
    ci.SetSExpressions(3, QString());
    // Empty expressions are left out of the result: slot 2 holds text and slot 3 does not, so the
    // list has one element and slot numbers are lost.
    EXPECT_EQ(ci.GetSExpressions(), QStringList{QStringLiteral("x := 1")});
    // The getter hands over an object that the caller must free, hence the unique_ptr.
    std::unique_ptr<JSONDynamicVisibilities> dv(ci.GetDynamicVisibilities());
    ASSERT_NE(dv, nullptr);
    EXPECT_TRUE(dv->items.empty());

    TIBF_BuildingInfo bi;
    EXPECT_EQ(bi.GetClassIdentifier(), QStringLiteral("DefaultBuildingInfoMapping"));
    bi.SetClassIdentifier(QStringLiteral("  "));
    // Only an empty identifier falls back to the default; blanks are kept as they are.
    EXPECT_EQ(bi.GetClassIdentifier(), QStringLiteral("  "));
    TIBF_ProjectInfo pi;
    // TIBF_ProjectInfo and TIBF_AreaItem have no default identifier, unlike the client and
    // building classes above.
    EXPECT_EQ(pi.GetClassIdentifier(), QString());
    TIBF_AreaItem item;
    EXPECT_EQ(item.GetClassIdentifier(), QString());
    item.SetSExpressions(10, QStringLiteral("last"));
    EXPECT_EQ(item.GetSExpressions(), QStringList{QStringLiteral("last")});
    TBOBaseObject plain;
    EXPECT_EQ(plain.GetClassIdentifier(), QString());
    // The base class gives null for the visibilities, where a classified entity without any gives
    // an empty object.
    EXPECT_EQ(plain.GetDynamicVisibilities(), nullptr);
}

// The dynamic-visibility hooks are found by reflection on every entity and
// reach the class's own override: a classified entity takes the value it is
// given and hands it back, any other hands back none.
TEST(Entities, DynamicVisibilityHooksAreFoundByReflectionOnEveryEntity)
{
    // Fills the registry that the loop walks. The ReflectionHelper test calls it as well, so it
    // must bear being called more than once in a process.
    RegisterDomainEntities();
    ASSERT_FALSE(orm::registeredEntities().empty());
    const std::set<QString> classified = {"TIBF_ClientInfo", "TIBF_ProjectInfo", "TIBF_BuildingInfo",
                                          "TIBF_AreaItem"};
    JSONDynamicVisibilities value;
    value.AddOrModifyColor(QStringLiteral("Width"), 255);
    size_t classifiedSeen = 0;
    for (TClass cls : orm::registeredEntities()) {
        SCOPED_TRACE(cls->name().toStdString());
        const rtti::Method* get = cls->findMethod(QStringLiteral("GetDynamicVisibilities"));
        const rtti::Method* set = cls->findMethod(QStringLiteral("SetDynamicVisibilities"));
        ASSERT_NE(get, nullptr);
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(cls->hasFactory());
        std::unique_ptr<TObject> entity(cls->create());
        // The same stack object is passed to each entity in turn, so a setter must not take
        // ownership of it or free it.
        std::vector<rtti::Value> args{rtti::Value::fromObject(&value, JSONDynamicVisibilities::StaticClass())};
        set->invoke(entity.get(), args);
        // The returned object belongs to the caller and is freed at the end of each round;
        // visibilities below only borrows it.
        std::unique_ptr<TObject> back(get->invoke(entity.get(), {}).asObject());
        auto* visibilities = dynamic_cast<JSONDynamicVisibilities*>(back.get());
        if (classified.count(cls->name())) {
            ++classifiedSeen;
            ASSERT_NE(visibilities, nullptr);
            // Stored under "Width" and read as "width": the lookup ignores case.
            EXPECT_EQ(visibilities->GetBackgroundColor(QStringLiteral("width")), 255u);
        } else {
            EXPECT_EQ(back, nullptr);
        }
    }
    // Proves that all four classified classes were really registered and visited; a missing one
    // would otherwise go unnoticed.
    EXPECT_EQ(classifiedSeen, classified.size());
}

TEST(Entities, PasswordStaysOutOfTheRow)
{
    TCOSettings s;
    s.SetUsername(QStringLiteral("ann"));
    s.SetPassword(QString());
    EXPECT_EQ(s.Password(), QString());
    s.SetPassword(QStringLiteral("s3cret"));
    // The row's own password field stays empty after the set, so the password cannot be written
    // out with the row.
    EXPECT_TRUE(s.FIBLite_Password.isEmpty());
    TCOSettings again;
    again.SetUsername(QStringLiteral("ann"));
    // A second object that was given only the same user name reads the password back, so the value
    // is held outside the object.
    EXPECT_EQ(again.Password(), QStringLiteral("s3cret"));
}

TEST(DynamicVisibilities, FirstEntryReadsLastEntryChanges)
{
    JSONDynamicVisibilities v;
    // A name without an entry counts as visible and has background colour 0.
    EXPECT_TRUE(v.IsVisible(QStringLiteral("x")));
    EXPECT_EQ(v.GetBackgroundColor(QStringLiteral("x")), 0u);
    v.AddOrModifyColor(QStringLiteral("Width"), 255);
    v.AddOrModify(QStringLiteral("WIDTH"), false);
    // Names are stored in lower case, so "Width" and "WIDTH" share one entry. Changing the
    // visibility leaves the colour 255 set before it.
    ASSERT_EQ(v.items.size(), 1u);
    EXPECT_EQ(v.items[0]->mappedPropertyName, QStringLiteral("width"));
    EXPECT_FALSE(v.IsVisible(QStringLiteral("width")));
    EXPECT_EQ(v.GetBackgroundColor(QStringLiteral("Width")), 255u);
    auto* dup = new JSONDynamicVisibility;
    dup->mappedPropertyName = QStringLiteral("width");
    dup->isVisible = true;
    // Pushed directly into items, because AddOrModify would have changed the existing entry
    // instead of adding a second one with the same name.
    v.items.push_back(dup);
    v.AddOrModify(QStringLiteral("Width"), false);
    // With two entries named "width", the change lands on the last one: items[1] goes from true to
    // false.
    EXPECT_FALSE(v.items[1]->isVisible);
    EXPECT_FALSE(v.IsVisible(QStringLiteral("width")));
}

TEST(ReflectionHelper, Queries)
{
    RegisterDomainEntities();
    EXPECT_EQ(FindAnchorEntityClass(), TIBF_UserExtension::StaticClass());
    EXPECT_EQ(FindRttiTypeByName(QStringLiteral("TIBF_AreaItem")), TIBF_AreaItem::StaticClass());
    // Type lookup is case sensitive, while the property lookup below finds ClassIdentifier by its
    // lower-case name.
    EXPECT_EQ(FindRttiTypeByName(QStringLiteral("tibf_areaitem")), nullptr);
    EXPECT_TRUE(IsGenericListType(TList<TIBF_File>::StaticClass()));
    EXPECT_FALSE(IsGenericListType(TIBF_File::StaticClass()));
    EXPECT_FALSE(IsGenericListType(nullptr));

    TIBF_AreaItem item;
    EXPECT_NE(ReflectionGetProperty(&item, QStringLiteral("classidentifier")), nullptr);
    EXPECT_EQ(ReflectionGetProperty(nullptr, QStringLiteral("Name")), nullptr);
    EXPECT_TRUE(ReflectionGetFields(nullptr).empty());
    EXPECT_TRUE(HasField(&item, QStringLiteral("FS100_50")));
    // The numbered fields end at 50, so the pair of checks pins the upper bound.
    EXPECT_FALSE(HasField(&item, QStringLiteral("FS100_51")));
    EXPECT_TRUE(HasProperty(&item, QStringLiteral("SExpressions10")));
    // PropertyChanged exists but takes two parameters, so the helper returns false instead of
    // calling it.
    EXPECT_FALSE(TryCallParameterlessMethod(&item, QStringLiteral("PropertyChanged")));
    EXPECT_TRUE(TryCallParameterlessMethod(&item, QStringLiteral("ResetIsChanged")));
    EXPECT_FALSE(TryCallParameterlessMethod(nullptr, QStringLiteral("ResetIsChanged")));

    // The anchor's attribute counts for a class derived from it; the chain
    // lists the class's own attributes first.
    EXPECT_TRUE(HasClassAttributeOfKind(TIBF_UserExtension::StaticClass(), AnchorAttribute::StaticClass()));
    EXPECT_FALSE(HasClassAttributeOfKind(TICF_UserExtension::StaticClass(), AnchorAttribute::StaticClass()));
    const auto chain = GetClassChainAttributesOfKind(TIBF_UserExtension::StaticClass(),
                                                     DisplayNameAttribute::StaticClass());
    ASSERT_EQ(chain.size(), 2u);
    const rtti::Property* tf = TIBF_UserExtension::StaticClass()->findProperty(QStringLiteral("TransferFiles"));
    EXPECT_EQ(GetPropertyAttributesOfKind(tf, PortalSyncInAttribute::StaticClass()).size(), 1u);
    const rtti::Field* prog = TIBF_File::StaticClass()->findField(QStringLiteral("FProgram"));
    // This attribute sits on the field FProgram, so it is looked up through findField and not
    // through a property.
    EXPECT_TRUE(prog->hasAttribute<SyncOIDOnlyAttribute>());
    const rtti::Property* cap = TIBF_Area::StaticClass()->findProperty(QStringLiteral("S100_7"));
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->attribute<StringSizeAttribute>()->size, 100);
    // The organisation extension's value-list properties.
    for (const char* name : {"BusinessType", "BusinessFunction"}) {
        const rtti::Property* p = TIBF_OrganizationExtensionForBuildings::StaticClass()->findProperty(name);
        ASSERT_NE(p->attribute<ValueListAttribute>(), nullptr) << name;
        // The expected type name is a fixed prefix plus the property name, for example
        // IBF_VL_OrganizationBusinessType.
        EXPECT_EQ(p->attribute<ValueListAttribute>()->typeName,
                  QStringLiteral("IBF_VL_Organization") + QString::fromLatin1(name));
        EXPECT_TRUE(p->attribute<ValueListAttribute>()->allowManualEntries);
        EXPECT_TRUE(p->attribute<VisibleInDetailViewAttribute>()->visible);
        EXPECT_TRUE(p->attribute<VisibleInListViewAttribute>()->visible);
    }
    EXPECT_EQ(TIBF_OrganizationExtensionForBuildings::StaticClass()
                  ->findProperty(QStringLiteral("BusinessFunction"))->attribute<DisplayNameAttribute>()->name,
              QStringLiteral("Business Function"));
}

TEST(Entities, DynamicVisibilitiesTravelAsJsonText)
{
    TIBF_AreaItem item;
    JSONDynamicVisibilities v;
    v.AddOrModifyColor(QStringLiteral("Width"), 255);
    item.SetDynamicVisibilities(&v);
    // The getter builds a separate object from the stored text, so it is freed here independently
    // of v.
    std::unique_ptr<JSONDynamicVisibilities> back(item.GetDynamicVisibilities());
    ASSERT_EQ(back->items.size(), 1u);
    EXPECT_EQ(back->items[0]->mappedPropertyName, QStringLiteral("width"));
    EXPECT_EQ(back->GetBackgroundColor(QStringLiteral("WIDTH")), 255u);

    // No text or an empty one gives an empty list; blanks and "null" none.
    TIBF_ClientInfo ci;
    std::unique_ptr<JSONDynamicVisibilities> none(ci.GetDynamicVisibilities());
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->items.empty());
    for (const char* text : {"", "  ", "null"}) {
        ci.SetDynamicVisibility(QString::fromLatin1(text));
        std::unique_ptr<JSONDynamicVisibilities> got(ci.GetDynamicVisibilities());
        // The test *text == 0 holds only for the empty string, so "" must give an object and the
        // other two texts must give null.
        EXPECT_EQ(got != nullptr, *text == 0) << text;
    }
    // Valid JSON, but the array element is a number where an object is needed, so reading it must
    // throw.
    ci.SetDynamicVisibility(QStringLiteral("[1]"));
    try {
        // The getter is expected to throw before the delete runs; should it return instead, the
        // result is freed and the next line records the failure.
        delete ci.GetDynamicVisibilities();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The input value is not a valid Object"));
    }
}
