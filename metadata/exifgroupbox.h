#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class ExifInfo;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QTableWidget;
class QTextEdit;

// The EXIF panel: the current picture's EXIF values as label/value rows, a map link for its GPS
// position, copying of rows as text, and the JPEG comment with its save button.
class ExifGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    ExifGroupBox(ExifInfo *exifInfo, QWidget *parent = nullptr);
    ~ExifGroupBox() override;

    // Rebuilds the rows for the file and shows its comment.
    void showEXIF(const QString &dirfn, const QString &comment);

    // The rows as label/value pairs (the latitude row's label reads "Latitude").
    QList<QPair<QString, QString>> rows() const;
    // The link show_on_map() opens; empty while the shown picture has no GPS position.
    QUrl map_link() const;
    // The width that shows the label column and a date and time whole, in the font and style of
    // `context`, for a panel that is not built yet.
    static int preferred_width(const QWidget *context);
    // The label column's width: at least its usual width, and wide enough for the longest label
    // in this language and the font of `context`.
    static int label_column_width(const QWidget *context);

    QTableWidget *tableWidget = nullptr;
    QTextEdit *textEdit = nullptr;
    QPushButton *pushButton_save = nullptr;
    QMenu *contextMenu = nullptr;
    ExifInfo *exifInfo = nullptr;
    QList<QStringList> table_data;
    double latitude = 0;
    double longitude = 0;

signals:
    void pushButton_save_clicked_signal(QString text);

public slots:
    void textEdit_textChanged();
    void pushButton_save_clicked();
    void show_on_map();
    void show_contextMenu(const QPoint &pos);
    void copyText();

private:
    void buildWidgets();
    void insert_row(int row, const QStringList &texts);
    void append_row(const QString &label, const QString &value);
    QString gps_text(double decimal, double degrees, double minutes, double seconds, char direction) const;
    QString orientation_text(int value) const;
    QString exposure_program_text(int value) const;
    QString metering_text(int value) const;

    // Whether the rows show a position; without one there is nothing to put on a map.
    bool has_position = false;
    // Said over the empty table when the shown picture has no EXIF values.
    QLabel *noDataLabel = nullptr;
};
