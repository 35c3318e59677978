/*
 * Shows a modal form for one place and hands its three texts back through values() once it was
 * accepted. Pressing OK runs accept(), which closes the dialog only when both coordinates are
 * within range; otherwise it stays open with the offending field selected.
 */
#pragma once

#include <QDialog>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

// Asks for a GPS place: name, latitude and longitude.
class GpsTableEditDlg : public QDialog
{
    Q_OBJECT

public:
    explicit GpsTableEditDlg(const QStringList &texts, QWidget *parent = nullptr)
        : QDialog(parent), texts(texts)
    {
        setWindowTitle(tr("Edit"));
        setModal(true);
        auto *box = new QGroupBox(this);
        box->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
        auto *form = new QFormLayout(box);
        lineEdit_name = new QLineEdit(box);
        lineEdit_latitude = new QLineEdit(box);
        lineEdit_longitude = new QLineEdit(box);
        // The validator has no range and only restrains typing; the limits are checked in
        // accept().
        auto *validator = new QDoubleValidator(this);
        lineEdit_latitude->setValidator(validator);
        lineEdit_longitude->setValidator(validator);
        form->addRow(tr("Name"), lineEdit_name);
        form->addRow(tr("Latitude"), lineEdit_latitude);
        form->addRow(tr("Longitude"), lineEdit_longitude);

        QLineEdit *edits[] = {lineEdit_name, lineEdit_latitude, lineEdit_longitude};
        // Fewer than three texts leave the remaining fields blank, so an empty list gives an empty
        // form for a new place.
        for (int i = 0; i < 3 && i < texts.size(); ++i)
            edits[i]->setText(texts.at(i));

        auto *ok = new QPushButton(tr("OK"), this);
        auto *cancel = new QPushButton(tr("Cancel"), this);
        ok->setDefault(true);
        // accept() is virtual, so connecting to QDialog's version still runs the override below
        // with its checks.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addLayout(buttons);
    }

    // OK: a position the search cannot measure from is refused here, while it can still be mended.
    void accept() override
    {
        // The latitude is tested first, and || stops at the first refusal, so the user sees one
        // message at a time. The name is not checked here.
        if (refused(lineEdit_latitude, 90.0, tr("The latitude must be a number from -90 to 90.")) ||
            refused(lineEdit_longitude, 180.0, tr("The longitude must be a number from -180 to 180.")))
            return;
        QDialog::accept();
    }

    // Name, latitude and longitude as they stand in the line edits.
    QStringList values() const
    {
        // Callers pick the texts by index, so this order must stay the same as the constructor's.
        return {lineEdit_name->text(), lineEdit_latitude->text(), lineEdit_longitude->text()};
    }

    // The texts as passed in; typing does not change them.
    QStringList texts;
    QLineEdit *lineEdit_name = nullptr;
    QLineEdit *lineEdit_latitude = nullptr;
    QLineEdit *lineEdit_longitude = nullptr;

private:
    // Decimal degrees with a dot, as the search reads them; empty, partial or beyond the limit is refused.
    bool refused(QLineEdit *edit, double limit, const QString &message)
    {
        bool ok = false;
        const double value = edit->text().toDouble(&ok);
        // Both limits are included, so 90 is a valid latitude and 90.1 is not. Testing for
        // "inside" also refuses NaN, for which every comparison is false.
        if (ok && value >= -limit && value <= limit)
            return false;
        QMessageBox::warning(this, tr("Failed"), message);
        edit->setFocus();
        edit->selectAll();
        return true;
    }
};
