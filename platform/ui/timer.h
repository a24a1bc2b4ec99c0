#pragma once
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

// A periodic timer that behaves like the classic component the windows were designed around:
// - enabling a timer that is already enabled changes nothing (the period runs on; QTimer::start
//   would restart it);
// - the interval can change while it runs (the next tick then comes one new interval later);
// - each tick runs the handler through the error guard, errors shown over 'owner'.
// The owning window is the timer's parent: the timer goes with it and never ticks for a window
// that is gone.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QWidget* owner, int intervalMs = 1000, bool enabled = false);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_timer.isActive(); }
    void setInterval(int ms);
    int interval() const { return m_timer.interval(); }
    // Milliseconds until the next tick; -1 when disabled.
    int remainingTime() const { return m_timer.remainingTime(); }

    std::function<void()> onTimer;

private:
    void tick();

    QTimer m_timer;
    QWidget* m_errorParent;
};
