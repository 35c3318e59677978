/*
 * Shows a dialog for typing the texts of one list entry, at most two of them. The constructor
 * picks the layout by table_type, fills the line edits and lets OK pass only what refusal accepts;
 * the outcome is read from lineTexts(), since the texts member keeps the initial values. The
 * folder last browsed comes from the settings into exePath_last, is replaced by get_exeFilePath()
 * and goes back to the settings in closeEvent().
 */
#include "widgets/udtableeditdlg.h"

#include "platform/failurebox.h"
#include "platform/fileparts.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QSettings store()
{
    // QSettings cannot be copied, so the new object must be returned directly, which relies on
    // C++17 copy elision.
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_udtableeditdlg"));
}

} // namespace

UdTableEditDlg::UdTableEditDlg(const QStringList &headerLabels_tmp, int table_type_tmp,
                               const QStringList &texts_tmp, QWidget *parent)
    : QDialog(parent), table_type(table_type_tmp), headerLabels(headerLabels_tmp), texts(texts_tmp)
{
    setWindowTitle(tr("Edit"));
    auto *outer = new QVBoxLayout(this);
    groupBox = new QGroupBox(tr("Edit Contents"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    outer->addWidget(groupBox);
    outer->addWidget(buttonBox);

    QList<QLineEdit *> edits;
    if (table_type == 2) {
        auto *grid = new QGridLayout(groupBox);
        lineEdit_first = new QLineEdit;
        lineEdit_second = new QLineEdit;
        pushButton_browse = new QPushButton(QStringLiteral(".."));
        grid->addWidget(new QLabel(headerLabels.value(1)), 0, 0, Qt::AlignRight);
        grid->addWidget(lineEdit_second, 0, 1, 1, 3);
        grid->addWidget(pushButton_browse, 0, 4);
        grid->addWidget(new QLabel(headerLabels.value(0)), 1, 0, Qt::AlignRight);
        grid->addWidget(lineEdit_first, 1, 1);
        grid->addItem(new QSpacerItem(0, 0), 1, 2, 1, 3);
        connect(pushButton_browse, &QPushButton::clicked, this, &UdTableEditDlg::get_exeFilePath);
        resize(500, 100);
        // The grid shows column 1 above column 0, but this list keeps column order so that the
        // loop below puts each text in its own field.
        edits = {lineEdit_first, lineEdit_second};
    } else {
        auto *form = new QFormLayout(groupBox);
        for (int i = 0; i < qMin(2, headerLabels.size()); ++i) {
            auto *edit = new QLineEdit;
            form->addRow(headerLabels.at(i), edit);
            edits.append(edit);
        }
        // With a single header label value(1) gives null, so lineEdit_second stays null and
        // lineTexts() returns one text.
        lineEdit_first = edits.value(0);
        lineEdit_second = edits.value(1);
    }
    for (int i = 0; i < edits.size() && i < texts.size(); ++i)
        edits.at(i)->setText(texts.at(i));

    connect(buttonBox, &QDialogButtonBox::accepted, this, [this] {
        const QString why = refusal ? refusal(lineTexts()) : QString();
        if (!why.isEmpty()) {
            platform::showFailure(this, tr("Failed"), why);
            return;
        }
        // accept() sets the result and hides the box without a close event; close() then sends
        // one, so that closeEvent() stores the folder.
        accept();
        close();
    });
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    exePath_last = store().value(QStringLiteral("exePath_last_SE")).toString();
}

QStringList UdTableEditDlg::lineTexts() const
{
    QStringList result;
    if (lineEdit_first)
        result.append(lineEdit_first->text());
    if (lineEdit_second)
        result.append(lineEdit_second->text());
    return result;
}

// Needs both line edits, which the layout for type 2 guarantees.
void UdTableEditDlg::get_exeFilePath()
{
    // An empty or since deleted folder falls back to the home directory.
    const QString start = QFileInfo::exists(exePath_last) ? exePath_last : QDir::homePath();
    // Programs here carry no ".exe": every file may be one.
    const QString filter =
        tr("Executable Files") + QStringLiteral(" (*);;") + tr("All Files") + QStringLiteral(" (*)");
    const QString path = QFileDialog::getOpenFileName(this, tr("Program to open with"), start, filter);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QFileInfo info(path);
    exePath_last = info.absolutePath();
    lineEdit_second->setText(path);
    // A first text already typed is kept.
    if (lineEdit_first->text().isEmpty())
        lineEdit_first->setText(fileparts::beforeFirstDot(info.fileName()));
}

void UdTableEditDlg::closeEvent(QCloseEvent *event)
{
    store().setValue(QStringLiteral("exePath_last_SE"), exePath_last);
    event->accept();
}
