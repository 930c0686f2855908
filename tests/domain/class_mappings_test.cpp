// The class-mapping registries built from stored mapping rows in a real
// database file: names, data types, value lists, the per-object view, and
// rebuilds racing with lookups on another thread.
#include "domain_fixture.h"
#include "domain/class_mapping_helpers.h"
#include "platform/json/json_model.h"
#include "platform/log/logger.h"
#include "platform/rtti/typeof.h"
#include "platform/variant/variant.h"
#include <QLocale>
#include <atomic>
#include <thread>

namespace {

// The fixture's tests describe mappings in memory with rows like these, store them through one
// connection, and check what the two global registries make of them when built from a second one.
// addModule and addMapping collect the objects, storeAndBuild saves them and fills the registries,
// and the assertions then read the registries directly or through a TAreaItemClassMappingAccessor
// view of one mapping. The registries belong to the whole program rather than to a test, so a test
// calls storeAndBuild before its first lookup. Several tests share standardRows and rely on its
// totals of seven mappings and four LightFixture accessors, so a changed row there changes
// expectations in more than one place.
struct PropRow {
    const char* name;
    const char* column;
    const char* dataType;
    const char* valueList = "";
    Nullable<bool> readOnly = {};
    Nullable<bool> noHash = {};
};

// Keeps what a test builds up: the modules waiting to be saved, the second connection the
// registries read from, and the default locale to put back afterwards.
class ClassMappings : public DomainDb {
protected:
    void SetUp() override
    {
        DomainDb::SetUp();
        // A default-constructed QLocale is a copy of the current default, taken here before a test
        // can replace it.
        savedLocale = QLocale();
    }
    void TearDown() override
    {
        // The default locale is shared by the whole program and registry keys are lower-cased by
        // it, so one left at Turkish would change the lookups of later tests.
        QLocale::setDefault(savedLocale);
        DomainDb::TearDown();
    }

    // Builds one mapping with a property per row and hangs it on the module; nothing is stored
    // until storeAndBuild saves that module. The order of the rows matters, because accessors come
    // out in it and a later row on the same column changes the earlier accessor. A null target and
    // an empty one are passed on as given, so both cases can be tested.
    TIBF_AreaItemClassMapping* addMapping(TIBF_AreaItemClassMappingModule* module, const char* id,
                                          Nullable<QString> target, std::initializer_list<PropRow> props,
                                          const char* groups = "")
    {
        auto* m = new TIBF_AreaItemClassMapping();
        m->SetClassIdentifier(QString::fromUtf8(id));
        m->SetTargetType(target);
        m->SetDisplayGroups(QString::fromUtf8(groups));
        for (const PropRow& r : props) {
            auto* p = new TIBF_MappingProperty();
            p->SetName(QString::fromUtf8(r.name));
            p->SetColumnName(QString::fromUtf8(r.column));
            p->SetDataType(QString::fromUtf8(r.dataType));
            p->SetValueListClassType(QString::fromUtf8(r.valueList));
            p->SetIsReadOnly(r.readOnly);
            p->SetIsExcludeFromHash(r.noHash);
            m->Properties()->Add(p);
        }
        module->ClassMappings()->Add(m);
        return m;
    }
    TIBF_AreaItemClassMappingModule* addModule(const char* name)
    {
        auto* module = new TIBF_AreaItemClassMappingModule();
        module->SetMappingModule(QString::fromUtf8(name));
        modules.push_back(module);
        return module;
    }
    // Saves its row at once, unlike addMapping, since a value list belongs to no module. It still
    // has to be called before storeAndBuild, which flushes and then reads.
    void addValueList(const char* id, const char* column, const char* dataType)
    {
        auto* v = new TIBF_ValueListMapping();
        v->SetClassIdentifier(QString::fromUtf8(id));
        v->SetColumnName(QString::fromUtf8(column));
        v->SetDataType(QString::fromUtf8(dataType));
        om->save(v);
    }
    // Stores the rows and builds both global registries from a second
    // connection on the same file.
    void storeAndBuild()
    {
        for (auto* m : modules)
            om->save(m);
        // Everything saved so far has to reach the file before it is opened again, or the second
        // connection would build from missing rows.
        om->flush();
        other = reopen();
        GlobalValueListClassMappings().Initialize(other->om);
        GlobalAreaItemClassMappings().Initialize(other->om);
    }
    // A mix of good rows and rows the build has to drop, merge or complete. Six mappings go in and
    // five come out; three value lists go in and two come out.
    void standardRows()
    {
        addValueList("IBF_FuelType", "stringvalue", "");
        addValueList("IBF_Count", "IntegerValue", "INT32");
        // No property has this column name, so this list is the one missing from the registry.
        addValueList("IBF_Broken", "NoSuchColumn", "string");
        auto* lighting = addModule("Lighting");
        // Six property rows give four accessors: Ghost is dropped for its unknown column, and
        // WattsRenamed meets Watts on F3 and is merged into it. The merged accessor takes its name
        // and value list from the later row but keeps the Double type of the first, although the
        // later row says string. Lamps names a value list that does not exist and ends up with
        // none.
        addMapping(lighting, "LightFixture", Nullable<QString>(),
                   {{"Watts", "F3", "DOUBLE"},
                    {"Price", "F4", "currency"},
                    {"Fuel", "S100_1", "string", "IBF_FuelType", true},
                    {"Ghost", "NoSuchColumn", "string"},
                    {"Lamps", "i2", "int32", "IBF_Unknown", {}, true},
                    {"WattsRenamed", "F3", "string", "IBF_FuelType"}},
                   "General,\"Deemed Savings\" Financial ,,\"A \"\"q\"\"\"");
        addMapping(lighting, "ClientX", QStringLiteral("IBF_ClientInfo"), {{"Phone", "S100_2", "string"}});
        // The target IBF_Area is not accepted, so the whole mapping is left out.
        addMapping(lighting, "Skipped", QStringLiteral("IBF_Area"), {{"X", "S100_1", "string"}});
        // An empty target falls back to IBF_AreaItem, just as the null one of LightFixture does.
        addMapping(lighting, "Pump", QStringLiteral(""), {});
        // Differs from the first module only in case, so the two count as one when module names
        // are listed or their members gathered.
        auto* hvac = addModule("lighting");
        addMapping(hvac, "Boiler", QStringLiteral("IBF_AreaItem"), {});
        addMapping(hvac, "Chiller", QStringLiteral("IBF_BuildingInfo"), {});
    }

