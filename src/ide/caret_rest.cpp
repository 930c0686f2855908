/*
 * Stops the application's carets from blinking after a spell without input and starts them again
 * at the next input. A single-shot timer leads to rest, which saves the flash time and sets it to
 * 0; the filter on the application object leads to wake, which restores it and restarts the timer.
 */
#include "ide/caret_rest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace ide {

CaretRest::CaretRest(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultRestAfterMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { rest(); });
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_timer.start();
}

CaretRest::~CaretRest()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (m_resting)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

void CaretRest::SetRestAfterMs(int ms)
{
    m_timer.setInterval(ms);
    if (!m_resting)
        m_timer.start();
}

bool CaretRest::eventFilter(QObject*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::WindowActivate:
        wake();
        break;
    default:
        break;
    }
    // False lets the event go on to its receiver.
    return false;
}

void CaretRest::rest()
{
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // Saving again while resting would store the 0 set below as the time to give back.
    if (m_resting || flash <= 0)
        return;
    m_flashTime = flash;
    m_resting = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CaretRest::wake()
{
    if (m_resting) {
        m_resting = false;
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
    }
    m_timer.start();
}

} // namespace ide
