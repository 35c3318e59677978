#pragma once

#include "edit/editview.h"
#include "edit/editwindow.h"
#include "store/browsingcontext.h"
#include "store/jpginfo.h"
#include "widgets/comparetwo.h"

#include <QButtonGroup>
#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QPair>
#include <QToolBox>
#include <QToolButton>
#include <QWidget>

#include <memory>

// One edit window built and shown, with what the main window gives it: no selection ratios, two
// picture kinds. Tool buttons are added on demand, as the tool box would hold them.
struct EditWindowFixture
{
    BrowsingContext browsing;
    std::unique_ptr<EditWindow> window;

    // `dir` is the data folder the window keeps its presets in.
    explicit EditWindowFixture(const QString &dir = QString())
    {
        browsing.setNameFilters({QStringLiteral("*.png"), QStringLiteral("*.jpg")});
        window = std::make_unique<EditWindow>(QList<QPair<QString, QString>>(), &browsing, nullptr, dir);
        window->init(nullptr);
        window->resize(900, 700);
        window->show();
    }

    EditView *view() const { return window->editView; }
    QGraphicsScene *scene() const { return window->editView->scene(); }

    QToolButton *addTool(int id)
    {
        if (auto *b = qobject_cast<QToolButton *>(window->buttonGroup->button(id)))
            return b;
        auto *button = new QToolButton;
        button->setCheckable(true);
        if (window->toolBox->count() == 0)
            for (int page = 0; page < 5; ++page)
                window->toolBox->addItem(new QWidget, QStringLiteral("page %1").arg(page));
        button->setParent(window->toolBox->widget(0));
        window->buttonGroup->addButton(button, id);
        return button;
    }

    static QImage picture(QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    }

    static JpgInfo record(const QString &name, QPoint caption)
    {
        JpgInfo r = EditWindow::defaultRecord(name);
        Tiption tip;
        tip.pos = caption;
        r.list_tiption.append(tip);
        return r;
    }
};
