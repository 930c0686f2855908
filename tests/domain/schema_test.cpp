// The schema built from the entity declarations against the expected
// schema written out by hand, and the naming rule.
#include "domain_fixture.h"
#include <QFile>
#include <QRegularExpression>
#include <map>

namespace {

struct ColumnShape {
    QString type;
    bool required = false;
    // Filled from the foreign keys, so a column without one keeps the empty string and compares
    // equal to an expected line that has no "->".
    QString references;  // "TABLE.COLUMN" or empty
    bool operator==(const ColumnShape&) const = default;
};
using TableShape = std::map<QString, ColumnShape>;

void PrintTo(const ColumnShape& c, std::ostream* os)
{
    *os << c.type.toStdString() << (c.required ? " required" : "") << " -> " << c.references.toStdString();
}

// Reads a text file in which a "table NAME" line opens a table and the lines after it give its
// columns as name, type, then optionally "required" and "-> TABLE.COLUMN". Blank lines and lines
// starting with # are skipped.
std::map<QString, TableShape> readGolden()
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/golden_schema.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::map<QString, TableShape> tables;
    // Stays null until the first table line, so that line has to come before any column. The
    // pointer survives later inserts because std::map does not move its elements.
    TableShape* current = nullptr;
    // The \D before the first number makes the greedy prefix stop ahead of it: "A10..12" splits
    // into "A", 10 and 12, where a plain .* would leave "A1" and 0.
    static const QRegularExpression range(QStringLiteral("^(.*\\D)(\\d+)\\.\\.(\\d+)$"));
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts[0] == QLatin1String("table")) {
            current = &tables[parts[1]];
            continue;
        }
        ColumnShape c;
        c.type = parts[1];
        for (int i = 2; i < parts.size(); ++i) {
            if (parts[i] == QLatin1String("required"))
                c.required = true;
            else if (parts[i] == QLatin1String("->"))
                c.references = parts[++i];
        }
        const QRegularExpressionMatch m = range.match(parts[0]);
        if (m.hasMatch()) {
            // Both ends are included: "A1..3" stores the same shape under A1, A2 and A3.
            for (int n = m.captured(2).toInt(); n <= m.captured(3).toInt(); ++n)
                (*current)[m.captured(1) + QString::number(n)] = c;
        } else {
            (*current)[parts[0]] = c;
        }
    }
    return tables;
}

// Builds the same shape from the live database. Types and NOT NULL flags come from table_info,
// then foreign_key_list adds the references to the columns already in the map.
TableShape readTable(orm::Connection& db, const QString& table)
{
    TableShape shape;
    {
        orm::Statement st(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (st.step()) {
            // In table_info, column 1 is the name, 2 the declared type and 3 the NOT NULL flag.
            ColumnShape& c = shape[st.value(1).toString()];
            c.type = st.value(2).toString();
            c.required = st.value(3).toInt() != 0;
        }
    }
    orm::Statement fk(db, QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(table));
    // In foreign_key_list, column 2 is the parent table, 3 the local column and 4 the parent
    // column.
    while (fk.step())
        shape[fk.value(3).toString()].references = fk.value(2).toString() + u'.' + fk.value(4).toString();
    return shape;
}

} // namespace

using SchemaTest = DomainDb;

TEST_F(SchemaTest, BuiltFileMatchesTheExpectedSchemaAndValidates)
{
    const auto golden = readGolden();
    std::set<QString> built;
    {
        orm::Statement st(*db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        while (st.step())
            built.insert(st.value(0).toString());
    }
    std::set<QString> expected;
    for (const auto& [name, shape] : golden)
        expected.insert(name);
    // Comparing whole sets reports a table that exists on one side only. The loop below walks the
    // expected names alone.
    EXPECT_EQ(built, expected);
    for (const auto& [name, shape] : golden) {
        const TableShape actual = readTable(*db, name);
        for (const auto& [col, c] : shape) {
            auto it = actual.find(col);
            if (it == actual.end()) {
                ADD_FAILURE() << "missing " << name.toStdString() << "." << col.toStdString();
                continue;
            }
            EXPECT_EQ(it->second, c) << name.toStdString() << "." << col.toStdString();
        }
        // The loop above finds missing and differing columns; this one finds columns the database
        // has beyond the expected ones.
        for (const auto& [col, c] : actual)
            EXPECT_TRUE(shape.count(col)) << "unexpected " << name.toStdString() << "." << col.toStdString();
    }
    orm::DatabaseManager dm(*db);
    EXPECT_TRUE(dm.validateDatabase()) << dm.problems().join(u'\n').toStdString();
}

TEST(NamingRule, TablesAndColumnsFromClassAndFieldNames)
{
    // The leading T or F is dropped, and an underscore goes where a lower-case letter meets a
    // capital or a digit. Runs of capitals are not split, so FFileIDCounter gives FILE_IDCOUNTER,
    // while the S before 100 in FS100_12 gets no underscore.
    const struct { const char* name; bool isClass; const char* expected; } cases[] = {
        {"TIBF_Area", true, "IBF_AREA"},
        {"TIBF_LibrarySyncUserState", true, "IBF_LIBRARY_SYNC_USER_STATE"},
        {"TIBF_ToDo", true, "IBF_TO_DO"},
        {"TIBF_UserLinkAssignedToUsers", true, "IBF_USER_LINK_ASSIGNED_TO_USERS"},
        {"TICF_OrganizationInformationItem", true, "ICF_ORGANIZATION_INFORMATION_ITEM"},
        {"FAreaStatus", false, "AREA_STATUS"},
        {"FDefault_Operating_ScheduleInPeak", false, "DEFAULT_OPERATING_SCHEDULE_IN_PEAK"},
        {"FSExpressions1", false, "SEXPRESSIONS_1"},
        {"FS100_12", false, "S100_12"},
        {"FSUnlimited_1", false, "SUNLIMITED_1"},
        {"FFileIDCounter", false, "FILE_IDCOUNTER"},
        {"FAuditStepHTMLText", false, "AUDIT_STEP_HTMLTEXT"},
        {"FIDPrefix", false, "IDPREFIX"},
        {"FFedTaxID", false, "FED_TAX_ID"},
        {"FJSONDatd", false, "JSONDATD"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(c.isClass ? orm::tableNameOf(name) : orm::columnNameOf(name), QString::fromLatin1(c.expected))
            << c.name;
    }
}
