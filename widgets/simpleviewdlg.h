#pragma once

#include <QDialog>
#include <QStringList>
#include <QVector>

class CompareTwo;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A preview of one picture in a CompareTwo, with a caption under it and the creator's buttons
// after the zoom tools. The creator connects the buttons.
class SimpleViewDlg : public QDialog
{
    Q_OBJECT

public:
    SimpleViewDlg(QWidget *parent, const QStringList &buttonTexts);

    QVBoxLayout *mainLayout = nullptr;
    QGroupBox *captionBox = nullptr;
    QLabel *label = nullptr;
    QStringList buttonTexts;
    QVector<QPushButton *> buttons;
    CompareTwo *compareTwo = nullptr;

public slots:
    void closeDlg();

protected:
    void closeEvent(QCloseEvent *event) override;
};
