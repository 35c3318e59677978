#pragma once

#include "store/jpginfo.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class BrowsingContext;

// The store of folder lists: scans folders, merges and writes their ".showInfo.lji" files, and
// fetches, stores, renames and removes single entries. For the folder on show it works on the
// browsing context's list, so the views and the file agree; the context also gives the picture
// kinds a scan lists and the category names. Without a context no folder is on show and a scan
// lists folders only. The context is borrowed and must outlive the store.
class Lji_manager
{
public:
    // Asks the store to keep the information stored before instead of a new last-selected name.
    static const QString KeepNameMarker; // "0>0NO_FN"

    explicit Lji_manager(BrowsingContext *browsing = nullptr) : context(browsing) {}
    void set_browsing(BrowsingContext *browsing) { context = browsing; }
    BrowsingContext *browsing() const { return context; }

    // The folder whose records are the context's list: empty with no context or while detached.
    QString shown_folder() const;
    // The picture kinds a scan lists: the context's.
    QStringList name_filters() const;

    // While one of these lives, no folder is on show for the store: what it reads and writes goes
    // to and from the files only, and the context's list is left as it is.
    class Detached
    {
    public:
        explicit Detached(Lji_manager *manager) : store(manager) { ++store->detached; }
        ~Detached() { --store->detached; }
        Detached(const Detached &) = delete;
        Detached &operator=(const Detached &) = delete;

    private:
        Lji_manager *store;
    };

    // The name of the hidden information file each folder keeps.
    const QString &lji_file_name() const { return lji_name; }
    void set_lji_file_name(const QString &name) { lji_name = name; }
    // The folders whose information file was written in this run.
    const QStringList &written_dirs() const { return written_folders; }

    // The "Save ShowInfo" preference; files are written and deleted only while it answers true.
    // Unset means on, the preference's default.
    std::function<bool()> saveShowInfo_on;
    QString slash = QStringLiteral("/");
    // Runs with a folder just before its information file is first replaced or deleted in this
    // run, so that what it held can be kept as a backup.
    std::function<void(const QString &dir)> before_first_write;

    // Damaged information files and failed saves: the information must survive both.
    // A damaged file is copied here before a save replaces it; with no folder it is not replaced.
    QString damaged_backup_dir;
    // Called from a save (GUI thread) once per damaged file kept, with the folder and the copy.
    std::function<void(const QString &dir, const QString &copy)> damaged_file_kept;
    // Called once per folder when a list holding user data could not be written, with the
    // system's reason.
    std::function<void(const QString &dir, const QString &reason)> save_failed;
    // Called when a list of the folder was written after a failed save of it.
    std::function<void(const QString &dir)> save_recovered;

    JpgInfo get_jpginfo(const QString &dir, const QString &fn) const;
    JpgInfo get_jpginfo_by_path(const QString &dirfn) const;
    QString make_tooltip_html(const QString &dir, const QString &fn) const;
    QList<JpgInfo> put_jpginfo(const QString &dir, const JpgInfo &info);
    QList<JpgInfo> load_list_jpginfo(const QString &dir) const;
    bool merge_list_jpginfo(const QString &dir, QList<JpgInfo> &list_scanned, QString &last_fn) const;
    bool save_list_jpginfo(const QString &dir, QList<JpgInfo> &list, bool sort, const QString &last_fn);
    static bool rename_list_jpginfo(QList<JpgInfo> &list, const QString &fn_old, const QString &fn_new);
    QList<JpgInfo> refresh_list_jpginfo(const QString &dir);
    static bool remove_list_jpginfo_fn(QList<JpgInfo> &list, const QString &fn);
    QList<JpgInfo> scan_list_jpginfo(const QString &dir, QString &last_fn, bool save);
    static int find_jpginfo_index(const QList<JpgInfo> &list, const QString &fn);

    // Renames of entries of one folder: planned before the first of them, so that their records
    // survive a kill or a failed write until a save of the folder holds the new names. False, with
    // the system's reason, when the plan cannot be kept; then nothing may be renamed.
    bool plan_renames(const QString &dir, const QStringList &from, const QStringList &to,
                      QString *reason = nullptr);
    // The system's reason of the last save that failed.
    QString last_save_reason() const;
    // Forgets a plan none of whose renames was carried out.
    void drop_renames(const QString &dir);

    QString lji_path(const QString &dir) const;
    // The folder's sub-folders and the files the name filters take; false when it cannot be listed.
    bool list_folder(const QString &dir, QStringList *dirs, QStringList *files) const;

private:
    bool saving_on() const { return !saveShowInfo_on || saveShowInfo_on(); }
    bool is_current_dir(const QString &dir) const;
    // The folder's list: a copy of the context's for the folder on show, else its file's.
    QList<JpgInfo> take_list(const QString &dir) const;
    // The records of the folder's information file as the disk stands: renames planned and carried
    // out are given their new names.
    QList<JpgInfo> stored_list(const QString &dir) const;
    // Reads the folder's information file for a merge; a saving scan remembers what it read.
    bool merge_stored(const QString &dir, QList<JpgInfo> &list_scanned, QString &last_fn,
                      bool remember) const;
    // What an information file's content holds: the records, the name and whether it is whole.
    struct SeenFile
    {
        QByteArray bytes;
        QList<JpgInfo> records;
        QString last_fn;
        bool damaged = false;
    };
    // Decodes the content, or takes what was decoded before when the content is the same.
    SeenFile examine(const QString &path, const QByteArray &bytes) const;
    void remember(const QString &path, const SeenFile &seen) const;
    // Before a damaged file is replaced or deleted a copy of it is kept; false when none could be.
    bool keep_damaged(const QString &dir, const QString &path, const QByteArray &bytes);
    void report_failure(const QString &dir, const QList<JpgInfo> &list, const QString &reason);
    void report_success(const QString &dir);

    BrowsingContext *context = nullptr;
    int detached = 0; // Detached objects alive
    QString lji_name = QStringLiteral(".showInfo.lji");
    QStringList written_folders;

    mutable QMutex state_lock;   // the search thread scans too
    QSet<QString> unlisted_dirs; // folders whose last saving scan could not list them
    QSet<QString> kept_damaged;  // path and content hash of damaged files already copied
    QSet<QString> reported_dirs; // folders whose failed save was reported
    QString last_failure;
    // The information files last read or written by saving scans and saves, by path: a few
    // folders only. An entry is used only for a file whose content is byte for byte the same.
    mutable QHash<QString, SeenFile> seen_files;
};
