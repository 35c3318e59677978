/*
 * Drives a whole main window through creating, copying, pasting and previewing captions on
 * generated pictures. Each test gets a fresh folder from init(), opens it through openFolder(),
 * sets the stored menu positions by hand, works the actions or dialog controls and compares the
 * result with the information file on disk or with the items in the scene. Modal dialogs are
 * answered by functions that are queued before the call that opens the dialog.
 */
#include "windowfixture.h"
#include "modalanswers.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "prefs/preferencedlg.h"
#include "store/ljifile.h"
#include "viewer/imageviewer.h"
#include "viewer/tiptiondlg.h"
#include "viewer/tiptionitem.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTextEdit>

#include <memory>

namespace {

// Reads the file on disk rather than the window's own list, so a change that was not saved fails
// the tests. A missing record and one without captions both give an empty list, so callers check
// the size before first().
QList<Tiption> storedCaptions(const QString &dir, const QString &name)
{
    QList<JpgInfo> list;
    QString last;
    ljifile::readFile(dir + QStringLiteral("/.showInfo.lji"), &list, &last);
    for (const JpgInfo &e : list)
        if (e.filename == name)
            return e.list_tiption;
    return {};
}

QList<TiptionItem *> captionItems(ImageViewer *v)
{
    QList<TiptionItem *> found;
    // Naming the base class picks its scene() whatever ImageViewer declares under that name.
    for (QGraphicsItem *item : v->QGraphicsView::scene()->items())
        if (item->type() == TiptionItem::Type)
            found << static_cast<TiptionItem *>(item);
    return found;
}

// Stored positions are truncated after float arithmetic: equal up to one pixel.
bool near(const QPoint &a, const QPoint &b)
{
    // The differences of both axes are added: (61, 45) against (60, 45) gives 1 and passes,
    // against (60, 44) it gives 2 and fails.
    return (a - b).manhattanLength() <= 1;
}

QPoint globalOf(ImageViewer *v, const QPointF &scenePoint)
{
    // Two steps are needed: the view turns scene units into viewport pixels, and the viewport, not
    // the view with its frame, maps those to the screen.
    return v->viewport()->mapToGlobal(v->mapFromScene(scenePoint));
}

} // namespace

class TestCaptionsWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString folder;

    // Returns null when a step fails, so every test checks the pointer before using the window.
    std::unique_ptr<MainWindow> openFolder(const QString &name)
    {
        auto w = windowtest::startCleanWindow({QStringLiteral("turva_tiption_dlg")});
        w->preferenceDlg->checkBox_saveShowInfo->setChecked(true);
        // The first selection's dock wobble, 100 ms later, refits the viewer and makes its caption
        // items anew; the tests hold the items they look at.
        w->wobble_count = 0;
        if (!windowfixture::openFolder(w, folder))
            return nullptr;
        windowtest::selectRows(w.get(), {windowfixture::tableRow(w, name)});
        if (windowfixture::shownPicture(w) != name)
            return nullptr;
        // The viewer's loading mark clears on its own timer; until then it ignores the mouse.
        if (!QTest::qWaitFor([&] { return !w->current_viewer->is_loading(); }, 10000))
            return nullptr;
        return w;
    }

