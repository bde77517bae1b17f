#pragma once

#include <QList>

#include <algorithm>
#include <chrono>
#include <functional>

// Single-shot timers on a clock that only the test moves.
class ManualTimers
{
public:
    std::function<void(std::chrono::milliseconds, std::function<void()>)> singleShot()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> action) {
            m_pending.append(Pending{m_now + delay, std::move(action)});
        };
    }

    // Moves the clock on by `step`, running what falls due on the way in the order it does.
    void advance(std::chrono::milliseconds step)
    {
        const std::chrono::milliseconds until = m_now + step;
        for (;;) {
            const auto next =
                std::min_element(m_pending.begin(), m_pending.end(),
                                 [](const Pending &a, const Pending &b) { return a.due < b.due; });
            if (next == m_pending.end() || next->due > until)
                break;
            m_now = next->due;
            const std::function<void()> action = std::move(next->action);
            m_pending.erase(next);
            action();
        }
        m_now = until;
    }

private:
    struct Pending
    {
        std::chrono::milliseconds due;
        std::function<void()> action;
    };
    std::chrono::milliseconds m_now{0};
    QList<Pending> m_pending;
};
