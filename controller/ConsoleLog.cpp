#include "controller/ConsoleLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <algorithm>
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
    const QByteArray line = escapeControlCharacters(message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

} // namespace

QString escapeControlCharacters(QStringView text, bool keepLineBreaks)
{
    const auto isControl = [keepLineBreaks](QChar c) {
        return c.category() == QChar::Other_Control && !(keepLineBreaks && c == u'\n');
    };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text.toString();
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c))
            escaped.append(c);
        else if (c.unicode() < 0x80)
            escaped.append(u"\\x"_qs + QString::number(c.unicode(), 16).rightJustified(2, u'0'));
        else
            escaped.append(u"\\u"_qs + QString::number(c.unicode(), 16).rightJustified(4, u'0'));
    }
    return escaped;
}

void installConsoleLog(std::FILE *stream)
{
    consoleStream.store(stream);
    const QtMessageHandler replaced = qInstallMessageHandler(writeConsoleLine);
    if (replaced != writeConsoleLine)
        previousHandler = replaced;
}
