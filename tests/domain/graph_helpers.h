/*
 * Dumps an object through the mapping's columns instead of its getters, so a newly mapped column
 * joins the comparison without a change here. Links are left out of the text; a caller that wants
 * linked objects compared dumps them separately. FileGraph builds its objects in its constructor,
 * purely in memory, and sets by hand both the link and the list wherever a relation has two ends.
 * Saving, flushing and reading back are left to the tests that use it.
 */
#pragma once
// Builds an audit-file graph and dumps an object's mapped values as text,
// for comparing what was saved with what a new manager reads back.
#include "domain/entities.h"
#include "platform/orm/mapping.h"
#include <QStringList>

// Gives one line of the form name=value for each dumped column, in mapping order. The object and
// its class's mapping are both used without a check, so pass a non-null object of a mapped class.
inline QString dumpValues(TObject* obj)
{
    const orm::EntityMap* m = orm::Mapping::instance().get(obj->ClassType());
    QStringList out;
    for (const orm::ColumnMap& c : m->columns) {
        // A column without a field has no address to read, and a link's value is another object,
        // not a comparable text.
        if (!c.field || c.kind == orm::Kind::Link)
            continue;
        // The address is untyped, so each cast below is right only while the column's kind and
        // nullable flag agree with the C++ type of the field.
        void* a = c.field->address(obj);
        QString v;
        // An absent value shows as <null> without quotes, while a present text is quoted. An empty
        // string therefore dumps as "" and cannot be mistaken for a missing one.
        auto nul = [&](auto* n, auto show) { return n->hasValue() ? show(n->value()) : QStringLiteral("<null>"); };
        // Seventeen significant digits tell any two different doubles apart, so a value that lost
        // its last bit on the way through the database shows up.
        auto num = [](double d) { return QString::number(d, 'g', 17); };
        auto txt = [](const QString& s) { return u'"' + s + u'"'; };
        auto guid = [](const QUuid& u) { return u.toString(); };
        switch (c.kind) {
        case orm::Kind::Text:
            v = c.nullable ? nul(static_cast<Nullable<QString>*>(a), txt) : txt(*static_cast<QString*>(a));
            break;
        case orm::Kind::Bool:
            v = c.nullable ? nul(static_cast<Nullable<bool>*>(a), [](bool b) { return QString::number(b); })
                           : QString::number(*static_cast<bool*>(a));
            break;
        case orm::Kind::Int:
            v = c.nullable ? nul(static_cast<Nullable<int>*>(a), [](int i) { return QString::number(i); })
                           : QString::number(*static_cast<int*>(a));
            break;
        case orm::Kind::Double:
        case orm::Kind::DateTime:
            v = c.nullable ? nul(static_cast<Nullable<double>*>(a), num) : num(*static_cast<double*>(a));
            break;
        case orm::Kind::Guid:
            v = c.nullable ? nul(static_cast<Nullable<QUuid>*>(a), guid) : guid(*static_cast<QUuid*>(a));
            break;
        case orm::Kind::Enum:
            // The dump shows the enum's number, although the database column can hold its name, as
            // FILE_TYPE does.
            v = QString::number(*static_cast<int*>(a));
            break;
        case orm::Kind::Link:
            break;
        }
        out << c.name + u'=' + v;
    }
    return out.join(u'\n');
}

// A file with its parts, two areas of three items, a utility with tiers,
// a schedule, a to-do and a building, program and organisation.
struct FileGraph {
    TIBF_File* file = nullptr;
    // FileGraph never deletes these. Their number is what the persistence test compares with the
    // manager's count after saving the file alone.
    std::vector<TObject*> all;  // every object, the file first

    // Create graph objects through this and not with a bare new, or all.size() no longer equals
    // the number of objects in the graph.
    template<class T>
    T* make()
    {
        T* o = new T();
        all.push_back(o);
        return o;
    }

