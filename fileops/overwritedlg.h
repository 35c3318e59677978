#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class Lji_manager;
class QCheckBox;
class QDialogButtonBox;
class QFileInfo;
class QGridLayout;
class QGroupBox;
class QImageReader;
class QLabel;
class QLineEdit;

// The question a paste asks when the target folder already holds an item of the same name.
// The dialogs change nothing on disk; the answer is `result_code`, one of Answer.
class OverwriteDlg : public QDialog
{
    Q_OBJECT

public:
    // The "for all" answers hold for the later clashes of the same paste; every later rename then
    // takes a numbered name.
    enum Answer : int {
        Overwrite = 0,
        Skip = 1,
        Rename = 2, // to the typed name
        OverwriteAll = 3,
        SkipAll = 4,
        RenameAll = 5,
        Cancel = 6, // the whole paste
    };

    OverwriteDlg(const QString &src, const QString &dst, Lji_manager *lji_manager, QString *new_name,
                 QWidget *parent = nullptr);
    ~OverwriteDlg() override;

    QString *new_name_ptr = nullptr;
    int result_code = Cancel;
    Lji_manager *lji_manager_ptr = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label_picture = nullptr;
    QFileInfo *src_fileInfo = nullptr;
    QFileInfo *dst_fileInfo = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QCheckBox *checkBox_applyToRest = nullptr;
    QLineEdit *lineEdit_newName = nullptr;
    // Says why a typed name was refused; hidden otherwise.
    QLabel *label_refused = nullptr;

public slots:
    void yes_clicked();
    void no_clicked();
    void rename_clicked();
    void cancel_clicked();

protected:
    QString tooltip_of(const QFileInfo &info) const;
};

class OverwriteDirDlg : public OverwriteDlg
{
    Q_OBJECT

public:
    OverwriteDirDlg(const QString &src, const QString &dst, Lji_manager *lji_manager, QString *new_name,
                    QWidget *parent = nullptr);

    QString src_dirdn;
    QString dst_dirdn;
    // The picture kinds the folder browsers offer; all files when empty.
    QStringList name_filters;

public slots:
    void src_buttonClicked();
    void dst_buttonClicked();

private:
    void browse(const QString &caption, const QString &dir);
};

// One picture scaled into its box, keeping its shape.
class OverwritePicture : public QWidget
{
    Q_OBJECT

public:
    explicit OverwritePicture(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    QImage image() const { return shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage shown;
};

class OverwriteFileDlg : public OverwriteDlg
{
    Q_OBJECT

public:
    OverwriteFileDlg(const QString &src, const QString &dst, Lji_manager *lji_manager, QString *new_name,
                     QWidget *parent = nullptr);
    ~OverwriteFileDlg() override;

    QImageReader *imageReader = nullptr;
    // Source on side 0, the existing target on side 1.
    OverwritePicture *pictures[2] = {nullptr, nullptr};
    QGroupBox *groupBox_info[2] = {nullptr, nullptr};
    QSize image_size[2] = {QSize(-1, -1), QSize(-1, -1)};
    QImage image[2];

private:
    void load_image(int side, const QString &path);
    QGroupBox *make_info_box(int side, const QFileInfo &info);
};
