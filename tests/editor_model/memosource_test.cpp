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

// A styler that is destroyed is forgotten by every editor and memo source
// that holds it: the editor's own goes to none, a source's lent one gives
// the attached editor its own back; holders that went first are not told.
TEST(MemoSource, ADestroyedStylerIsForgottenByItsHolders)
{
    using editor::TScrPascalMemoStyler;
    auto bold = [](TScrCustomMemo& m) {
        for (const auto& seg : m.LineTextSegments(0))
            if (seg.Text == "begin")
                return (seg.Style & editor::fsBold) != 0;
        return false;
    };
    {
        TScrCustomMemo e;
        e.SetText("begin");
        auto own = std::make_unique<TScrPascalMemoStyler>();
        e.SetSyntaxStyles(own.get());
        ASSERT_TRUE(bold(e));
        own.reset();
        EXPECT_EQ(e.SyntaxStyles(), nullptr);
        EXPECT_FALSE(e.UseStyler);
        EXPECT_FALSE(bold(e));
        QChar k = u'x';
        e.KeyPress(k);
        EXPECT_EQ(e.Line(0), "xbegin");
    }
    {
        // the source's styler goes while the source is attached, then the
        // editor's own goes while another source lends one
        TScrCustomMemo e;
        TScrPascalMemoStyler own;
        e.SetSyntaxStyles(&own);
        TScrMemoSource a, b;
        a.SetLines({"begin"});
        auto lent = std::make_unique<TScrPascalMemoStyler>();
        a.SetSyntaxStyler(lent.get());
        e.SetMemoSource(&a);
        ASSERT_EQ(e.SyntaxStyles(), lent.get());
        lent.reset();
        EXPECT_EQ(a.SyntaxStyler(), nullptr);
        EXPECT_EQ(e.SyntaxStyles(), &own);
        EXPECT_TRUE(bold(e));
        e.SetMemoSource(nullptr);
        EXPECT_EQ(e.SyntaxStyles(), &own);

        auto own2 = std::make_unique<TScrPascalMemoStyler>();
        auto lent2 = std::make_unique<TScrPascalMemoStyler>();
        e.SetSyntaxStyles(own2.get());
        b.SetSyntaxStyler(lent2.get());
        e.SetMemoSource(&b);
        own2.reset();
        EXPECT_EQ(e.SyntaxStyles(), lent2.get());
        e.SetMemoSource(nullptr);
        EXPECT_EQ(e.SyntaxStyles(), nullptr);
        // a detached source forgets its styler too
        e.SetMemoSource(&b);
        e.SetMemoSource(nullptr);
        lent2.reset();
        EXPECT_EQ(b.SyntaxStyler(), nullptr);
        e.SetMemoSource(&b);
        EXPECT_EQ(e.SyntaxStyles(), nullptr);
        e.SetMemoSource(nullptr);
    }
    {
        // holders that go before the styler are not told
        TScrPascalMemoStyler styler;
        auto e = std::make_unique<TScrCustomMemo>();
        auto s = std::make_unique<TScrMemoSource>();
        e->SetSyntaxStyles(&styler);
        s->SetSyntaxStyler(&styler);
        e->SetMemoSource(s.get());
        e.reset();
        s.reset();
    }
}
