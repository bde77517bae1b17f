#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

// Collects the program's own diagnostics (the "ventoria.*" logging categories) while it
// lives, as the console would show them: one line per message. Qt's own messages still reach
// the test framework's handler.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines = &m_bytes;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        s_previous = m_previous;
    }
    ~LogCapture() { finish(); }

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Stops collecting and returns the lines collected, each ending in a line break.
    QByteArray finish()
    {
        if (s_lines == &m_bytes) {
            qInstallMessageHandler(m_previous);
            s_lines = nullptr;
        }
        return m_bytes;
    }

    // The same, as text.
    QString finishText() { return QString::fromUtf8(finish()); }

    // The same, as its non-empty lines.
    QStringList finishLines() { return finishText().split(u'\n', Qt::SkipEmptyParts); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_lines && context.category && std::strncmp(context.category, "ventoria.", 9) == 0) {
            s_lines->append(message.toUtf8() + '\n');
            return;
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QByteArray *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous = nullptr;
    QByteArray m_bytes;
};
