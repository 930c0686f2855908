#pragma once
// Keys and the mouse as the user has them: keys go to the widget that holds
// the focus, popup menus open as the platform opens them for the menu key
// and their entries are chosen with the arrows and Return, a double click
// comes after a click.
#include "ide/main_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest/QTest>

namespace idetest {

inline QWidget* focused() { return QApplication::focusWidget(); }

// A key pressed and released where the focus is. A modal dialog that has
// just closed may leave no window active on the offscreen platform: the
// main window becomes active again, with the focus where it was.
inline void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (!QApplication::activeWindow() && MainWindow()) {
        MainWindow()->activateWindow();
        QApplication::setActiveWindow(MainWindow());
    }
    QWidget* w = focused();
    if (w)
        QTest::keyClick(w, Qt::Key(key), mods);
}

// The menu key on w: the platform sends w a keyboard context-menu event.
// Returns the popup that opened, or null.
inline QMenu* openContextMenu(QWidget* w)
{
    QContextMenuEvent e(QContextMenuEvent::Keyboard, w->rect().center(), w->mapToGlobal(w->rect().center()));
    QApplication::sendEvent(w, &e);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Walks the open menu with Down to the entry of that text (its letter's
// mark aside) and presses Return on it; false when no enabled entry of that
// text is reached.
inline bool chooseMenuEntry(QMenu* menu, const QString& text)
{
    for (int i = 0; menu && i <= menu->actions().size(); ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() && QString(menu->activeAction()->text()).remove(u'&') == text) {
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    }
    if (menu)
        menu->close();
    return false;
}

// A double click as the platform delivers it: press, release, double
// click, release.
inline void doubleClick(QWidget* w, QPoint at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

} // namespace idetest
