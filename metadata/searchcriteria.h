#pragma once

#include "store/jpginfo.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// What a search looks for, as the search form gave it when the search began. A criterion whose
// _on flag is false lets every entry pass.
struct SearchCriteria
{
    QString start_dir;
    bool recursive = false;

    bool dirfile_on = false;
    int dirfile_index = 1; // 0 keeps folders, anything else files

    bool orientation_on = false;
    int orientation_index = 0; // 0 portrait, anything else landscape

    bool tag_on = false;
    int tag_index = 0; // 0 tagged, anything else untagged

    bool dimension_on = false;
    int width_from = 0;
    int width_to = 9999999;
    int height_from = 0;
    int height_to = 9999999;

    bool size_on = false;
    int size_from = 0; // KB of 1024 bytes
    int size_to = 9999999;

    bool type_on = false;
    QString type; // lower-case complete suffix

    bool category_on = false;
    int category_id = -1;

    bool ratings_on = false;
    bool ratings[6] = {false, false, false, false, false, false};

    bool pattern_on = false;
    bool caseSensitive = false;
    bool keyword = true;
    bool regexp = false;
    QString pattern;
    bool filename = true;
    bool caption = true;
    bool comment = false;

    bool date_on = false;
    QDate date_from;
    QDate date_to;

    bool gps_on = false;
    QString gps_position; // "latitude,longitude" in decimal degrees
    float gps_unit_factor = 1.0f;
    int gps_distance = 20;
};

// One match: the entry's full path and its record as the folder scan gave it.
using SearchResult = QPair<QString, JpgInfo>;
using SearchResultList = QList<SearchResult>;
