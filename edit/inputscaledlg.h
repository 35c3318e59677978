#pragma once

#include <QDialog>

class QCloseEvent;
class QDialogButtonBox;
class QLineEdit;

// Asks for a horizontal and a vertical scale factor for the selected item. The two factors are
// kept in the dialog's settings when it closes through OK or its window's close button.
class InputScaleDlg : public QDialog
{
    Q_OBJECT

public:
    explicit InputScaleDlg(QWidget *parent = nullptr);

    // Factors the fields accept.
    static constexpr double MinFactor = 0.001;
    static constexpr double MaxFactor = 9999.0;
    // A stored factor that is no number or lies outside the accepted range reads as 1.
    static double storedFactor(const QVariant &value);

    QLineEdit *lineEdit_width;
    QLineEdit *lineEdit_height;
    QDialogButtonBox *buttonBox;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // OK only while both fields hold a factor the validator accepts, so that text being typed
    // ("", "0.") never scales an item to nothing.
    void updateOkButton();
};
