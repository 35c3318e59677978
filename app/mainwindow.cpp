#include "mainwindow.h"

#include "gvar.h"

#include <QDebug>
#include <QIcon>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    qDebug() << "MainWindow: data root" << Gvar::AppDataLocation;
    setWindowTitle(QStringLiteral("Vemlarix"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vemlarix.svg")));
    resize(1200, 800);
}

MainWindow::~MainWindow() = default;

void MainWindow::init()
{
    // The set-up steps are added here by the components that the window owns.
    in_setup = false;
}

void MainWindow::dirSelected_first_time(QString dirfn_tmp, bool fullscreen_tmp)
{
    qDebug() << "dirSelected_first_time" << dirfn_tmp << fullscreen_tmp;
    if (fullscreen_tmp)
        showFullScreen();
}
