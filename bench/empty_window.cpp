// The yardstick of start-up and idle memory: an empty Qt Widgets window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Leeres Fenster"));
    window.resize(792, 566);
    window.show();
    return app.exec();
}
