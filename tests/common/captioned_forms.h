#pragma once
// Script forms found as the user sees them, by their captions, and clicks
// delivered as the platform delivers them: to the window, so that a window
// a modal form holds off gets none.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace captioned {

// The visible form of that caption.
inline QWidget* form(const char* caption)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QLatin1String(caption))
            return w;
    return nullptr;
}
inline QPushButton* button(const char* caption, const char* name)
{
    QWidget* w = form(caption);
    return w ? w->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}
inline QString text(const char* caption, const char* name)
{
    QPushButton* b = button(caption, name);
    return b ? b->text() : QStringLiteral("(none)");
}
inline void clickAsPlatform(const char* caption, const char* name)
{
    QPushButton* b = button(caption, name);
    ASSERT_NE(b, nullptr) << caption << "." << name;
    QWidget* window = b->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, b->mapTo(window, b->rect().center()));
}

} // namespace captioned