    QLocale savedLocale;
    std::vector<TIBF_AreaItemClassMappingModule*> modules;
    std::unique_ptr<Other> other;
};

// Flattens each accessor to name:type:column in accessor order, so one comparison checks the
// names, types, columns, order and number of accessors together.
QStringList names(const TAreaItemClassMapping& m)
{
    QStringList r;
    for (const auto& a : m.Properties())
        r << a->Name() + u':' + a->DataType() + u':' + a->RTTIProperty()->name();
    return r;
}

} // namespace

TEST_F(ClassMappings, EmptyDatabaseHasTheTwoBuiltInMappings)
{
    storeAndBuild();
    // The keys are sorted before comparing, so the test does not depend on the order the registry
    // gives them in.
    QStringList keys = GlobalAreaItemClassMappings().GetMappings();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"defaultbuildinginfomapping", "defaultclientinfomapping"}));
    for (const QString& k : keys) {
        const MappingRef m = GlobalAreaItemClassMappings().GetMapping(k);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->MappingModul(), "Default");
        EXPECT_TRUE(m->Properties().empty());
    }
    EXPECT_TRUE(GlobalValueListClassMappings().GetMappings().isEmpty());
    EXPECT_TRUE(GlobalAreaItemClassMappings().GetModuleNames().isEmpty());
}

