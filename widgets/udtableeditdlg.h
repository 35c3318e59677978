#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Edits the texts of one list entry; for program entries it offers a chooser for the command.
class UdTableEditDlg : public QDialog
{
    Q_OBJECT

public:
    UdTableEditDlg(const QStringList &headerLabels, int table_type, const QStringList &texts,
                   QWidget *parent = nullptr);

    int table_type = 0;
    QStringList headerLabels;
    QStringList texts;
    QLineEdit *lineEdit_first = nullptr;
    QLineEdit *lineEdit_second = nullptr;
    QGroupBox *groupBox = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QPushButton *pushButton_browse = nullptr; // program entries only
    QString exePath_last;

    // The line edits' texts in column order.
    QStringList lineTexts() const;
    // Why the typed texts cannot be taken (empty when they can). A refused entry is said so and the
    // box stays open with what was typed, to be mended or cancelled.
    std::function<QString(const QStringList &)> refusal;

public slots:
    void get_exeFilePath();

protected:
    void closeEvent(QCloseEvent *event) override;
};
