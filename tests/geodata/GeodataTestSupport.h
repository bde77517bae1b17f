#pragma once

#include "geodata/ResourceLocator.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

// Collects what the code under test prints on standard output, at the file-descriptor level,
// so that C stdio and anything else writing to fd 1 are caught alike.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        m_file = std::tmpfile();
        m_saved = dup(STDOUT_FILENO);
        dup2(fileno(m_file), STDOUT_FILENO);
    }
    ~StdoutCapture() { finish(); }

    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Restores standard output and returns everything written since construction.
    QString finish()
    {
        if (!m_file)
            return m_text;
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, static_cast<qsizetype>(count));
        std::fclose(m_file);
        m_file = nullptr;
        m_text = QString::fromUtf8(bytes);
        return m_text;
    }

private:
    std::FILE *m_file = nullptr;
    int m_saved = -1;
    QString m_text;
};

// A scratch resource folder that the locator reads from for the lifetime of this object.
class ScratchResources
{
public:
    ScratchResources() { ResourceLocator::setDirectory(m_dir.path()); }
    ~ScratchResources() { ResourceLocator::setDirectory(QString()); }

    ScratchResources(const ScratchResources &) = delete;
    ScratchResources &operator=(const ScratchResources &) = delete;

    QString path(const QString &fileName) const { return m_dir.filePath(fileName); }

    bool write(const QString &fileName, const QByteArray &bytes) const
    {
        QFile file(path(fileName));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }

    bool copy(const QString &source, const QString &fileName) const
    {
        QFile::remove(path(fileName));
        return QFile::copy(source, path(fileName));
    }

    void remove(const QString &fileName) const { QFile::remove(path(fileName)); }

private:
    QTemporaryDir m_dir;
};

inline QString testData(const QString &relative)
{
    return QStringLiteral(VENTORIA_TEST_DATA_DIR) + u'/' + relative;
}

// JSON written with single quotes, which keeps snippets in test sources readable.
inline QByteArray j(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}
