/*
 * Runs a QTimer whose timeouts reach a replaceable handler through the error guard; a tick with no
 * handler does nothing.
 */
#include "platform/ui/timer.h"

#include "platform/ui/guard.h"

#include <QWidget>

Timer::Timer(QWidget* owner, int intervalMs, bool enabled) : QObject(owner), m_errorParent(owner)
{
    m_timer.setInterval(intervalMs);
    // Qt's default coarse type may drift by up to 5% of the interval.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::tick);
    if (enabled)
        m_timer.start();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled && !m_timer.isActive())
        m_timer.start();
    else if (!enabled)
        m_timer.stop();
}

void Timer::setInterval(int ms)
{
    m_timer.setInterval(ms);
}

void Timer::tick()
{
    if (onTimer)
        guarded(m_errorParent, onTimer);
}
