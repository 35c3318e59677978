#pragma once

#include "app/appicons.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

// Asks for the date and time that "Set Timestamp..." gives the selected files. The window keeps
// one and reuses it, so it shows what the user chose last time.
class lastModifiedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit lastModifiedDialog(QWidget *parent = nullptr) : QDialog(parent)
    {
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

        calendarWidget = new QCalendarWidget;
        calendarButton = new QPushButton;
        calendarButton->setObjectName(QStringLiteral("calendarButton"));
        calendarButton->setIcon(AppIcons::themed("x-office-calendar", "calendar22.png"));
        calendarButton->setFixedWidth(30);
        auto *menu = new QMenu(calendarButton);
        auto *calendarAction = new QWidgetAction(menu);
        calendarAction->setDefaultWidget(calendarWidget);
        menu->addAction(calendarAction);
        calendarButton->setMenu(menu);

        dateTimeEdit = new QDateTimeEdit(QDateTime::currentDateTime());
        dateTimeEdit->setDisplayFormat(QStringLiteral("yyyy.MMM.dd  hh:mm"));
        calendarWidget->setSelectedDate(dateTimeEdit->date());

        connect(calendarWidget, &QCalendarWidget::selectionChanged, this,
                &lastModifiedDialog::calendarChanged);
        connect(dateTimeEdit, &QDateTimeEdit::dateChanged, this, &lastModifiedDialog::dateTimeEditChanged);

        auto *row = new QHBoxLayout;
        row->addWidget(calendarButton);
        row->addWidget(dateTimeEdit);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(buttonBox);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(row);
        layout->addLayout(buttons);
        resize(200, 100);
        setWindowTitle(tr("Set Timestamp"));
    }

    // The chosen minute as "yyyyMMddhhmm" (local time), empty when the editor holds no valid time.
    QString time_text() const
    {
        const QDateTime when = dateTimeEdit->dateTime();
        return when.isValid() ? when.toString(QStringLiteral("yyyyMMddhhmm")) : QString();
    }

    // Sets the editor from a "yyyyMMddhhmm" text; a text that is not a real local minute changes
    // nothing and gives false.
    bool set_time_text(const QString &text)
    {
        const QDateTime when = parse_time_text(text);
        if (!when.isValid())
            return false;
        dateTimeEdit->setDateTime(when);
        return true;
    }

    // Twelve digits naming an existing local date and time, else an invalid QDateTime.
    static QDateTime parse_time_text(const QString &text)
    {
        if (text.size() != 12)
            return QDateTime();
        for (const QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QDateTime();
        const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyyMMddhhmm"));
        // fromString moves a time that falls into a clock change; such a minute does not exist.
        if (!when.isValid() || when.toString(QStringLiteral("yyyyMMddhhmm")) != text)
            return QDateTime();
        return when;
    }

    QDialogButtonBox *buttonBox = nullptr;
    QDateTimeEdit *dateTimeEdit = nullptr;
    QCalendarWidget *calendarWidget = nullptr;
    QPushButton *calendarButton = nullptr;

public slots:
    void calendarChanged()
    {
        QDateTime when = dateTimeEdit->dateTime();
        when.setDate(calendarWidget->selectedDate());
        dateTimeEdit->setDateTime(when);
    }

    void dateTimeEditChanged(const QDate &date) { calendarWidget->setSelectedDate(date); }
};
