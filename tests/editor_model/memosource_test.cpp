// Memo sources keep text, history and view state per source; checkers
// correct words while typing as undoable steps.
#include "common/qstring_print.h"
#include "editor/model/memosource.h"
#include <gtest/gtest.h>

TEST(MemoSource, SwitchingKeepsTextHistoryAndView)
{
    TScrCustomMemo e;
    TScrMemoSource a, b;
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QString("a%1").arg(i);
    a.SetLines(many);
    b.SetLines({"b0", "b\t1", "b2"});
    e.SetMemoSource(&a);
    e.SetCursor(1, 10);
    QChar c('x');
    e.KeyPress(c);
    e.SelStartX = 0;
    e.SetBookmarks(2, 12);
    e.SetTopLine(20);
    e.SetMemoSource(&b);
    EXPECT_EQ(e.Line(1), "b    1");
    EXPECT_EQ(e.TopLine(), 0);
    EXPECT_EQ(e.CurY(), 0);
    EXPECT_FALSE(e.CanUndo());
    EXPECT_TRUE(a.Modified());
    e.SetMemoSource(&a);
    EXPECT_EQ(e.Line(10), "ax10");
    EXPECT_EQ(e.CurX(), 2);
    EXPECT_EQ(e.CurY(), 10);
    EXPECT_EQ(e.TopLine(), 20);
    EXPECT_EQ(e.Bookmarks(2), 12);
    ASSERT_TRUE(e.CanUndo());
    e.Undo();
    EXPECT_EQ(e.Line(10), "a10");
    e.SetMemoSource(nullptr);
    EXPECT_EQ(e.Text(), "");
}

TEST(MemoChecker, WordCorrectionIsOneUndoStep)
{
    struct Teh : TScrMemoChecker {
        void CorrectWord(int, int, QString& s) override
        {
            if (s == "teh")
                s = "the";
        }
    } checker;
    checker.AutoCorrectType = acWordCorrect;
    TScrCustomMemo m;
    m.SetMemoChecker(&checker);
    for (QChar c : QString("teh ")) {
        QChar k = c;
        m.KeyPress(k);
    }
    EXPECT_EQ(m.Text(), "the ");
    m.Undo();
    m.Undo();
    EXPECT_EQ(m.Text(), "teh");
}
