// Which properties of an area reach the project: the first attribute that
// decides (shown in the detail view, or hidden on mobile), the area's own
// class first, a few names never.
#include "domain/entities.h"
#include "platform/rtti/declare.h"
#include "project/project.h"
#include <gtest/gtest.h>
#include "common/qstring_print.h"

namespace {

// Adds one property for each order of the deciding attributes, so a single import shows which
// attribute wins. The default values only tell the members apart; the test looks at keys alone.
class TScanArea : public TIBF_Area {
    VORN_CLASS(TScanArea)
public:
    QString hiddenThenShown = QStringLiteral("a");
    QString hiddenThenMobile = QStringLiteral("b");
    QString mobileThenShown = QStringLiteral("c");
    QString noAttributes = QStringLiteral("d");
    QString excluded = QStringLiteral("e");
};

} // namespace

VORN_RTTI_CLASS(TScanArea, TIBF_Area)
{
    using C = TScanArea;
    // A false visibility attribute decides nothing: the scan goes on to the true one, and this key
    // is expected in the result.
    cls.property("HiddenThenShown", &C::hiddenThenShown)
        .attr<VisibleInDetailViewAttribute>(false)
        .attr<VisibleInDetailViewAttribute>(true);
    // Here the mobile attribute comes before the true one and ends the scan, so the key stays out.
    cls.property("HiddenThenMobile", &C::hiddenThenMobile)
        .attr<VisibleInDetailViewAttribute>(false)
        .attr<MobileHideAttribute>()
        .attr<VisibleInDetailViewAttribute>(true);
    cls.property("MobileThenShown", &C::mobileThenShown)
        .attr<MobileHideAttribute>()
        .attr<VisibleInDetailViewAttribute>(true);
    cls.property("NoAttributes", &C::noAttributes);
    // Left out although it is marked as shown. The spelling differs in case from the area's own
    // OverrideEnergyReduction, so the exclusion has to ignore case.
    cls.property("overrideENERGYreduction", &C::excluded).attr<VisibleInDetailViewAttribute>(true);
}

TEST(ProjectImport, AreaPropertiesByTheirFirstDecidingAttribute)
{
    TIBF_File file;
    TScanArea area;
    area.SetName(QStringLiteral("Hall"));
    area.SetOverrideEnergyReduction(QStringLiteral("x"));
    file.Areas()->Add(&area);
    TProject project;
    project.ImportFromFile(&file, QString());
    // The area is a local declared after the file and is destroyed first, so the list must let go
    // of its pointer before the test ends.
    file.Areas()->Clear();
    ASSERT_EQ(project.areasData.size(), 1);
    // No id was set on the area, so its data lies under the null id.
    EXPECT_EQ(project.areasData.begin()->first, QUuid());
    QStringList keys;
    for (const auto& [key, value] : project.areasData.begin()->second)
        keys << key;
    EXPECT_EQ(keys, QStringList({QStringLiteral("Area.HiddenThenShown"), QStringLiteral("Area.AreaType"),
                                 QStringLiteral("Area.Name"), QStringLiteral("Area.Description"),
                                 QStringLiteral("Area.Location"), QStringLiteral("Area.Width"),
                                 QStringLiteral("Area.Depth"), QStringLiteral("Area.Height"),
                                 QStringLiteral("Area.SquareFeet"), QStringLiteral("Area.ExistingWatts"),
                                 QStringLiteral("Area.Default_Operating_Schedule"), QStringLiteral("Area.AreaCount")}));
}