TEST_F(ClassMappings, StoredRowsBecomeMappingsWithTheirDataTypes)
{
    standardRows();
    storeAndBuild();
    const TAreaItemClassMappings& reg = GlobalAreaItemClassMappings();
    EXPECT_EQ(reg.GetMappings().size(), 7);  // two built in, five stored; "Skipped" left out
    EXPECT_FALSE(reg.GetMapping("skipped"));
    EXPECT_FALSE(reg.GetMapping(""));

    const MappingRef m = reg.GetMapping("lIGHTfIXTURE");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ClassIdentifier(), "LightFixture");
    EXPECT_EQ(m->TargetType(), "IBF_AreaItem");
    EXPECT_EQ(m->MappingModul(), "Lighting");
    // Blanks separate, quotes group, an empty item between two commas.
    EXPECT_EQ(m->DisplayGroups(), QStringList({"General", "Deemed Savings", "Financial", "", "A \"q\""}));
    // A supported type gives the column's short type name, any other the
    // qualified one; a second row on one column renames the first accessor.
    EXPECT_EQ(names(*m), QStringList({"WattsRenamed:Nullable<System.Double>:F3",
                                      "Price:Orm.Types.Nullable<System.Double>:F4",
                                      "Fuel:Nullable<System.string>:S100_1",
                                      "Lamps:Nullable<System.Integer>:I2"}));
    const auto& props = m->Properties();
    EXPECT_TRUE(props[0]->HasValueList());
    EXPECT_EQ(props[0]->ValueListClassIdentifier(), "IBF_FuelType");
    EXPECT_TRUE(props[2]->IsReadOnly());
    EXPECT_FALSE(props[1]->IsReadOnly());
    EXPECT_FALSE(props[3]->HasValueList());
    EXPECT_TRUE(props[3]->IsExcludeFromHash());

    EXPECT_EQ(reg.GetMapping("ClientX")->TargetType(), "IBF_ClientInfo");
    EXPECT_EQ(reg.GetMapping("pump")->TargetType(), "IBF_AreaItem");
    // Module names: area-item targets only, case-insensitively distinct.
    EXPECT_EQ(reg.GetModuleNames(), QStringList({"Lighting"}));
    QStringList same = reg.GetListOfClassIdentifiersInSameModule("BOILER");
    same.sort();
    // All five stored mappings appear, ClientX and Chiller too: the target type restricts the list
    // of module names but not the members of a module.
    EXPECT_EQ(same, QStringList({"boiler", "chiller", "clientx", "lightfixture", "pump"}));
    EXPECT_TRUE(reg.GetListOfClassIdentifiersInSameModule("nothing").isEmpty());
    // The two built-in mappings form the module Default. GetModuleNames above leaves it out, as
    // neither of them targets an area item.
    EXPECT_EQ(reg.GetListOfClassIdentifiersInModule("default").size(), 2);

    // The value lists: exact keys; a column no property names is left out.
    const TValueListClassMappings& vl = GlobalValueListClassMappings();
    EXPECT_EQ(vl.GetMappings(), QStringList({"IBF_FuelType", "IBF_Count"}));
    // The row was stored with an empty data type, so the type comes from its column; IBF_Count
    // below keeps the text it was given.
    EXPECT_EQ(vl.GetMapping("IBF_FuelType")->DataType(), "System.string");
    EXPECT_EQ(vl.GetMapping("IBF_Count")->DataType(), "INT32");
    EXPECT_FALSE(vl.GetMapping("ibf_fueltype"));
    EXPECT_FALSE(vl.GetHasMapping(""));
    // The stored rows keep their data types.
    EXPECT_EQ(other->om.findAll<TIBF_MappingProperty>()[0]->DataType(), "DOUBLE");
}

