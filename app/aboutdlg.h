/*
 * Builds its whole content in the constructor and wires the two buttons: one closes the dialog,
 * the other runs visitHomepage, which opens whatever address homePageUrl settles on.
 */
#pragma once

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

// Logo, name and version, and the way to the home page.
class AboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDlg(QWidget *parent = nullptr) : QDialog(parent)
    {
        logoLabel = new QLabel;
        logoLabel->setPixmap(QIcon(QStringLiteral(":/icons/vemlarix.svg")).pixmap(230, 230));
        // Both markers are filled by one arg call, so a percent sign in the translated word is not
        // taken for a marker. The version is read once, here, so it must be set on the application
        // before the dialog is made.
        nameLabel = new QLabel(
            QStringLiteral("Vemlarix  %1 %2").arg(tr("Version"), QCoreApplication::applicationVersion()));
        QFont font = nameLabel->font();
        font.setWeight(75);
        font.setPointSize(10);
        nameLabel->setFont(font);
        for (QLabel *label : {logoLabel, nameLabel})
            label->setAlignment(Qt::AlignCenter);

        homepageButton = new QPushButton(tr("Homepage"));
        closeButton = new QPushButton(tr("Close"));
        connect(homepageButton, &QPushButton::clicked, this, &AboutDlg::visitHomepage);
        connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(homepageButton);
        buttons->addWidget(closeButton);
        auto *layout = new QVBoxLayout(this);
        // The labels and buttons were made without a parent; the dialog's layout makes them its
        // children, and they are deleted with it.
        layout->addWidget(logoLabel);
        layout->addWidget(nameLabel);
        layout->addLayout(buttons);
        resize(500, 380);
    }

    // The home page, a setting of the main store; only a web address is ever opened.
    static QUrl homePageUrl()
    {
        const QString text =
            QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
                .value(QStringLiteral("homePageUrl_SE"), QStringLiteral("https://vemlarix.org/"))
                .toString();
        const QUrl url = QUrl(text, QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        // The host is tested apart from the scheme, since a web scheme alone leads nowhere. A bare
        // host name has no scheme, so it gives the built-in address too.
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return QUrl(QStringLiteral("https://vemlarix.org/"));
        return url;
    }

    QLabel *logoLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QPushButton *homepageButton = nullptr;
    QPushButton *closeButton = nullptr;

public slots:
    // The setting is read at each click, so a changed address counts without a new dialog.
    void visitHomepage() { QDesktopServices::openUrl(homePageUrl()); }
};
