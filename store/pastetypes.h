#pragma once

#include "store/jpginfo.h"

#include <QList>
#include <QModelIndexList>
#include <QString>
#include <QStringList>

// Where a paste goes.
enum Copy_move_destDir_mode { to_current_dir, to_fileDialog, to_favorite, to_dragDrop, to_currentIndex };

// How files are deleted: asking first, without a question (what a move left behind), or a search's
// list of files from several folders, asking first.
enum Delete_option { delete_normal = 0, delete_silent = 1, delete_search_result = 2 };

// What the per-item decisions of a paste hand to its last step.
struct AfterPasteValues
{
    QStringList src_dirdn_list;
    QStringList src_dirfn_list;
    QModelIndexList selected_indexes;
    QString dest_dir;
    QList<JpgInfo> src_dirs_jpgInfo_list;
    QList<JpgInfo> src_files_jpgInfo_list;
    QList<JpgInfo> dest_jpgInfo_list;
    QStringList src_thumb_list;
    QStringList dst_thumb_list;
};
