#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Ventoria"));
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
