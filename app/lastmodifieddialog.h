#pragma once

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

// Asks for the date and time that "Set Timestamp..." gives the selected files.
class lastModifiedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit lastModifiedDialog(QWidget *parent = nullptr) : QDialog(parent)
    {
        dateTimeEdit = new QDateTimeEdit(QDateTime::currentDateTime());
        dateTimeEdit->setDisplayFormat(QStringLiteral("yyyy.MMM.dd  hh:mm"));
        // The editor's own drop-down button opens the calendar.
        dateTimeEdit->setCalendarPopup(true);
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(dateTimeEdit);
        layout->addWidget(buttonBox);
        resize(200, 100);
        setWindowTitle(tr("Set Timestamp"));
    }

    QDateTimeEdit *dateTimeEdit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
