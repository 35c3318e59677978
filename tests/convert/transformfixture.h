/*
 * Builds a ConvertDlg over a fresh temporary folder tree, so that transforms can be tested without
 * a user's pictures or stored options. The constructor clears the settings, makes the folders and
 * fills the browsing context before it creates the dialog, which gets pointers to that context and
 * its manager. Tests then tick transforms by the name of their check box and either apply them
 * directly to an image or run a whole conversion. Small helpers make records with captions at
 * given points and read the points back.
 */
#pragma once

#include "testsupport.h"

#include "convert/convertdlg.h"
#include "convert/transformdlg.h"
#include "convert/transformtablewidget.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>

#include <memory>

namespace transformtest {

// A convert dialog over a current folder "pics" in a private temporary folder.
struct Fixture
{
    QTemporaryDir tmp;
    // Members are initialised in the order they are declared, so tmp has to stay above the paths
    // built from it.
    QString root = tmp.path();
    QString pics = root + QStringLiteral("/pics");
    QString out = root + QStringLiteral("/out");
    QString thumbs = root + QStringLiteral("/thumbs");
    QStringList filters{QStringLiteral("*.jpg"), QStringLiteral("*.png")};
    QSize thumbSize{100, 70};
    BrowsingContext browsing;
    QList<JpgInfo> &list = *browsing.records();
    Lji_manager lji{&browsing};
    // Declared last and so destroyed first, while the manager and the context it points to still
    // exist.
    std::unique_ptr<ConvertDlg> dlg;

    // Each dialog starts from the defaults unless told to keep what earlier dialogs stored.
    explicit Fixture(bool keepSettings = false)
    {
        if (!keepSettings)
            QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert")).clear();
        QDir().mkpath(pics);
        QDir().mkpath(out);
        QDir().mkpath(thumbs);
        browsing.setFolder(pics);
        browsing.setThumbFolder(thumbs);
        browsing.setThumbBox(thumbSize);
        browsing.setNameFilters(filters);
        dlg = std::make_unique<ConvertDlg>(&lji, nullptr, &browsing);
    }

    Ui::TransformDlg &ui() { return dlg->transformDialog->ui; }
    TransformTableWidget *table() { return dlg->transformTableWidget; }

    int rowOf(const QString &name)
    {
        for (int row = 0; row < table()->rowCount(); ++row)
            if (table()->checkBoxAt(row)->objectName() == name)
                return row;
        return -1;
    }

    void check(const QString &name, bool on = true)
    {
        const int row = rowOf(name);
        // A failed QVERIFY returns from this helper alone; the test that called it goes on, but is
        // marked as failed.
        QVERIFY(row >= 0);
        table()->checkBoxAt(row)->setChecked(on);
    }

    // Runs the checked transforms in table order, as a conversion does.
    void applyAll(QImage &image, JpgInfo &info, const QString &src = QString())
    {
        // The image and the record go in by reference, so a transform works on what the one before
        // it left.
        for (const ConvertDlg::Transform transform : dlg->checkedTransforms())
            dlg->applyTransform(transform, image, info, src);
    }

    void setType(const char *text)
    {
        const int i = dlg->fileTypeCombo->findText(QLatin1String(text));
        QVERIFY2(i >= 0, text);
        dlg->fileTypeCombo->setCurrentIndex(i);
    }

    void setOutput(const QString &folder)
    {
        dlg->checkBox_outDir->setChecked(true);
        dlg->set_out_dir();
        dlg->lineEdit_outDir->setText(folder);
    }
};

inline Tiption caption(int x, int y)
{
    Tiption t;
    t.caption = QStringLiteral("c");
    t.pos = QPoint(x, y);
    return t;
}

inline JpgInfo recordWith(const QList<QPoint> &points)
{
    JpgInfo info = JpgInfo::newEntry(QStringLiteral("a.png"), false);
    for (const QPoint &p : points)
        info.list_tiption.append(caption(p.x(), p.y()));
    return info;
}

inline QList<QPoint> positions(const JpgInfo &info)
{
    QList<QPoint> list;
    for (const Tiption &t : info.list_tiption)
        list.append(t.pos);
    return list;
}

} // namespace transformtest
