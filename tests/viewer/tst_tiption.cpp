/*
 * Exercises picture captions from typed text to stored record: it cleans editor HTML, filters
 * links, and drives a real viewer with its modal edit dialog, caption menu slots and mouse events.
 * The viewer works on a pointer to the test's own picture list, so a test seeds a record, shows
 * the picture, acts, and reads the same record back. Dialogs block the call that opens them, so
 * the scripted answers have to exist before that call. Captions are stored in full-size picture
 * coordinates while the scene shows the picture at 0.25, so expected positions are scaled between
 * the two. A spy on tiption_changed tells edits that announce a change from those that don't.
 */
#include "modalanswers.h"
#include "testsupport.h"
#include "viewerfixture.h"

#include "store/folderlist.h"
#include "store/jpginfo.h"
#include "viewer/captionlink.h"
#include "viewer/imageviewer.h"
#include "viewer/tiptiondlg.h"
#include "viewer/tiptionitem.h"

#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTextEdit>

namespace {

// Sorting may reorder the entries, so positions in the argument say nothing about positions in the
// result; tests look records up by name.
QList<JpgInfo> listOf(const QStringList &files)
{
    QList<JpgInfo> list;
    for (const QString &f : files)
        list.append(JpgInfo::newEntry(f, false));
    folderlist::sortList(list);
    return list;
}

QList<TiptionItem *> captionItems(ImageViewer &v)
{
    QList<TiptionItem *> found;
    // Comparing type() first is what makes the static_cast valid, since the scene also holds the
    // picture item. The items come back in stacking order, topmost first, not in the order of the
    // stored captions.
    for (QGraphicsItem *item : v.QGraphicsView::scene()->items())
        if (item->type() == TiptionItem::Type)
            found << static_cast<TiptionItem *>(item);
    return found;
}

// The global position of a scene point of the viewer.
QPoint globalOf(ImageViewer &v, const QPointF &scenePoint)
{
    // mapFromScene rounds to whole view pixels, so a scene point sent through here comes back
    // slightly shifted; at ratio 0.25 one view pixel covers four stored pixels.
    return v.viewport()->mapToGlobal(v.mapFromScene(scenePoint));
}

// The "Close" button of the dialog.
QPushButton *closeButton(TiptionDlg *dlg)
{
    // Takes the first button of the box, and gives null when there is no box or the box has no
    // buttons.
    auto *box = dlg->findChild<QDialogButtonBox *>();
    return box ? qobject_cast<QPushButton *>(box->buttons().value(0)) : nullptr;
}

// Builds a caption with distinctive values, alpha 128 and a reserved value of 7, so that a test
// can tell whether they survived an edit or a copy. The detail and link stay empty and the font is
// not underlined.
Tiption caption(const QString &text, const QPoint &pos)
{
    return Tiption(text, QString(), QString(), pos, QFont(QStringLiteral("Arial"), 20), QColor(Qt::red), 128,
                   7);
}

// The document a detail editor holds after the user typed `text`, made the way the editor makes it.
QString editorHtml(const QString &html)
{
    // Going through setHtml and toHtml wraps even a plain word in a full document with head, body
    // and inline styles, which is the input the cleaning has to cope with.
    QTextEdit edit;
    edit.setHtml(html);
    return edit.toHtml();
}

} // namespace