// Each class of the registries answers the reflection queries about itself.
TEST_F(ClassMappings, RegistryObjectsAnswerReflectionQueriesAboutThemselves)
{
    standardRows();
    storeAndBuild();
    const MappingRef m = GlobalAreaItemClassMappings().GetMapping("LightFixture");
    ASSERT_TRUE(m);
    TAreaItemPropertyMappingAccessor& a = *m->Properties()[0];
    EXPECT_EQ(a.GetType(), TAreaItemPropertyMappingAccessor::StaticClass());
    EXPECT_EQ(a.GetType()->qualifiedName(), "ClassMappingHelpers.TAreaItemPropertyMappingAccessor");
    const rtti::Property* dataType = nullptr;
    // Property lookup ignores case, as the lower-case name shows.
    ASSERT_TRUE(a.TryGetProperty("datatype", dataType));
    EXPECT_EQ(dataType->getValue(&a).asString(), a.DataType());
    EXPECT_EQ(a.GetField("FName")->getValue(&a).asString(), "WattsRenamed");
    EXPECT_TRUE(a.HasProperty("IsReadOnly"));
    EXPECT_FALSE(a.HasMethod("Nothing"));
    const rtti::Member* member = nullptr;
    EXPECT_TRUE(a.TryGetMember("HasValueList", member));
    // An exact count, so adding a reflected field to the accessor class, or removing one, means
    // changing this number.
    EXPECT_EQ(a.GetFields().size(), 8u);

    // In a mapping GetProperties reads its own accessors.
    EXPECT_EQ(&m->GetProperties(), &m->Properties());
    // The mapping is held as const while getValue takes a non-const object; the cast is only used
    // for reading.
    EXPECT_EQ(m->GetProperty("MappingModul")->getValue(const_cast<TAreaItemClassMapping*>(m.get())).asString(),
              "Lighting");

    TAreaItemClassMappingAccessor view(QStringLiteral("lightfixture"));
    EXPECT_EQ(view.GetProperty("PropertyCount")->getValue(&view).asOrdinal(), 4);
    EXPECT_EQ(GlobalValueListClassMappings().GetMapping("IBF_Count")->GetProperty("DataType")->name(), "DataType");
    const rtti::ClassType* type = nullptr;
    EXPECT_TRUE(GlobalAreaItemClassMappings().TryGetType(type));
    EXPECT_EQ(type->name(), "TAreaItemClassMappings");
    EXPECT_EQ(GlobalValueListClassMappings().GetType()->name(), "TValueListClassMappings");

    // A parameterless method runs; one that takes arguments, or none of
    // that name, does not.
    TTemporaryValueListOverrides overrides;
    overrides.AddOverride("List", {"a"});
    // The refused call must also leave the object alone, which the next line checks by finding the
    // override still there.
    EXPECT_FALSE(overrides.TryCallParameterlessMethod("AddOverride"));
    EXPECT_TRUE(overrides.GetOverride("List").has_value());
    EXPECT_TRUE(overrides.TryCallParameterlessMethod("clear"));
    EXPECT_FALSE(overrides.GetOverride("List").has_value());
    EXPECT_EQ(overrides.GetMethods().front(), overrides.GetMethod("Clear"));  // its own first
}

TEST_F(ClassMappings, DuplicateIdentifierKeepsTheFirstMappingAndIsLogged)
{
    auto* module = addModule("M");
    addMapping(module, "Dup", Nullable<QString>(), {{"A", "F1", "double"}});
    addMapping(module, "DUP", Nullable<QString>(), {{"B", "F2", "double"}});
    // Collides with a built-in mapping instead of a stored one. Its null target would have made it
    // an IBF_AreaItem mapping, so finding IBF_ClientInfo further down proves that the built-in one
    // stayed.
    addMapping(module, "defaultClientInfoMapping", Nullable<QString>(), {});
    addMapping(module, "After", Nullable<QString>(), {});
    auto err = std::make_shared<vornlog::StdErrProvider>();
    err->Enabled = true;
    vornlog::GlobalLogger().AddProvider(err);
    // The capture spans just the build, so the log text holds what Initialize reported and nothing
    // from the setup before it.
    testing::internal::CaptureStderr();
    storeAndBuild();
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    vornlog::GlobalLogger().Clear();
    EXPECT_TRUE(log.contains("duplicate class identifier \"DUP\"")) << log.toStdString();
    EXPECT_TRUE(log.contains("duplicate class identifier \"defaultClientInfoMapping\"")) << log.toStdString();
    const MappingRef dup = GlobalAreaItemClassMappings().GetMapping("dup");
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->Properties()[0]->Name(), "A");
    EXPECT_EQ(GlobalAreaItemClassMappings().GetMapping("DefaultClientInfoMapping")->TargetType(), "IBF_ClientInfo");
    EXPECT_TRUE(GlobalAreaItemClassMappings().GetMapping("after"));
    // Two built-in mappings plus Dup and After: the duplicates add nothing, and a duplicate does
    // not stop the rows behind it from loading.
    EXPECT_EQ(GlobalAreaItemClassMappings().GetMappings().size(), 4);
}

TEST_F(ClassMappings, LowerCasingFollowsTheUsersLocale)
{
    auto* module = addModule("M");
    addMapping(module, "INSULATION", Nullable<QString>(), {});
    addMapping(module, "Ämter", Nullable<QString>(), {});
    // Has to come before the build, because the keys are lower-cased with the default locale of
    // that moment.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    storeAndBuild();
    const TAreaItemClassMappings& reg = GlobalAreaItemClassMappings();
    // Under Turkish rules a capital I lower-cases to a dotless i.
    EXPECT_TRUE(reg.GetMappings().contains(QStringLiteral("ınsulatıon")));
    EXPECT_TRUE(reg.GetMapping("INSULATION"));
    EXPECT_FALSE(reg.GetMapping("insulation"));
    EXPECT_TRUE(reg.GetMapping("äMTER"));
    // Changing the locale does not touch the stored keys. The same capitals now become
    // "insulation" with dotted letters, while the key still has dotless ones, so a registry has to
    // be rebuilt after such a change.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(reg.GetMapping("INSULATION"));
}

