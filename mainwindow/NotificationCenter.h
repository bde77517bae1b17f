#pragma once

#include <QObject>
#include <QString>

// The process's default notification centre: anyone posts a named notification, every
// observer connected to `notified` hears it. Notifications carry no object and no data.
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter &defaultCenter();

    void post(const QString &name);

Q_SIGNALS:
    void notified(const QString &name);

private:
    NotificationCenter() = default;
};
