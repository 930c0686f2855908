#include "audit_fixture.h"
#include "domain/entities.h"
#include "domain/models/locale_case.h"
#include <array>
#include <tuple>

TIBF_Area* AuditFixture::addArea(const QString& name, const QString& compareId)
{
    auto* a = make<TIBF_Area>();
    a->SetName(name);
    if (!compareId.isEmpty())
        a->SetCompareID(QUuid(compareId));
    a->SetFile(file);
    file->Areas()->Add(a);
    areas.push_back(a);
    return a;
}

TIBF_AreaItem* AuditFixture::addItem(TIBF_Area* area, const QString& classIdentifier, const QString& name,
                                     const QString& id)
{
    auto* i = make<TIBF_AreaItem>();
    i->ID = QUuid(id);
    i->SetClassIdentifier(classIdentifier);
    i->SetName(name);
    i->SetArea(area);
    area->AreaItems()->Add(i);
    items.push_back(i);
    return i;
}

void AuditFixture::map(const QString& classIdentifier, TClass target,
                       std::initializer_list<std::pair<const char*, const char*>> nameToColumn)
{
    projectimport::ClassMapping m;
    m.targetClass = target;
    for (const auto& [name, column] : nameToColumn)
        m.properties.push_back({QString::fromUtf8(name), target->findProperty(QString::fromLatin1(column))});
    mappings[models::localeLower(classIdentifier)] = std::move(m);
}

AuditFixture::AuditFixture()
{
    file = make<TIBF_File>();
    auto* client = make<TIBF_ClientInfo>();
    client->SetCompany(QStringLiteral("ACME"));
    client->SetZip(QStringLiteral("50667"));
    client->SetClassIdentifier(QStringLiteral("Commercial Client"));
    client->SetS100_(1, QStringLiteral("Zoë Núñez"));
    client->SetI(1, 25);
    file->SetClientInfo(client);
    auto* building = make<TIBF_BuildingInfo>();
    building->SetBuildingType(QStringLiteral("Bürogebäude"));
    file->SetBuildingInfo(building);
    file->SetSelectedFundingSources(QStringLiteral("Fund A"));
    file->SetGlobalScriptProperties(QStringLiteral("{\"items\":[{\"name\":\"Season\",\"value\":\"Winter\"}]}"));
    const std::array<std::tuple<const char*, const char*, double>, 3> utilities{
        {{"Electricity", "Stadtwerke Köln", 12000}, {"Gas", "GasAG", -1}, {"Water", "Wasserwerk", 310.5}}};
    for (const auto& [fuel, name, usage] : utilities) {
        auto* u = make<TIBF_Utility>();
        u->SetFuelType(QString::fromUtf8(fuel));
        u->SetName(QString::fromUtf8(name));
        if (usage >= 0)
            u->SetUsage(usage);
        u->SetFile(file);
        file->Utilities()->Add(u);
    }

    program = make<TIBF_Program>();
    program->SetTitle(QStringLiteral("Förderprogramm 2026"));
    program->SetProgramLookupTables(QString::fromUtf8(
        R"({"simpleTables":[{"name":"Rates","items":[{"key":"ABC","value":"12.5"},{"key":"abc","value":"second"},)"
        R"({"key":"Straße","value":"7"}]},{"name":"RATES","items":[{"key":"X","value":"1"}]}],)"
        R"("dualTables":[{"name":"Duct Sealing Electricity","items":[{"keyPrimary":"Boiler","keySecondary":"CCF","value":"42"}]},)"
        R"({"name":"rates","items":[{"keyPrimary":"A","keySecondary":"B","value":"0"}]}]})"));
    program->SetValueListValues(QString::fromUtf8(
        R"({"items":[{"ValueListTypeName":"DuctlessTypes","Values":["Mini-split","Multi-split"]},)"
        R"({"ValueListTypeName":"Glazing","Values":["Einfach","Dreifach"]}]})"));
    file->SetProgram(program);

    TIBF_Area* kitchen = addArea(QStringLiteral("Küche"), QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
    kitchen->SetAreaType(QStringLiteral("Kitchen"));
    kitchen->SetWidth(10);
    kitchen->SetDepth(12);
    kitchen->SetTags(QStringLiteral("hidden"));
    TIBF_Area* cellar = addArea(QStringLiteral("Keller"), QStringLiteral("{22222222-2222-2222-2222-222222222222}"));
    cellar->SetAreaCount(2);

    TIBF_AreaItem* ductless = addItem(kitchen, QStringLiteral("Ductless"), QStringLiteral("Klima Süd"),
                                      QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}"));
    ductless->SetS100_(1, QStringLiteral("Mini-split"));
    ductless->SetF(1, 12.3456);
    ductless->SetI(1, 3);
    ductless->SetB(1, true);
    ductless->SetF(2, 45123);
    ductless->SetSExpressions(1, QStringLiteral("a > 1"));
    ductless->SetSExpressions(3, QStringLiteral("b"));
    ductless->SetMustBeChanged(true);
    TIBF_AreaItem* window = addItem(kitchen, QStringLiteral("Window"), QStringLiteral("Fenster"),
                                    QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000002}"));
    window->SetF(1, 36);
    window->SetF(2, 48);
    TIBF_AreaItem* pump = addItem(cellar, QStringLiteral("Pump"), QStringLiteral("Heizungspumpe"),
                                  QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000003}"));
    pump->SetF(1, 2.5);
    pump->SetB(1, false);
    addItem(cellar, QStringLiteral("Gadget"), QStringLiteral("Unbekannt"),
            QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000004}"));

    // Storage columns as the registry resolves them. Window names Width on
    // two columns: the second shows the duplicate message.
    map(QStringLiteral("Ductless"), TIBF_AreaItem::StaticClass(),
        {{"Ductless Type", "S100_1"}, {"Cost", "F1"}, {"Units", "I1"}, {"Has Remote", "B1"}, {"Installed", "F2"},
         {"Rated Capacity", "F3"}});
    map(QStringLiteral("Window"), TIBF_AreaItem::StaticClass(),
        {{"Width", "F1"}, {"Glazing", "S100_1"}, {"Width", "F2"}});
    map(QStringLiteral("Pump"), TIBF_AreaItem::StaticClass(), {{"Flow", "F1"}, {"Variable Speed", "B1"}});
    map(QStringLiteral("Commercial Client"), TIBF_ClientInfo::StaticClass(),
        {{"Contact", "S100_1"}, {"Employees", "I1"}});
    map(QStringLiteral("DefaultClientInfoMapping"), TIBF_ClientInfo::StaticClass(), {});
    map(QStringLiteral("DefaultBuildingInfoMapping"), TIBF_BuildingInfo::StaticClass(), {});
    projectimport::SetMappingSource([this](const QString& id) -> const projectimport::ClassMapping* {
        auto it = mappings.find(models::localeLower(id));
        return it == mappings.end() ? nullptr : &it->second;
    });
}

AuditFixture::~AuditFixture()
{
    projectimport::SetMappingSource(nullptr);
}
