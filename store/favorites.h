#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class BrowsingContext;
class QItemSelection;
class QPushButton;
class QTableWidget;

// Editor of the main window's favourite folders, an ordered list of (path, name) pairs. It works on
// a copy its owner gives it and hands the whole list back after every change, with
// favorites_changed() and then favorites_edited(); the owner keeps and stores the list. A favourite
// whose folder is missing (a drive not plugged in, say) stays until the user asks to remove
// missing ones.
class Favorites : public QDialog
{
    Q_OBJECT

public:
    using FavoriteList = QList<QPair<QString, QString>>;

    // The context gives the current folder, read when one is added; it must outlive the dialog.
    explicit Favorites(const BrowsingContext *browsing, QWidget *parent = nullptr);
    ~Favorites() override;

    // The owner's list, given before the dialog opens and before add().
    void set_favorites(const FavoriteList &favorites);
    const FavoriteList &favorites() const { return list_favorites; }

    void setupUi();
    void refresh_table();
    void put_row(int row, const QString &name, const QString &path);
    bool remove_favorite(const QString &path);
    void remove_unexisting();

    // The work of insert() once a folder is chosen.
    bool insert_folder(const QString &folder);

    QTableWidget *tableWidget = nullptr;
    QPushButton *pushButton_insert = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QPushButton *pushButton_rename = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_down = nullptr;
    QPushButton *pushButton_removeUnexisting = nullptr;

signals:
    // The whole list after a change, for the owner to keep; favorites_edited() follows.
    void favorites_changed(const Favorites::FavoriteList &favorites);
    void favorites_edited();

public slots:
    void setButtonsEnableDisable(const QItemSelection &selected, const QItemSelection &deselected);
    bool add();
    bool insert();
    bool remove();
    bool rename();
    void up();
    void down();
    // Asks first, then removes the favourites whose folders do not exist.
    bool removeUnexistingClicked();

private:
    bool contains_path(const QString &path) const;
    QString ask_name(const QString &title, const QString &label, const QString &initial, bool *ok);
    void move_current(int step);
    void announce();

    FavoriteList list_favorites;
    const BrowsingContext *browsing;
};
