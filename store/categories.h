#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QItemSelection;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The key and name prompt of the category editor.
class CategoryInputDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CategoryInputDlg(QWidget *parent = nullptr);

    QLineEdit *lineEdit_key = nullptr;
    QLineEdit *lineEdit_name = nullptr;
};

// Editor of the main window's category table: a hash from id (1..9999; 0 is the tag mark) to
// name and the display order of the ids. It changes both in place and announces every change
// with categories_edited(). The widgets are built on first use by setupUi().
class BrowsingContext;

class Categories : public QDialog
{
    Q_OBJECT

public:
    // Edits the context's category names and their order; each change is made there at once.
    explicit Categories(BrowsingContext *browsing, QWidget *parent = nullptr);
    ~Categories() override;

    void setupUi();
    void refresh_table();
    void put_row(int row, int id, const QString &name);
    bool remove_category(int id);

    // The smallest id without a name, or 0 when all 9999 are taken.
    int proposed_id() const;
    // The work of export_categories and import_categories once a path is chosen.
    bool export_to(const QString &path);
    bool import_from(const QString &path);

    QTableWidget *tableWidget = nullptr;
    QPushButton *pushButton_insert = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_down = nullptr;
    QPushButton *pushButton_export = nullptr;
    QPushButton *pushButton_import = nullptr;

signals:
    void categories_edited();

public slots:
    void setButtonsEnableDisable(const QItemSelection &selected, const QItemSelection &deselected);
    bool insert();
    bool remove();
    void up();
    void down();
    bool export_categories();
    bool import_categories();

private:
    void warn(const QString &text);
    void move_current(int step);

    // Puts the id at `at` in the order (clamped); an id already listed moves there.
    void place(int id, const QString &name, int at);

    BrowsingContext *browsing;
};
