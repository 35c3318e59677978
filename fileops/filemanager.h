#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <sys/types.h>

// Does the file-system work of one paste job: a list of files into a folder, one file to a full
// target path, or a folder tree into a folder. The paste has settled names and overwrites
// before; the engine only makes sure that nothing is lost on the way: a replaced target goes
// only after its replacement is complete, and a move deletes only what it has copied.
class FileManager : public QObject
{
    Q_OBJECT

public:
    explicit FileManager(int step);

    QString separator;
    // Where the thumbnails of removed files are removed from; none when empty.
    QString thumbnail_dir;
    int step;
    int count = 0;
    QString src_dirdn;
    QString dst_dirdn;
    QStringList src_dirfn_list;
    QString dest_dir;
    bool copy_flag = true;
    // Items of this job that were not pasted, for the summary at the end of a paste.
    int fail_count = 0;
    // Target paths of those items; what stood there before is still there.
    QStringList failed_targets;
    // Why the last folder job failed, with the path concerned and the system's reason.
    QString last_error;
    // Entries of a folder job left where they are because their names cannot be reached.
    QStringList skipped_entries;
    // Asked when the trash cannot take a folder that a paste replaces (the path, and why); only a
    // yes deletes it for good. Unset, such a folder is kept and its paste fails.
    std::function<bool(const QString &path, const QString &reason)> confirm_delete_for_good;
    // Bytes per chunk of a file's copy; between two chunks the paste hears how far it is.
    qint64 chunk_bytes = qint64(8) << 20;
    // Told the bytes copied after each chunk and before each item; false stops the job (the
    // user's Cancel): the item in progress is undone, the items done stay, the rest is left
    // untouched and listed in `failed_targets` without a message.
    std::function<bool(qint64 bytes)> on_bytes;
    bool cancelled = false;
    // Folders a cancel stopped part way that stand under their names with what they hold.
    QStringList partial_folders;

    // The bytes that pasting `source` into `dest_dir` copies: a file's or a tree's regular files,
    // nothing for a move that is a rename on one file system.
    static qint64 bytes_to_copy(const QString &source, const QString &dest_dir, bool copy);

    bool copy_move_files(const QStringList &sources, const QString &target, bool target_is_path);
    bool copy_move_file_to(const QString &source, const QString &target_path);
    bool pasteDir1(const QString &src, const QString &dst, bool dst_is_path);
    bool remove_dir_recursive(const QString &dir);
    bool remove_file(const QString &path);
    bool remove_thumbnail(const QString &path);

public slots:
    bool pasteDir();
    bool pasteFiles();

signals:
    void files_progressed_signal();
    void pasting_dir_sig(QString dirdn);
    void refresh_dir_after_pasteDir_sig(QString src_dirdn, QString dst_dirdn);
    void fail_copy_signal(QString message);
    void fail_move_signal(QString message);
    void pasteFiles_finished_sig();

private:
    struct Copied
    {
        QString path;
        bool folder;
    };
    // A folder a cancel left unfinished and the mode of its source, inner folders first.
    struct Unfinished
    {
        QString path;
        mode_t mode;
    };
    QVector<Unfinished> unfinished;

    void progress_tick();
    bool go_on(qint64 bytes);
    // 0 or an errno value.
    int copy_entry(const QString &source, const QString &target, QString *error);
    int move_entry(const QString &source, const QString &target, QString *error);
    bool copy_tree(const QString &src, const QString &target, const QString &shown_as,
                   QVector<Copied> *copied);
    bool remove_tree(const QString &dir, const QString &thumb_base);
    void forget_thumbnails(const QString &dir, const QString &thumb_base);
    void remove_copied_sources(const QVector<Copied> &copied);
    bool fail_with(const QString &path, int err);
    QString free_hidden_name(const QString &folder, const QString &name, const char *kind) const;
};