TEST_F(ClassMappings, ViewsOfObjects)
{
    standardRows();
    storeAndBuild();
    // A client info object finds its built-in mapping without a class identifier being set; the
    // view is valid though the mapping has no properties.
    TIBF_ClientInfo client;
    TAreaItemClassMappingAccessor clientView(&client);
    EXPECT_TRUE(clientView.IsValidMapping());
    EXPECT_EQ(clientView.PropertyCount(), 0);

    TIBF_AreaItem item;
    // This mapping exists but targets IBF_ClientInfo, while the object is an area item. The view
    // still gives the mapping, yet reports itself invalid and hides the Phone property by counting
    // zero. On such a view an index out of range gives null, where a valid view throws.
    item.SetClassIdentifier("clientx");
    TAreaItemClassMappingAccessor wrongClass(&item);
    EXPECT_FALSE(wrongClass.IsValidMapping());
    ASSERT_NE(wrongClass.Mapping(), nullptr);
    EXPECT_EQ(wrongClass.PropertyCount(), 0);
    EXPECT_EQ(wrongClass.GetPropertyAccessor(-1), nullptr);
    // A view made from a name has no object whose class could disagree with the target, so the
    // same mapping is valid here.
    EXPECT_TRUE(TAreaItemClassMappingAccessor(QStringLiteral("ClientX")).IsValidMapping());
    EXPECT_FALSE(TAreaItemClassMappingAccessor(static_cast<const TBOBaseObject*>(nullptr)).IsValidMapping());

    item.SetClassIdentifier("LightFixture");
    TAreaItemClassMappingAccessor view(&item);
    ASSERT_TRUE(view.IsValidMapping());
    EXPECT_EQ(view.PropertyCount(), 4);
    // The values just outside the valid range of 0 to 3.
    for (int bad : {-1, 4})
        EXPECT_THROW(view.GetPropertyAccessor(bad), EArgumentOutOfRangeException);
    EXPECT_EQ(view.GetPropertyAccessorByString("PRICE")->RTTIProperty()->name(), "F4");
    EXPECT_EQ(view.GetPropertyNameByColumnName("s100_1"), "Fuel");
    // A column that no property maps gives an empty name rather than an error.
    EXPECT_EQ(view.GetPropertyNameByColumnName("S100_9"), "");
    const rtti::Property* f4 = TIBF_AreaItem::StaticClass()->findProperty("F4");
    EXPECT_EQ(view.GetPropertyAccessorByRTTIProperty(f4)->Name(), "Price");

    // Script values by data type; a value that does not convert is ignored.
    const TAreaItemPropertyMappingAccessor* watts = view.GetPropertyAccessor(0);
    // The accessor's Double type decides the conversion: the text "12.5" is stored as the number
    // 12.5, and "abc" afterwards leaves that number in place. Null is not treated as a failed
    // conversion; it clears the field.
    watts->SetValue(&item, Variant(QStringLiteral("12.5")));
    EXPECT_EQ(item.F(3).valueOrDefault(), 12.5);
    watts->SetValue(&item, Variant(QStringLiteral("abc")));
    EXPECT_EQ(item.F(3).valueOrDefault(), 12.5);
    Variant null;
    null.setNull();
    watts->SetValue(&item, null);
    EXPECT_FALSE(item.F(3).hasValue());
    view.GetPropertyAccessor(2)->SetValue(&item, rtti::Value::from(Nullable<QString>(QStringLiteral("Gas"))));
    EXPECT_EQ(view.GetPropertyAccessor(2)->GetValue(&item).as<Nullable<QString>>().valueOrDefault(), "Gas");
}

