#include "controller/ConsoleLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstring>

namespace {

std::atomic<std::FILE *> consoleStream{nullptr};
QtMessageHandler previousHandler = nullptr;

bool isOwnCategory(const char *category)
{
    return category && std::strncmp(category, "ventoria.", 9) == 0;
}

void writeConsoleLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    std::FILE *stream = consoleStream.load();
    if (!stream || !isOwnCategory(context.category)) {
        if (previousHandler)
            previousHandler(type, context, message);
        return;
    }
    // One write per line, so lines from several threads never interleave.
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

} // namespace

void installConsoleLog(std::FILE *stream)
{
    consoleStream.store(stream);
    const QtMessageHandler replaced = qInstallMessageHandler(writeConsoleLine);
    if (replaced != writeConsoleLine)
        previousHandler = replaced;
}