    FileGraph()
    {
        file = make<TIBF_File>();
        file->SetFileID(QStringLiteral("F-1042"));
        file->SetFileType(InstallationDataNoTransformations);
        file->SetFileState(InProgress);
        file->SetFileTypeIndex(2);
        file->SetDefault_Operating_Schedule(0.1);
        file->SetLastModifiedDate(45123.123456789);
        file->SetFileNotes(QString());  // present and empty
        // The leading zeros would be lost if the column ever turned the text into a number.
        file->SetAttachments(QStringLiteral("007"));
        auto* ci = make<TIBF_ClientInfo>();
        ci->SetCompany(QStringLiteral("Ünïcode & Co"));
        ci->SetS100_(3, QStringLiteral("x"));
        ci->SetB(30, true);
        ci->SetSExpressions(2, QString());
        file->SetClientInfo(ci);
        auto* bi = make<TIBF_BuildingInfo>();
        bi->SetYearBuilt(1999);
        // A negative value close to zero, which a fixed number of decimals would flatten to 0.
        bi->SetF(70, -1e-300);
        file->SetBuildingInfo(bi);
        auto* pi = make<TIBF_ProjectInfo>();
        pi->SetClassIdentifier(QStringLiteral("Proj"));
        file->SetProjectInfo(pi);
        auto* org = make<TICF_Organization>();
        org->SetName(QStringLiteral("Org"));
        auto* prog = make<TIBF_Program>();
        prog->SetTitle(QStringLiteral("Program"));
        prog->SetOwner(org);
        file->SetProgram(prog);
        auto* building = make<TIBF_Building>();
        building->SetLatitude(51.5);
        file->SetBuilding(building);
        // The link was set on the file above; the building's list needs its own entry for the
        // in-memory graph to look like the one read back.
        building->Files()->Add(file);
        for (int a = 0; a < 2; ++a) {
            auto* area = make<TIBF_Area>();
            area->SetName(QStringLiteral("Area %1").arg(a));
            area->SetCompareID(QUuid::createUuid());
            area->SetWidth(12.5);
            area->SetFile(file);
            file->Areas()->Add(area);
            for (int i = 0; i < 3; ++i) {
                auto* item = make<TIBF_AreaItem>();
                item->SetName(QStringLiteral("Item %1.%2").arg(a).arg(i));
                // Gives 0.1, 1.1 and 2.1, none of which a double holds exactly, so rounding in
                // storage would be noticed.
                item->SetMaterialCost(0.1 + i);
                item->SetS100_(50, QStringLiteral("s"));
                item->SetSUnlimited_1(QString(300, u'u'));
                // The six items and the program share one organisation, which has to be saved as a
                // single row.
                item->SetOrganization(org);
                item->SetArea(area);
                area->AreaItems()->Add(item);
            }
        }
        auto* ctl = make<TIBF_ControlAreaItem>();
        ctl->SetAreaItemLinkID(QUuid::createUuid());
        ctl->SetControlledCount(4);
        // Needs the loops above to have run: the controller is the first item of the first area,
        // and the removal tests pick the same one.
        TIBF_AreaItem* controller = file->Areas()->Items(0)->AreaItems()->Items(0);
        ctl->SetControl(controller);
        controller->ControlledItems()->Add(ctl);
        auto* util = make<TIBF_Utility>();
        util->SetName(QStringLiteral("Gas"));
        util->SetJSONData(QStringLiteral("{}"));
        util->SetFile(file);
        file->Utilities()->Add(util);
        auto* tier = make<TIBF_TieredCost>();
        tier->SetMaxUnit(100);
        tier->SetUtility(util);
        util->TieredCosts()->Add(tier);
        auto* sched = make<TIBF_OperatingSchedule>();
        sched->SetHoursPerYear(8760);
        sched->SetFile(file);
        file->Operating_Schedules()->Add(sched);
        auto* todo = make<TIBF_ToDo>();
        todo->SetTask(QStringLiteral("Check"));
        todo->SetBacklink(file);
        file->ToDo()->Add(todo);
        auto* link = make<TIBF_UserLinkAssignedToUsers>();
        link->SetFileBacklink(file);
        file->AssignedToUsers()->Add(link);
    }
};
