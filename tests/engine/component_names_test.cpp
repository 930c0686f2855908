#include "engine/host/component.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

// Components of one name beside others: the owner finds the first of the
// name in order (any case) as components of the name are freed, renamed
// and freed with the owner, and finds none once none has it.
TEST(ComponentNames, TheFirstOfANameIsFoundAsOthersOfItGoAndComeBack)
{
    auto* owner = new TComponent;
    std::vector<TComponent*> same;
    for (int i = 0; i < 5; ++i) {
        auto* c = new TComponent(owner);
        c->SetName(QStringLiteral("Same"));
        same.push_back(c);
    }
    auto* other = new TComponent(owner);
    other->SetName(QStringLiteral("Other"));
    EXPECT_EQ(owner->FindComponent(QStringLiteral("sAME")), same[0]);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("other")), other);

    delete same[0];   // the first of the name
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Same")), same[1]);
    delete same[3];   // one in the middle
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Same")), same[1]);
    same[1]->SetName(QStringLiteral("Renamed"));
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Same")), same[2]);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Renamed")), same[1]);
    same[1]->SetName(QStringLiteral("Same"));   // back, and first in order again
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Same")), same[1]);
    delete same[1];
    delete same[2];
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Same")), same[4]);
    other->SetName(QStringLiteral("Same"));
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Same")), same[4]);
    delete same[4];
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Same")), other);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Other")), nullptr);
    delete other;
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Same")), nullptr);
    EXPECT_EQ(owner->ComponentCount(), 0);

    // Many of one name freed with their owner, and one of them freed first.
    for (int i = 0; i < 1000; ++i)
        (new TComponent(owner))->SetName(QStringLiteral("Many"));
    delete owner->Components(500);
    EXPECT_EQ(owner->ComponentCount(), 999);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Many")), owner->Components(0));
    delete owner;
}