TEST_F(ClassMappings, ValueListStringsComeFromTheProgram)
{
    standardRows();
    storeAndBuild();
    TIBF_Program program;
    // Type names are matched exactly and the first match wins: the lower-case entry is passed
    // over, the second gives Gas and Oil, and the third is ignored.
    program.SetValueListValues(
        R"({"items":[{"ValueListTypeName":"ibf_fueltype","Values":["x"]},)"
        R"({"ValueListTypeName":"IBF_FuelType","Values":["Gas","Oil"]},)"
        R"({"ValueListTypeName":"IBF_FuelType","Values":["late"]}]})");
    program.SetValueListOverrideManualEntries(R"({"items":[{"ValueListTypeName":"IBF_FuelType","value":true}]})");
    TAreaItemClassMappingAccessor view(QStringLiteral("LightFixture"));
    bool manual = false;
    // Accessor 0 is the merged F3 one, so its value list comes from the WattsRenamed row. The
    // manual flag is an output, read from the program's override entries under the same type name.
    EXPECT_EQ(view.GetPropertyAccessor(0)->GetValueListStrings(&program, manual), QStringList({"Gas", "Oil"}));
    EXPECT_TRUE(manual);
    // No value list: empty, and the accessor's own flag.
    manual = true;
    // The flag was set to true just before, so finding false afterwards shows that the call writes
    // it even when there is no list.
    EXPECT_TRUE(view.GetPropertyAccessor(1)->GetValueListStrings(&program, manual).isEmpty());
    EXPECT_FALSE(manual);
    EXPECT_TRUE(GetProgramValueListStrings(nullptr, "IBF_FuelType", manual).isEmpty());
    // A JSON null counts as no lists at all, whereas the array below is JSON of the wrong shape
    // and raises an error.
    program.SetValueListValues("null");
    EXPECT_TRUE(GetProgramValueListStrings(&program, "IBF_FuelType", manual).isEmpty());
    program.SetValueListValues("[1]");
    EXPECT_THROW(GetProgramValueListStrings(&program, "IBF_FuelType", manual), EConversionError);
}

TEST(CommaText, SplitsLikeAStringList)
{
    // Each text is paired with the items it must give. Blanks alone give no item, but a comma at
    // either end gives an empty one. A quote opens a group only at the start of an item, so x"y"
    // keeps its quotes, and a group that is never closed runs to the end of the text.
    struct Case {
        const char* text;
        QStringList items;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a,b", {"a", "b"}},
        {"a b", {"a", "b"}},
        {" a , b ", {"a", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"open", {"open"}},
        {"x\"y\"", {"x\"y\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
}

// Rebuilds on one thread while another looks mappings up and walks views:
// every reader sees a whole registry and nothing it holds is freed. The
// rebuilds go on until the reader has made its passes, however the two
// threads are scheduled (one core, a busy machine).
TEST_F(ClassMappings, RebuildsRaceLookupsSafely)
{
    standardRows();
    storeAndBuild();
    constexpr int kPasses = 200;
    constexpr int kMinRebuilds = 20;
    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    // The reader only counts its failures; the single assertion is made after the join, on the
    // test's own thread.
    std::atomic<int> broken{0};
    std::thread reader([&] {
        TIBF_AreaItem item;
        item.SetClassIdentifier("LightFixture");
        while (!done.load()) {
            // A new view each pass, so that lookups keep meeting new registries. The view and the
            // key list may come from different rebuilds, which does no harm because each rebuild
            // reads the same rows.
            TAreaItemClassMappingAccessor view(&item);
            const QStringList keys = GlobalAreaItemClassMappings().GetMappings();
            // The order of these checks matters: accessor 3 is asked for only once the view is
            // known to be valid with four properties. An index out of range would throw, and an
            // exception leaving the thread's function ends the whole program.
            if (!(view.IsValidMapping() && keys.size() == 7 && view.PropertyCount() == 4
                  && view.GetPropertyAccessor(3)->Name() == u"Lamps"
                  && GlobalValueListClassMappings().GetHasMapping("IBF_FuelType")))
                broken.fetch_add(1);
            passes.fetch_add(1);
        }
    });
    int rebuilds = 0;
    // Both minimums must be met: with 20 rebuilds done but only 50 passes made, the loop goes on
    // until the reader reaches 200.
    while (rebuilds < kMinRebuilds || passes.load() < kPasses) {
        // Only this thread uses the second connection; the reader touches nothing but the
        // registries and its own objects.
        GlobalValueListClassMappings().Initialize(other->om);
        GlobalAreaItemClassMappings().Initialize(other->om);
        ++rebuilds;
    }
    // Stops the reader at its next loop test. The join must follow before the counters are read,
    // so that its last pass is included.
    done.store(true);
    reader.join();
    EXPECT_EQ(broken.load(), 0) << "of " << passes.load() << " passes during " << rebuilds << " rebuilds";
}
