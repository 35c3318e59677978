#include "fileops/fileprogresswidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

FileProgressWidget::FileProgressWidget(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    label = new QLabel(tr("Do Not Interrupt The Process."), this);
    progressBar = new QProgressBar(this);
    layout->addWidget(label);
    layout->addWidget(progressBar);
    setModal(true);
    resize(200, 100);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
}

void FileProgressWidget::update_progressed_steps()
{
    ++count;
    progressBar->setValue(count);
    QCoreApplication::processEvents();
}

void FileProgressWidget::reset()
{
    progressBar->setValue(0);
    count = 0;
    hide();
}
