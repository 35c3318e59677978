/*
 * Lets the user pick a city from a semicolon-separated text resource shown as a tree of countries
 * and cities. The constructor makes no widgets, so setupUi() has to run before the dialog is of
 * use; it loads the text, builds the model and connects the buttons. A current row with a text in
 * the longitude column counts as a city, and this one test governs Map, Select and map_link().
 * Select leaves the row's texts in str_list for the caller.
 */
#include "platform/logging.h"
#include "metadata/gpstreedlg.h"

#include "metadata/gpstreemodel.h"
#include "metadata/maplink.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

const char *const GpsTreeDlg::resource_path = ":/icons/gps1200.csv";

GpsTreeDlg::GpsTreeDlg(QWidget *parent) : QDialog(parent) {}

void GpsTreeDlg::setupUi()
{
    if (treeView)
        return;
    QByteArray bytes;
    QFile file{QString::fromLatin1(resource_path)};
    // If the resource cannot be opened, the text stays empty and the tree shows its column headers
    // only.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // The text ends at the first NUL byte, if there is one; what follows is not parsed.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);

    treeView = new QTreeView(this);
    // The view is the model's parent, so the model is deleted with it.
    model = new GpsTreeModel(QString::fromUtf8(bytes), treeView);
    treeView->setModel(model);
    treeView->setColumnWidth(0, 200);

    pushButton_map = new QPushButton(tr("Map"), this);
    buttonBox = new QDialogButtonBox(this);
    pushButton_select = buttonBox->addButton(tr("Select"), QDialogButtonBox::AcceptRole);
    buttonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);

    auto *row = new QHBoxLayout;
    row->addWidget(pushButton_map);
    row->addStretch(1);
    row->addWidget(buttonBox);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(treeView);
    layout->addLayout(row);
    setMinimumSize(450, 500);
    setWindowTitle(tr("GPS Information"));

    // Nothing is chosen in the new view yet, so both buttons start disabled.
    setButtonsEnableDisable();

    // This has to follow setModel(), which gives the view the selection model that is connected
    // here.
    connect(treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GpsTreeDlg::setButtonsEnableDisable);
    connect(pushButton_map, &QPushButton::clicked, this, &GpsTreeDlg::showMap);
    // The city is stored before the dialog is accepted, so the caller reads this run's choice.
    connect(buttonBox, &QDialogButtonBox::accepted, this, [this] {
        selectCity();
        accept();
        close();
    });
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString GpsTreeDlg::current_text(int column) const
{
    if (!treeView)
        return QString();
    const QModelIndex current = treeView->currentIndex();
    if (!current.isValid())
        return QString();
    // Goes through the row, so the result is the same whichever cell of it is current.
    return current.sibling(current.row(), column).data().toString();
}

void GpsTreeDlg::setButtonsEnableDisable(const QItemSelection &, const QItemSelection &)
{
    // Country rows carry an empty text in column 2.
    const bool city = !current_text(2).isEmpty();
    pushButton_map->setEnabled(city);
    pushButton_select->setEnabled(city);
}

void GpsTreeDlg::selectCity()
{
    str_list.clear();
    for (int column = 0; column < 3; ++column)
        str_list << current_text(column);
}

QUrl GpsTreeDlg::map_link() const
{
    if (current_text(2).isEmpty())
        return QUrl();
    // Latitude "60.2" and longitude "24.9" are passed on as "60.2,24.9", with zoom 8.
    return maplink::place_link(current_text(1) + QLatin1Char(',') + current_text(2), 8);
}

void GpsTreeDlg::showMap()
{
    const QUrl link = map_link();
    if (link.isEmpty())
        return;
    qCDebug(lcMetadata) << "link: " << link;
    maplink::open_link(link);
}