private slots:
    void init()
    {
        // The counter outlives each call, giving f1, f2, f3 under one temporary folder, so no test
        // meets the information file another one saved.
        static int n = 0;
        folder = tmp.filePath(QStringLiteral("f%1").arg(++n));
        QDir().mkpath(folder);
        QVERIFY(!testsupport::writePicture(folder, "a.png", QSize(640, 480), "PNG").isEmpty());
        QVERIFY(!testsupport::writePicture(folder, "b.png", QSize(640, 480), "PNG").isEmpty());
    }

    void createCaptionFromTheViewerMenuSurvivesARestart()
    {
        auto w = openFolder(QStringLiteral("a.png"));
        QVERIFY(w);
        ImageViewer *v = w->current_viewer;
        // Scene positions are divided by this scale to get stored ones: with a scale of 0.5, (40,
        // 30) would be stored as (80, 60).
        const double p = v->position_scale();
        const QPointF at(40, 30);
        w->viewer_menu_pos = globalOf(v, at);
        w->enDisable_menuActions(1);
        QVERIFY(w->viewerContextMenu->actions().contains(w->actionCreate_Caption));
        QVERIFY(w->actionCreate_Caption->isEnabled());
        TiptionDlg *dlg = w->tiptionDlg;
        // Has to exist before trigger(), as the dialog is answered while that call is running;
        // left() at 0 afterwards shows that the dialog did open.
        ModalAnswers answers({[dlg](QWidget *modal) {
            QCOMPARE(modal, static_cast<QWidget *>(dlg));
            dlg->lineEdit_caption->setText(QStringLiteral("Harbour"));
            dlg->textEdit_detail->setPlainText(QStringLiteral("   \n  "));
            dlg->lineEdit_link->setText(QStringLiteral("https://example.org"));
            dlg->findChild<QDialogButtonBox *>()->buttons().first()->click();
        }});
        w->actionCreate_Caption->trigger();
        QCOMPARE(answers.left(), 0);

        // The edit reached the information file at once.
        const QList<Tiption> saved = storedCaptions(folder, QStringLiteral("a.png"));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().caption, QStringLiteral("Harbour"));
        QVERIFY(near(saved.first().pos, QPoint(int(at.x() / p), int(at.y() / p))));
        QVERIFY(!saved.first().font.underline()); // only blanks in the detail
        QCOMPARE(saved.first().color, QColor(Qt::blue));
        QCOMPARE(int(saved.first().alpha), 255);

        // The old window goes first. A plain assignment would build the new one while the old
        // still lives, and the caption could not be shown to come from disk.
        w.reset();
        w = openFolder(QStringLiteral("a.png"));
        QVERIFY(w);
        const JpgInfo *rec = w->current_viewer->current_record();
        QVERIFY(rec);
        QCOMPARE(rec->list_tiption.size(), 1);
        QCOMPARE(rec->list_tiption.first().link, QStringLiteral("https://example.org"));
        const QList<TiptionItem *> items = captionItems(w->current_viewer);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->toPlainText(), QStringLiteral("Harbour"));
    }

    void pasteOntoAnotherPicture()
    {
        auto w = openFolder(QStringLiteral("a.png"));
        QVERIFY(w);
        ImageViewer *v = w->current_viewer;
        // The caption is set in memory on the record itself, and showTiption() then makes the item
        // for it. Alpha 200 and reserved 3 differ from the defaults 255 and 0, so a field lost in
        // copying shows in the checks below.
        v->current_record()->list_tiption = {Tiption("Copy me", "<b>x</b>", QString(), QPoint(320, 240),
                                                     QFont("Arial", 14), QColor(Qt::green), 200, 3)};
        v->showTiption();
        // Nothing copied yet: the entry is there but disabled.
        w->view_contextMenuRequested(QPoint());
        QVERIFY(w->viewerContextMenu->actions().contains(w->actionPaste_Caption));
        QVERIFY(!w->actionPaste_Caption->isEnabled());
        w->viewerContextMenu->hide();

        // copyTiptionClicked() gets no argument, so the caption to copy is pointed at through this
        // position, the middle of its item.
        v->tiption_menu_pos = globalOf(v, captionItems(v).first()->sceneBoundingRect().center());
        v->copyTiptionClicked();
        v->tiption_menu_pos = QPoint(-100, -100);

        windowtest::selectRows(w.get(), {windowfixture::tableRow(w, QStringLiteral("b.png"))});
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("b.png"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->current_viewer->is_loading(), 10000);
        w->view_contextMenuRequested(QPoint());
        QVERIFY(w->actionPaste_Caption->isEnabled());
        w->viewerContextMenu->hide();
        const double p = w->current_viewer->position_scale();
        const QPointF at(100, 60);
        w->viewer_menu_pos = globalOf(w->current_viewer, at);
        w->actionPaste_Caption->trigger();

        const QList<Tiption> saved = storedCaptions(folder, QStringLiteral("b.png"));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().caption, QStringLiteral("Copy me"));
        QCOMPARE(saved.first().textt, QStringLiteral("<b>x</b>"));
        QCOMPARE(saved.first().color, QColor(Qt::green));
        QCOMPARE(int(saved.first().alpha), 200);
        QCOMPARE(saved.first().reserved16, qint16(3));
        // The place comes from the menu position, not from the copied caption, which stood at
        // (320, 240).
        QVERIFY(near(saved.first().pos, QPoint(int(at.x() / p), int(at.y() / p))));
    }

    void dialogControlsPreviewOnTheCurrentViewer()
    {
        auto w = openFolder(QStringLiteral("a.png"));
        QVERIFY(w);
        ImageViewer *v = w->current_viewer;
        v->current_record()->list_tiption = {Tiption("Look", QString(), QString(), QPoint(320, 240),
                                                     QFont("Arial", 14), QColor(Qt::red), 255)};
        v->showTiption();
        TiptionItem *item = captionItems(v).first();
        TiptionDlg *dlg = w->tiptionDlg;
        dlg->setupUi();
        dlg->readSettings();
        v->tiption_menu_pos = globalOf(v, item->sceneBoundingRect().center());

        dlg->alpha_slider->setValue(77);
        QCOMPARE(dlg->current_alpha, 77);
        QCOMPARE(dlg->label_alpha->text(), QStringLiteral("77"));
        // The dialog's blue shows here although the caption's own colour is red: the preview takes
        // its values from the dialog.
        QCOMPARE(dlg->pushButton_color->styleSheet(),
                 QStringLiteral("QPushButton {background-color: rgba(0, 0, 255, 77); color: gray;}"));
        QCOMPARE(item->defaultTextColor(), QColor(0, 0, 255, 77));

        {
            // The inner block ends this set of answers before the one for the font dialog is made.
            ModalAnswers colour({[](QWidget *modal) {
                auto *d = qobject_cast<QColorDialog *>(modal);
                QVERIFY(d);
                d->setCurrentColor(QColor(1, 2, 3));
                d->accept();
            }});
            dlg->pushButton_color->click();
            QCOMPARE(colour.left(), 0);
            QCOMPARE(dlg->current_color, QColor(1, 2, 3));
        }
        // The alpha of 77 set by the slider survives the change of colour.
        QCOMPARE(item->defaultTextColor(), QColor(1, 2, 3, 77));

        QFont chosen;
        ModalAnswers font({[&](QWidget *modal) {
            auto *d = qobject_cast<QFontDialog *>(modal);
            QVERIFY(d);
            QFont f = d->currentFont();
            f.setPointSize(22);
            d->setCurrentFont(f);
            // Read back from the dialog, which may adjust the font it was given, so the
            // comparisons use what it really holds.
            chosen = d->currentFont();
            d->accept();
        }});
        dlg->pushButton_font->click();
        QCOMPARE(font.left(), 0);
        QCOMPARE(dlg->caption_font, chosen);
        QCOMPARE(dlg->label_font->text(), TiptionDlg::font_label_text(chosen));
        QCOMPARE(item->font(), chosen);
        // Only a look: the record is untouched.
        QCOMPARE(v->current_record()->list_tiption.first().color, QColor(Qt::red));
        v->tiption_menu_pos = QPoint(-100, -100);
    }
};

VEMLARIX_TEST_MAIN(TestCaptionsWindow)
#include "tst_captions_window.moc"
