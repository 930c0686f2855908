#pragma once
// One application for the widget tests and an editor shown at a fixed size.
#include "common/qstring_print.h"
#include "editor/view/scripteditor.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace viewtest {

class Application : public ::testing::Environment {
public:
    int argc = 1;
    char name[16] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    void SetUp() override { app = std::make_unique<QApplication>(argc, argv); }
    void TearDown() override { app.reset(); }
};

struct EditorFixture : ::testing::Test {
    std::unique_ptr<ScriptEditor> ed;
    void SetUp() override
    {
        ed = std::make_unique<ScriptEditor>();
        ed->resize(640, 400);
        ed->show();
        ed->activateWindow();
        ed->setFocus();
    }
    TScrCustomMemo& m() { return ed->Memo(); }
    QWidget* vp() { return ed->viewport(); }
    // The centre-left point of a text cell (column, row relative to the view):
    // a press there puts the caret before that column.
    QPoint cell(int col, int row) const
    {
        const QPoint p = ed->CellToPoint(col, row);
        return p + QPoint(1, ed->CharHeight() / 2);
    }
    void setText(const QString& t)
    {
        m().SetText(t);
        ed->Refresh();
    }
    void type(const QString& s) { QTest::keyClicks(ed.get(), s); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(ed.get(), k, mods); }
};

} // namespace viewtest
