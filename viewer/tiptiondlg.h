#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;
class QVBoxLayout;

// The caption dialog, shared by the four viewers. Its layout is built on the first edit; the
// font, colour, opacity and geometry of the last "Close" become the defaults of the next caption.
class TiptionDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TiptionDlg(QWidget *parent = nullptr);
    ~TiptionDlg() override;

    QFont caption_font;
    QColor current_color;
    QGroupBox *groupBox_caption = nullptr;
    QGroupBox *groupBox_detail = nullptr;
    QGroupBox *groupBox_link = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QLineEdit *lineEdit_caption = nullptr;
    QPushButton *pushButton_font = nullptr;
    QLabel *label_font = nullptr;
    QPushButton *pushButton_color = nullptr;
    QSlider *alpha_slider = nullptr;
    QLabel *label_alpha = nullptr;
    int current_alpha = 255;
    QTextEdit *textEdit_detail = nullptr;
    QLineEdit *lineEdit_link = nullptr;

    // Builds the layout once; later calls do nothing.
    void setupUi();
    void readSettings();
    void writeSettings();
    void update_font_label();
    void update_color_button(int alpha);
    // The font label's text for a font.
    static QString font_label_text(const QFont &font);
    // The colour button's style sheet for a colour and an opacity.
    static QString color_button_style(const QColor &color, int alpha);

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The rich-text detail as the caption stores it: the editor's HTML without the document head,
// the body end and the editor's own paragraph and span styles. Only whole tags are taken out, so
// that nothing the user typed is lost; an empty document gives the empty text.
QString clean_tiption_detail(const QString &html);