// Qt Test runs init and cleanup around each data row as well as each plain test, so the list,
// dialog and copied item never carry state from one row to the next.
class TestTiption : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Viewers get a pointer to this list, so it must outlive them and edits made through a viewer
    // show up here directly.
    QList<JpgInfo> list;
    TiptionDlg *dlg = nullptr;
    // Holds the caption put there by a copy and read by a paste. The viewer receives the pointer,
    // but the test creates and deletes the item.
    TiptionItem *copied = nullptr;

    // Returns a reference into the list, so writing through it seeds the viewer's data. The name
    // has to be one of the files init listed, because the found index is used as it is.
    JpgInfo &record(const QString &name) { return list[folderlist::findFileThenFolder(list, name)]; }

    // A 1600 x 800 picture in a 400 x 400 viewer: the fit view shows it at ratio 0.25.
    void show(ImageViewer &v, const QString &name = QStringLiteral("wide.png"))
    {
        // Captions have to be in the record before this helper is called, since its last step puts
        // them on the scene. The dialog and copied item are handed over before the picture is
        // shown.
        showViewer(v, &list, tmp.path(), QSize(400, 400), 2);
        v.set_tiptionDlg_ptr(dlg, copied);
        QVERIFY(showPicture(v, name));
        v.showTiption();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Both pictures share one size, so the 0.25 ratio and the 800-pixel height used in the
        // expected values hold for either.
        QVERIFY(!testsupport::writePicture(tmp.path(), "wide.png", QSize(1600, 800), "PNG").isEmpty());
        QVERIFY(!testsupport::writePicture(tmp.path(), "other.png", QSize(1600, 800), "PNG").isEmpty());
    }

    void init()
    {
        // Closing the dialog saves its look under these names. Without clearing them, values saved
        // by one test would replace the defaults another expects, or satisfy a check that nothing
        // was saved.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_tiption_dlg")).clear();
        list = listOf({"wide.png", "other.png"});
        dlg = new TiptionDlg;
        copied = new TiptionItem(Tiption());
    }

    void cleanup()
    {
        // The viewers are locals of the test functions and are gone by now, so no viewer still
        // holds these pointers.
        delete dlg;
        delete copied;
    }

    void cleaningKeepsWhatTheUserTyped_data()
    {
        // The first column is fed to the editor; the second is the text that must still be
        // readable after cleaning.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one line") << "hello"
                                  << "hello";
        // Two runs of a set size with text between: a greedy span pattern would take the middle.
        QTest::newRow("two sized runs") << "<span style=\"font-size:14pt;\">big</span> middle "
                                           "<span style=\"font-size:20pt;\">bigger</span> end"
                                        << "big middle bigger end";
        // The cleaned tokens typed as text, twice: they are the user's, escaped, and stay.
        QTest::newRow("tokens typed twice") << "a font-style:normal;\"&gt; b &lt;/body&gt;&lt;/html&gt; c "
                                               "font-style:normal;\"&gt; d &lt;/body&gt;&lt;/html&gt;"
                                            << "a font-style:normal;\"> b </body></html> c "
                                               "font-style:normal;\"> d </body></html>";
        // Mixes an italic run, a sized run and one with an explicit normal style, so that
        // stripping styles is checked next to text that must stay.
        QTest::newRow("italic and sized runs") << "<i>one</i> <span style=\"font-size:18pt;\">two</span> "
                                                  "<span style=\"font-style:normal;\">three</span> four"
                                               << "one two three four";
        // toPlainText puts a newline between paragraphs, so this row fails if cleaning merges
        // them.
        QTest::newRow("two paragraphs") << "<p>first</p><p>second</p>"
                                        << "first\nsecond";
    }

    void cleaningKeepsWhatTheUserTyped()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        // The cleaned text is parsed again and compared as plain text, so the row checks what a
        // reader would see and not the exact markup.
        const QString cleaned = clean_tiption_detail(editorHtml(html));
        QTextDocument doc;
        doc.setHtml(cleaned);
        QCOMPARE(doc.toPlainText(), plain);
        QVERIFY2(!cleaned.contains(QLatin1String("<body")), qPrintable(cleaned));
        // Typed closing tags don't trip this check, because the editor writes them escaped as
        // &lt;/body&gt;.
        QVERIFY(!cleaned.contains(QLatin1String("</body></html>")));
        QVERIFY(!cleaned.contains(QLatin1String("</span>")));
        // An empty paragraph would also read back as empty plain text, so the cleaned string
        // itself is compared here.
        if (plain.isEmpty())
            QCOMPARE(cleaned, QString());
    }

    void cleaningStripsTheEditorsOwnStyles()
    {
        const QString cleaned = clean_tiption_detail(editorHtml("hello"));
        // Pins the exact result: the paragraph tag loses its style attribute but stays, and so
        // does the line break before it.
        QCOMPARE(cleaned, QStringLiteral("\n<p>hello</p>"));
        // An editor holding only an empty line stores the empty text.
        QTextEdit edit;
        QCOMPARE(clean_tiption_detail(edit.toHtml()), QString());
    }

    void linksOpenOnlyForWebAndMail_data()
    {
        // An empty expected URL means the link is refused.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        QTest::newRow("https") << "https://example.org/a b"
                               << "https://example.org/a%20b";
        QTest::newRow("http upper") << "HTTP://example.org"
                                    << "http://example.org";
        QTest::newRow("mailto") << "mailto:someone@example.org"
                                << "mailto:someone@example.org";
        // Text without a scheme is taken as a host and gets http, whereas the absolute path
        // further down is refused.
        QTest::newRow("bare host") << "example.org"
                                   << "http://example.org";
        QTest::newRow("spaces") << "  https://example.org  "
                                << "https://example.org";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("local path") << "/etc/passwd"
                                    << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("program") << "smb://host/share"
                                 << "";
    }

    void linksOpenOnlyForWebAndMail()
    {
        QFETCH(QString, link);
        QFETCH(QString, url);
        // The fully encoded form makes the space visible as %20, and an empty QUrl turns into an
        // empty string, which matches the refused rows.
        QCOMPARE(captionlink::openableUrl(link).toString(QUrl::FullyEncoded), url);
    }

    void dialogLooksAndDefaults()
    {
        // The widgets are built first and the settings read after; with the settings cleared in
        // init, the values below are the built-in defaults.
        dlg->setupUi();
        dlg->readSettings();
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Edit Caption"));
        QCOMPARE(dlg->minimumSize(), QSize(400, 450));
        QCOMPARE(dlg->caption_font.family(), QStringLiteral("Arial"));
        QCOMPARE(dlg->caption_font.pointSize(), 10);
        QCOMPARE(dlg->current_color, QColor(Qt::blue));
        QCOMPARE(dlg->current_alpha, 255);
        QCOMPARE(dlg->alpha_slider->maximum(), 255);
        // The button shows the current colour with its alpha: blue and 255 become rgba(0, 0, 255,
        // 255).
        QCOMPARE(dlg->pushButton_color->styleSheet(),
                 QStringLiteral("QPushButton {background-color: rgba(0, 0, 255, 255); color: gray;}"));
        QFont bold(QStringLiteral("Arial"), 12);
        bold.setWeight(QFont::Bold);
        bold.setItalic(true);
        QCOMPARE(TiptionDlg::font_label_text(bold), QStringLiteral("  Arial  12  Bold Italic"));
        // A plain font adds no style words, but the space after the size remains.
        QCOMPARE(TiptionDlg::font_label_text(QFont(QStringLiteral("Arial"), 9)),
                 QStringLiteral("  Arial  9 "));
        // Built once.
        QVBoxLayout *layout = dlg->mainLayout;
        dlg->setupUi();
        QCOMPARE(dlg->mainLayout, layout);
    }

    void createdCaptionIsStoredInTheStoredFrame()
    {
        ImageViewer v;
        show(v);
        // 1600 pixels fitted into 400 give 0.25, the factor the positions below depend on.
        QCOMPARE(v.get_fv_ratio3(), 0.25f);
        QSignalSpy changed(&v, &ImageViewer::tiption_changed);
        // The handler runs while edit_tiption_at is blocked in the dialog. It fills the fields as
        // a user would, and clicking Close lets the call return.
        ModalAnswers answers({[this](QWidget *w) {
            QCOMPARE(w, static_cast<QWidget *>(dlg));
            dlg->lineEdit_caption->setText(QStringLiteral("Tower"));
            dlg->textEdit_detail->setHtml(QStringLiteral("Built <b>1889</b>"));
            dlg->lineEdit_link->setText(QStringLiteral("https://example.org/tower"));
            dlg->caption_font = QFont(QStringLiteral("Arial"), 16);
            dlg->current_color = QColor(10, 20, 30);
            dlg->current_alpha = 99;
            closeButton(dlg)->click();
        }});
        v.edit_tiption_at(globalOf(v, QPointF(100, 50)));
        // Zero answers left shows that the dialog did open; otherwise the checks inside the
        // handler would have been skipped silently.
        QCOMPARE(answers.left(), 0);
        QCOMPARE(changed.count(), 1);
        const QList<Tiption> &stored = record("wide.png").list_tiption;
        QCOMPARE(stored.size(), 1);
        const Tiption &t = stored.first();
        QCOMPARE(t.caption, QStringLiteral("Tower"));
        // The scene point (100, 50) divided by 0.25 gives (400, 200) in the stored picture.
        QCOMPARE(t.pos, QPoint(400, 200));
        QCOMPARE(t.link, QStringLiteral("https://example.org/tower"));
        QCOMPARE(t.font.pointSize(), 16);
        QVERIFY(t.font.underline()); // the detail has visible text
        QCOMPARE(t.color, QColor(10, 20, 30));
        QCOMPARE(int(t.alpha), 99);
        // A newly created caption starts with 0 here, unlike an edited one, which keeps the value
        // it had.
        QCOMPARE(t.reserved16, qint16(0));
        QTextDocument doc;
        doc.setHtml(t.textt);
        QCOMPARE(doc.toPlainText(), QStringLiteral("Built 1889"));
        // The bold run shows that cleaning drops the editor's own styles but keeps weight set by
        // the user.
        QVERIFY(t.textt.contains(QLatin1String("font-weight")));
        // Drawn again and movable after the edit.
        const QList<TiptionItem *> items = captionItems(v);
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first()->flags() & QGraphicsItem::ItemIsMovable);
        // "Close" kept the look for the next caption.
        QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_tiption_dlg"));
        QCOMPARE(s.value("current_alpha_SE").toInt(), 99);
        QCOMPARE(s.value("current_color_SE").value<QColor>(), QColor(10, 20, 30));
    }

    void editingMovesAndKeepsTheCarriedValue()
    {
        ImageViewer v;
        record("wide.png").list_tiption = {caption("Keep", QPoint(400, 200))};
        show(v);
        const QList<TiptionItem *> items = captionItems(v);
        QCOMPARE(items.size(), 1);
        // Two units inside the corner still hits the caption but lies away from its anchor at the
        // centre, so the edit has to move it.
        const QPointF inside = items.first()->sceneBoundingRect().topLeft() + QPointF(2, 2);
        ModalAnswers answers({[this](QWidget *) {
            // The dialog is filled from the caption under the point.
            QCOMPARE(dlg->lineEdit_caption->text(), QStringLiteral("Keep"));
            QCOMPARE(dlg->current_alpha, 128);
            QCOMPARE(dlg->alpha_slider->value(), 128);
            QCOMPARE(dlg->label_alpha->text(), QStringLiteral("128"));
            QCOMPARE(dlg->current_color, QColor(Qt::red));
            dlg->lineEdit_caption->setText(QStringLiteral("Kept"));
            closeButton(dlg)->click();
        }});
        const QPoint global = globalOf(v, inside);
        // Repeats the trip through whole view pixels, so the expected position carries the same
        // rounding as the one the viewer computes from the global point.
        const QPointF Q = v.mapToScene(v.viewport()->mapFromGlobal(global));
        v.edit_tiption_at(global);
        const QList<Tiption> &stored = record("wide.png").list_tiption;
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().caption, QStringLiteral("Kept"));
        // The handler never touches this value, so 7 must come from the old caption and not from a
        // freshly built one.
        QCOMPARE(stored.first().reserved16, qint16(7));
        // The anchor moved to the point of the edit, in the stored frame.
        QCOMPARE(stored.first().pos, QPoint(int(Q.x() * 4), int(Q.y() * 4)));
        QVERIFY(!stored.first().font.underline()); // no detail
    }

    void closingOtherThanByCloseChangesNothing_data()
    {
        // Both ways of leaving discard the caption edit. They differ in the dialog's look: closing
        // the window saves it, Escape does not.
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("settingsSaved");
        QTest::newRow("escape") << true << false;
        QTest::newRow("window close") << false << true;
    }

    void closingOtherThanByCloseChangesNothing()
    {
        QFETCH(bool, escape);
        QFETCH(bool, settingsSaved);
        ImageViewer v;
        record("wide.png").list_tiption = {caption("Stay", QPoint(400, 200))};
        show(v);
        QSignalSpy changed(&v, &ImageViewer::tiption_changed);
        const QPointF inside = captionItems(v).first()->sceneBoundingRect().center();
        // Empty text would delete the caption if confirmed with Close, so a caption that survives
        // proves the edit was dropped.
        ModalAnswers answers({[&](QWidget *) {
            dlg->lineEdit_caption->setText(QString());
            dlg->current_alpha = 3;
            if (escape)
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                dlg->close();
        }});
        v.edit_tiption_at(globalOf(v, inside));
        QCOMPARE(answers.left(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(record("wide.png").list_tiption.size(), 1);
        QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_tiption_dlg"));
        QCOMPARE(s.contains("current_alpha_SE"), settingsSaved);
    }

    void clearingTheTextDeletesTheCaption()
    {
        ImageViewer v;
        // The anchors land at scene points (100, 50) and (300, 150), far enough apart that a click
        // on one does not hit the other.
        record("wide.png").list_tiption = {caption("One", QPoint(400, 200)),
                                           caption("Two", QPoint(1200, 600))};
        show(v);
        QSignalSpy changed(&v, &ImageViewer::tiption_changed);
        TiptionItem *two = nullptr;
        for (TiptionItem *item : captionItems(v))
            if (item->toPlainText() == QLatin1String("Two"))
                two = item;
        QVERIFY(two);
        // Confirming with empty text is the delete path; no question is asked, and the change is
        // signalled once.
        ModalAnswers answers({[this](QWidget *) {
            dlg->lineEdit_caption->clear();
            closeButton(dlg)->click();
        }});
        v.edit_tiption_at(globalOf(v, two->sceneBoundingRect().center()));
        QCOMPARE(changed.count(), 1);
        const QList<Tiption> &stored = record("wide.png").list_tiption;
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().caption, QStringLiteral("One"));
    }

    void sameTextCaptionsMatchTheFirstEntry()
    {
        ImageViewer v;
        // Both anchors lie inside the first caption's box.
        record("wide.png").list_tiption = {caption("Twin", QPoint(400, 200)),
                                           caption("Twin", QPoint(404, 200))};
        show(v);
        const QList<TiptionItem *> items = captionItems(v);
        QCOMPARE(items.size(), 2);
        // The second anchor is one scene unit from the first, 4 * 0.25. With equal text and both
        // anchors in the box, the lookup returns the earliest entry, index 0, for either item.
        for (TiptionItem *item : items)
            QCOMPARE(v.tiption_index_of(item, items.first()->sceneBoundingRect()), 0);
    }

    void pasteGoesToTheStoredFrameOfATurnedPicture()
    {
        ImageViewer v;
        record("wide.png").list_tiption = {caption("Copied", QPoint(400, 200))};
        show(v);
        // The menu slots take no arguments and find their caption through this position, so it
        // must be set before calling one directly. Afterwards it goes back to (-100, -100), the
        // value it has with no menu open.
        v.tiption_menu_pos = globalOf(v, captionItems(v).first()->sceneBoundingRect().center());
        v.copyTiptionClicked();
        v.tiption_menu_pos = QPoint(-100, -100);
        QCOMPARE(copied->tiption.caption, QStringLiteral("Copied"));
        QCOMPARE(copied->tiption.reserved16, qint16(7));
        QVERIFY(record("wide.png").list_tiption.size() == 1); // copy changes nothing

        // The rotation has to be in the record before the picture is shown, as the view is laid
        // out from it.
        record("other.png").rotation = 90;
        QVERIFY(showPicture(v, "other.png"));
        const double p = v.position_scale();
        QSignalSpy changed(&v, &ImageViewer::tiption_changed);
        const QPointF at(50, 120);
        v.pasteTiption(globalOf(v, at));
        QCOMPARE(changed.count(), 1);
        const QList<Tiption> &stored = record("other.png").list_tiption;
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().caption, QStringLiteral("Copied"));
        QCOMPARE(stored.first().color, QColor(Qt::red));
        // A quarter turn: displayed x runs down the stored picture's left edge from the bottom.
        const QPoint expected(int(at.y() / p), int(800 - at.x() / p));
        // With p at 0.25, the point (50, 120) becomes x = 120 / 0.25 = 480 and y = 800 - 50 / 0.25
        // = 600. One pixel either way is allowed for rounding.
        const QPoint off = stored.first().pos - expected;
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(stored.first().pos.x()).arg(stored.first().pos.y())));
        // Guards the test itself: without the turn the same point would give (200, 480), so a
        // paste that ignored rotation cannot pass.
        QVERIFY(expected != QPoint(int(at.x() / p), int(at.y() / p)));
        QVERIFY(captionItems(v).first()->flags() & QGraphicsItem::ItemIsMovable);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        ImageViewer v;
        record("wide.png").list_tiption = {caption("Gone", QPoint(400, 200)),
                                           caption("Other", QPoint(1200, 600))};
        show(v);
        QSignalSpy changed(&v, &ImageViewer::tiption_changed);
        TiptionItem *gone = nullptr;
        for (TiptionItem *item : captionItems(v))
            if (item->toPlainText() == QLatin1String("Gone"))
                gone = item;
        v.tiption_menu_pos = globalOf(v, gone->sceneBoundingRect().center());
        {
            // The inner scope ends this set of answers before the next one is created for the
            // second question.
            ModalAnswers answers({ModalAnswers::button(yes ? QMessageBox::Yes : QMessageBox::No)});
            v.deleteTiptionClicked();
            QCOMPARE(answers.titles, QStringList{"Deleting A Caption"});
            QCOMPARE(answers.texts, QStringList{"Do you want to delete a caption [Gone]?"});
        }
        QCOMPARE(changed.count(), yes ? 1 : 0);
        QCOMPARE(record("wide.png").list_tiption.size(), yes ? 1 : 2);
        // "Other" is last in both cases: alone after a yes, second after a no.
        QCOMPARE(record("wide.png").list_tiption.last().caption, QStringLiteral("Other"));

        // All at once, also with captions hidden.
        QAction hidden;
        hidden.setCheckable(true);
        hidden.setChecked(false);
        // An unchecked overlay action stands for captions being switched off; deleting them all
        // must still work on the record.
        v.set_overlay_actions(&hidden, nullptr);
        ModalAnswers all({ModalAnswers::button(yes ? QMessageBox::Yes : QMessageBox::No)});
        v.deleteAllTiptionClicked();
        QCOMPARE(all.titles, QStringList{"Deleting All Captions"});
        QCOMPARE(all.texts, QStringList{"Do you want to delete all captions on the scene?"});
        QCOMPARE(record("wide.png").list_tiption.isEmpty(), yes);
        // The count runs over both deletions, so two confirmed questions give 2 and two refusals
        // give 0.
        QCOMPARE(changed.count(), yes ? 2 : 0);
    }

    void deleteAwayFromACaptionAsksNothing()
    {
        ImageViewer v;
        record("wide.png").list_tiption = {caption("Here", QPoint(400, 200))};
        show(v);
        // (350, 180) is inside the 400 x 200 picture but far from the caption centred at (100,
        // 50).
        v.tiption_menu_pos = globalOf(v, QPointF(350, 180));
        // Created without answers, it serves to record dialogs; the empty title list below shows
        // that none appeared.
        ModalAnswers answers;
        v.deleteTiptionClicked();
        QCOMPARE(answers.titles, QStringList());
        QCOMPARE(record("wide.png").list_tiption.size(), 1);
    }

    // Captions at the picture's corners are drawn whole inside it, as they are saved and
    // printed; one well inside stays centred on its point.
    void captionsAtTheEdgesStayInside_data()
    {
        // The position is in stored pixels, so (1600, 800) is the bottom right corner. The second
        // column says whether the drawn box must leave its point to fit.
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("moved");
        QTest::newRow("top left corner") << QPoint(0, 0) << true;
        QTest::newRow("bottom right corner") << QPoint(1600, 800) << true;
        QTest::newRow("right edge") << QPoint(1600, 400) << true;
        QTest::newRow("middle") << QPoint(800, 400) << false;
    }
    void captionsAtTheEdgesStayInside()
    {
        QFETCH(QPoint, pos);
        QFETCH(bool, moved);
        ImageViewer v;
        record("wide.png").list_tiption = {caption("Edge caption", pos)};
        show(v);
        const QList<TiptionItem *> items = captionItems(v);
        QCOMPARE(items.size(), 1);
        const QRectF picture = v.get_pixmapItem()->sceneBoundingRect();
        const QRectF drawn = items.first()->sceneBoundingRect();
        // Half a unit of slack on each side absorbs fractions in the two rectangles.
        QVERIFY2(picture.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                .arg(drawn.x())
                                .arg(drawn.y())
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(picture.width())
                                .arg(picture.height())));
        // The stored point in scene units: (800, 400) becomes (200, 100) from the picture's
        // corner.
        const QPointF point = picture.topLeft() + QPointF(pos) * 0.25;
        // A shift on one axis is enough to count as moved, as for the right edge, where the height
        // leaves room and the width does not.
        QCOMPARE(qAbs(drawn.center().x() - point.x()) > 0.5 || qAbs(drawn.center().y() - point.y()) > 0.5,
                 moved);
    }

    void movedCaptionIsStoredRoundedWithoutSaving()
    {
        ImageViewer v;
        record("wide.png").list_tiption = {caption("Drag", QPoint(400, 200))};
        show(v);
        QSignalSpy changed(&v, &ImageViewer::tiption_changed);
        TiptionItem *item = captionItems(v).first();
        const QPointF start = item->sceneBoundingRect().center();
        v.tiption_menu_pos = globalOf(v, start);
        // Dragging works only once the item is movable, and this slot picks the item by the menu
        // position set just before.
        v.movableTiptionClicked();
        v.tiption_menu_pos = QPoint(-100, -100);
        QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);

        const QPoint from = v.mapFromScene(start);
        const QPoint to = from + QPoint(30, 20);
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The press records which stored caption is being dragged, here the only one, at index 0.
        QCOMPARE(v.moving_tiption_index, 0);
        // Built by hand so that the event carries the left button as held down; a graphics item
        // ignores moves without it.
        QMouseEvent move(QEvent::MouseMove, to, v.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(v.viewport(), &move);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::NoModifier, to);
        const QPointF centre =
            item->pos() + QPointF(item->boundingRect().width() / 2, item->boundingRect().height() / 2);
        // The centre is cut to whole scene units before scaling, so results are multiples of 4: a
        // centre x of 130.6 becomes 130 and is stored as 520.
        const QPoint expected(qRound(double(int(centre.x())) / 0.25), qRound(double(int(centre.y())) / 0.25));
        QVERIFY(expected != QPoint(400, 200));
        QCOMPARE(record("wide.png").list_tiption.first().pos, expected);
        // A drag updates the record in memory but does not announce a change, unlike edit, paste
        // and delete.
        QCOMPARE(changed.count(), 0);
    }

    void ctrlClickOnACaptionNeverMoves()
    {
        ImageViewer v;
        Tiption t = caption("Link", QPoint(400, 200));
        // A link of a kind that captionlink turns into an empty URL.
        t.link = QStringLiteral("file:///etc/passwd");
        record("wide.png").list_tiption = {t};
        show(v);
        // With the item movable, the Ctrl key is the one thing left that can keep the press from
        // starting a drag.
        v.movableAllTiptionClicked();
        const QPoint at = v.mapFromScene(captionItems(v).first()->sceneBoundingRect().center());
        // A leftover index from an earlier drag; finding -1 afterwards shows that the press resets
        // it and does not merely leave it alone.
        v.moving_tiption_index = 5;
        QTest::mousePress(v.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QCOMPARE(v.moving_tiption_index, -1);
        QTest::mouseRelease(v.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        QCOMPARE(record("wide.png").list_tiption.first().pos, QPoint(400, 200));
    }

    void captionMenuOnARightClick()
    {
        ImageViewer v;
        Tiption t = caption("Menu", QPoint(400, 200));
        record("wide.png").list_tiption = {t};
        show(v);
        const QPoint at = v.mapFromScene(captionItems(v).first()->sceneBoundingRect().center());
        QStringList texts;
        // Starts as true so that the later check fails if the menu never opened and the handler
        // recorded nothing.
        bool linkEnabled = true;
        QPoint posWhileOpen;
        QSignalSpy viewerMenu(&v, &QWidget::customContextMenuRequested);
        v.setContextMenuPolicy(Qt::CustomContextMenu);
        // Must be scheduled before the press: the menu holds up the press until it is closed, and
        // this callback is what reads and closes it.
        QTimer::singleShot(50, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *a : menu->actions())
                    texts << a->text();
                linkEnabled = v.actionOpen_Link->isEnabled();
                posWhileOpen = v.tiption_menu_pos;
                menu->close();
            }
        });
        QTest::mousePress(v.viewport(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(v.viewport(), Qt::RightButton, Qt::NoModifier, at);
        QCOMPARE(texts, (QStringList{"Edit...", "Open Link...\t Ctrl + Left Mouse Click", "Make It Movable",
                                     "Make All Movable", "Copy", "Delete", "Delete All"}));
        QVERIFY(!linkEnabled); // no link
        // The position is valid while the menu is open, so its slots can find the caption, and is
        // reset once it closes.
        QVERIFY(posWhileOpen != QPoint(-100, -100));
        QCOMPARE(v.tiption_menu_pos, QPoint(-100, -100));
        // The right click did not open the viewer's own menu as well.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, v.viewport()->mapToGlobal(at));
        // The press on the caption swallows one context menu event and no more: the first is
        // dropped, the second reaches the viewer and is counted.
        QApplication::sendEvent(v.viewport(), &menuEvent);
        QCOMPARE(viewerMenu.count(), 0);
        QApplication::sendEvent(v.viewport(), &menuEvent);
        QCOMPARE(viewerMenu.count(), 1);
    }

    void emptyViewerEditsNothing()
    {
        ImageViewer v;
        // No picture is shown after this, so the viewer has a list but no current record to edit.
        showViewer(v, &list, tmp.path(), QSize(400, 400), 2);
        v.set_tiptionDlg_ptr(dlg, copied);
        ModalAnswers answers;
        v.edit_tiption_at(v.viewport()->mapToGlobal(QPoint(10, 10)));
        QList<Tiption> l;
        QVERIFY(!v.edit_tiption(QPoint(), l));
        QCOMPARE(answers.titles, QStringList());
        // Gives the paste something to insert, so that an unchanged list shows it was turned down
        // for lack of a picture.
        copied->tiption = caption("X", QPoint());
        v.pasteTiption(QPoint());
        for (const JpgInfo &r : list)
            QVERIFY(r.list_tiption.isEmpty());
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// below, after the declaration.
VEMLARIX_TEST_MAIN(TestTiption)
#include "tst_tiption.moc"
