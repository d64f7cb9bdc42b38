// Shows one top-level window with the title given as the first argument until it is killed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("untitled"));
    window.resize(200, 80);
    window.show();
    return app.exec();
}
