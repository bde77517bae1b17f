#include "datafiles/ImageFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

// The shipped images are read as PNG and nothing else: a file of another format or a broken
// one gives nothing, never a guess.
class TestImageFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOnlyPng_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<bool>("read");
        QTest::newRow("png") << QByteArray("png") << false << true;
        QTest::newRow("bmp under a png name") << QByteArray("bmp") << false << false;
        QTest::newRow("png cut after its header") << QByteArray("png") << true << false;
    }

    void readsOnlyPng()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, broken);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"image.png"_qs);
        QImage image(40, 24, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30));
        QVERIFY(image.save(path, format.constData()));
        if (broken) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(40));
        }

        const std::optional<QImage> decoded = ImageFile::readPng(path);
        QCOMPARE(decoded.has_value(), read);
        if (read) {
            QCOMPARE(decoded->size(), QSize(40, 24));
            QCOMPARE(decoded->pixelColor(5, 5), QColor(10, 200, 30));
        }
        QCOMPARE(ImageFile::pngSize(path), read ? QSize(40, 24) : QSize());
    }

    void missingFile()
    {
        QVERIFY(!ImageFile::readPng(u"/nonexistent/image.png"_qs));
        QVERIFY(!ImageFile::pngSize(u"/nonexistent/image.png"_qs).isValid());
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    TestImageFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_imagefile.moc"
