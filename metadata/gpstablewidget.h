#pragma once

#include "metadata/gpsplaces.h"

#include <QTableWidget>

// The GPS place table: one row per place (name, latitude, longitude), kept in step with the list
// it was given, which it edits in place.
class GpsTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    GpsTableWidget(GpsPlaceList *gps_list, QWidget *parent = nullptr);

    // Empties the table and makes its rows from the list again, in list order.
    void reload_rows();
    // Replaces the current row and its place with name, latitude and longitude.
    bool edit_current_row(const QStringList &texts);
    // 0: fewer than three texts (with a warning); 2: a place of that name exists; 1: inserted at row.
    int insert_place(int row, const QStringList &texts);
    // The row of the place with that name (letter case ignored), or -1.
    int row_of_name(const QString &name, int skip_row = -1) const;
    // Exchanges two rows and their places.
    void swap_rows(int a, int b);
    void remove_place(int row);
    QStringList row_texts(int row) const;
    // As wide as the fixed columns and the whole text of the last, stretching one.
    QSize sizeHint() const override;

    GpsPlaceList *gps_list;

private:
    void insert_table_row(int row, const QStringList &texts);
};
