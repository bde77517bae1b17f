#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

// Collects what the code under test prints on standard output, at the file-descriptor level,
// so that C stdio and anything else writing to fd 1 are caught alike.
class StandardOutputCapture
{
public:
    StandardOutputCapture()
    {
        std::fflush(stdout);
        m_file = std::tmpfile();
        m_saved = dup(STDOUT_FILENO);
        dup2(fileno(m_file), STDOUT_FILENO);
    }
    // Not read before it goes (a failed check returned early): what it caught, the failure's
    // report among it, is passed on to the real standard output.
    ~StandardOutputCapture()
    {
        if (!m_file)
            return;
        const QByteArray caught = finish();
        std::fwrite(caught.constData(), 1, size_t(caught.size()), stdout);
        std::fflush(stdout);
    }

    StandardOutputCapture(const StandardOutputCapture &) = delete;
    StandardOutputCapture &operator=(const StandardOutputCapture &) = delete;

    // Restores standard output and returns the bytes written since construction.
    QByteArray finish()
    {
        if (!m_file)
            return m_bytes;
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        std::rewind(m_file);
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            m_bytes.append(buffer, static_cast<qsizetype>(count));
        std::fclose(m_file);
        m_file = nullptr;
        return m_bytes;
    }

    // The same, as text.
    QString finishText() { return QString::fromUtf8(finish()); }

    // The same, as its non-empty lines.
    QStringList finishLines() { return finishText().split(u'\n', Qt::SkipEmptyParts); }

private:
    std::FILE *m_file = nullptr;
    int m_saved = -1;
    QByteArray m_bytes;
};
