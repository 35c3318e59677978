#pragma once

#include "testsupport.h"
#include "windowfixture.h"

#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "prefs/preferencedlg.h"
#include "volumecount.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// One main window for all cases of a test program (closing a main window ends the application's
// event loops, and the questions run in loops of their own) and a fresh folder for each case.
class WindowFixture
{
protected:
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<MainWindow> w;

    QString path(const QString &rel) const { return temp->path() + QLatin1Char('/') + rel; }

    void startWindow()
    {
        w = std::make_unique<MainWindow>();
        testsupport::holdVolumeCount(w.get());
        w->show();
        w->init();
        QCoreApplication::processEvents();
    }

    void makeFolder()
    {
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(temp->isValid());
    }

    // Leaves the case's folder before it goes.
    void leaveFolder()
    {
        w->tableView->selectionModel()->clearSelection();
        windowfixture::openFolder(w, testsupport::homePath());
    }

    void open(const QString &rel)
    {
        QVERIFY(windowfixture::openFolder(w, path(rel)));
        QCOMPARE(windowfixture::shownFolder(w), path(rel));
        QCoreApplication::processEvents();
    }

    // As the user sets them: the preferences dialog's trash and confirmation boxes, then its OK.
    void setDeletePreferences(bool trash, bool confirm = true)
    {
        PreferenceDlg *prefs = w->preferenceDlg;
        QVERIFY(prefs);
        prefs->checkBox_moveToTrash->setChecked(trash);
        prefs->checkBox_confirm_delete->setChecked(confirm);
        QVERIFY(prefs->writeSettings());
    }

    void select(const QStringList &names)
    {
        auto *selection = w->tableView->selectionModel();
        selection->clearSelection();
        for (const QString &name : names) {
            const QModelIndex index = w->proxy_index_of_fn(name);
            QVERIFY2(index.isValid(), qPrintable(name));
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};
