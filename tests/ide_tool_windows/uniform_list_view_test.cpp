// The list of rows of one height: a long list driven by keys, clicks and
// the wheel as a user drives it, the rows found where they are drawn.
#include "ide/uniform_list_view.h"
#include "common/window_wait.h"
#include <QApplication>
#include <QScrollBar>
#include <QStringListModel>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

struct UniformList : ::testing::Test {
    QStringListModel model;
    ide::UniformListView view;

    void SetUp() override
    {
        QStringList rows;
        for (int i = 0; i < 100000; ++i)
            rows << QStringLiteral("row %1").arg(i);
        model.setStringList(rows);
        view.setModel(&model);
        view.setRowHeight(40);
        view.resize(300, 230);
        view.show();
        ASSERT_TRUE(waitForExposed(&view));
        view.setFocus();
    }
    int current() const { return view.currentIndex().row(); }
    int selected() const
    {
        const QModelIndexList rows = view.selectionModel()->selectedIndexes();
        return rows.size() == 1 ? rows.first().row() : -rows.size() - 1;
    }
    // The row drawn under the middle of the viewport's y.
    int rowAt(int y) const { return view.indexAt(QPoint(view.viewport()->width() / 2, y)).row(); }
    bool shown(int row) const { return view.viewport()->rect().contains(view.visualRect(model.index(row))); }
};

TEST_F(UniformList, KeysMoveTheChoiceAndKeepItInSight)
{
    const int sight = view.viewport()->height() / 40;
    ASSERT_GE(sight, 2);
    EXPECT_EQ(current(), 0);   // the focus marks the first row, choosing nothing
    EXPECT_EQ(selected(), -1);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(selected(), 1);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(current(), 1 + sight);
    EXPECT_TRUE(shown(1 + sight));
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(selected(), 99999);
    EXPECT_TRUE(shown(99999));
    EXPECT_EQ(rowAt(view.visualRect(model.index(99999)).center().y()), 99999);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(current(), 99999);   // no row below the last
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_EQ(current(), 99999 - sight);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    // Down from row to row, past the last row in sight and back up: the
    // chosen row is always wholly in sight.
    for (int k = 1; k <= sight + 2; ++k) {
        QTest::keyClick(&view, Qt::Key_Down);
        EXPECT_EQ(selected(), k);
        EXPECT_TRUE(shown(k)) << "row " << k << " chosen below the view";
    }
    for (int k = sight + 1; k >= 0; --k) {
        QTest::keyClick(&view, Qt::Key_Up);
        EXPECT_EQ(selected(), k);
        EXPECT_TRUE(shown(k)) << "row " << k << " chosen above the view";
    }
}

TEST_F(UniformList, AClickChoosesTheRowUnderIt)
{
    view.scrollTo(model.index(50000), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(rowAt(5), 50000);
    const QRect third = view.visualRect(model.index(50002));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(selected(), 50002);
    // Below the last row there is none to click.
    view.scrollTo(model.index(99999));
    EXPECT_EQ(view.indexAt(QPoint(5, view.visualRect(model.index(99999)).bottom() + 1)).row(), -1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(99999)).center());
    EXPECT_EQ(selected(), 99999);
}

TEST_F(UniformList, TheWheelScrollsAndAnotherModelShowsAtOnce)
{
    const QPoint at = view.viewport()->rect().center();
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    const int top = view.verticalScrollBar()->value();
    EXPECT_GT(top, 0);
    EXPECT_EQ(rowAt(1), top);
    // The whole list scrolls to its last rows and no further.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 100000 - view.viewport()->height() / 40);
    // Fewer rows: the range follows, the choice goes.
    QTest::keyClick(&view, Qt::Key_End);
    model.setStringList({QStringLiteral("only"), QStringLiteral("two")});
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(rowAt(41), 1);
    EXPECT_EQ(rowAt(81), -1);
}

} // namespace
