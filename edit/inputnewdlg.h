#pragma once

#include <QColor>
#include <QDialog>
#include <QSize>

class QCloseEvent;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

// Asks for the size, background colour and alpha of a blank canvas and remembers the last
// values that were confirmed.
class InputNewDlg : public QDialog
{
    Q_OBJECT

public:
    // The largest side a canvas may have.
    static constexpr int MaxSide = 32767;

    explicit InputNewDlg(QWidget *parent = nullptr);
    ~InputNewDlg() override;

    QVBoxLayout *vLayout = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLineEdit *lineEdit_width = nullptr;
    QLineEdit *lineEdit_height = nullptr;
    QPushButton *pushButton_color = nullptr;
    QSlider *alpha_slider = nullptr;
    QLabel *label_alpha = nullptr;
    QColor current_color;
    int current_alpha = 255;

    // The typed size; a text that is no number counts as 0.
    QSize canvasSize() const;
    // Whether both sides are 1 to MaxSide.
    bool sizeAcceptable() const;
    void writeSettings() const;

public slots:
    void pushButton_color_clicked();
    void alpha_slider_valueChanged(int alpha_tmp);
    // Refuses a size out of range, so OK never hands on an empty canvas.
    void accept() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readSettings();
    void updateButtonColor();
    void updateOk();
};
