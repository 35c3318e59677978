/*
 * Shows a pixel rectangle as a printed position and size. setValue() stores the rectangle, and a
 * change in either combo box leads to the same writeRect(), which rebuilds the text from the
 * stored pixels, so rounding does not build up when the unit is switched back and forth.
 */
#include "edit/cropdpiwidget.h"
#include "platform/logging.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>

CropDPIWidget::CropDPIWidget(QWidget *parent) : QWidget(parent), pixel_rect(0, 0, 0, 0)
{
    label_size = new QLabel;
    // Room for the longest length from the start, so that a new readout moves nothing beside it.
    const QString longest = QStringLiteral("(99999.99, 99999.99)  99999.99 x 99999.99");
    label_size->setMinimumWidth(label_size->fontMetrics().horizontalAdvance(longest));
    comboBox_unit = new QComboBox;
    comboBox_unit->addItems({QStringLiteral("cm"), QStringLiteral("mm"), tr("inch")});
    comboBox_dpi = new QComboBox;
    comboBox_dpi->addItems({QStringLiteral("72"), QStringLiteral("96"), QStringLiteral("120"),
                            QStringLiteral("300"), QStringLiteral("600")});
    comboBox_dpi->setEditable(false);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    layout->addWidget(label_size, 1, Qt::AlignRight);
    layout->addWidget(comboBox_unit, 0);
    layout->addWidget(comboBox_dpi, 0);
    layout->addWidget(new QLabel(QStringLiteral("DPI")), 1);

    // Connected after both lists are filled: the first item added to an empty box becomes current,
    // and writeRect() would then run before comboBox_dpi exists.
    connect(comboBox_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CropDPIWidget::writeRect);
    connect(comboBox_dpi, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CropDPIWidget::writeRect);
}

void CropDPIWidget::setValue(QRectF rect_tmp)
{
    pixel_rect = rect_tmp;
    writeRect();
}

void CropDPIWidget::writeRect()
{
    qCDebug(lcEdit) << "writeRect()";
    float factor = 1.0f;
    int decimals = 2;
    // Goes by the position in the constructor's list, since "inch" is translated. Index 2 keeps
    // factor 1.
    if (comboBox_unit->currentIndex() == 0) {
        factor = 2.54f;
    } else if (comboBox_unit->currentIndex() == 1) {
        factor = 25.4f;
        decimals = 1;
    }
    // Length of one pixel: in cm at 300 DPI it is 2.54 / 300, so 600 pixels read 5.08.
    const float f = factor / comboBox_dpi->currentText().toFloat();
    const auto length = [&](double pixels) { return QString::number(f * pixels, 'f', decimals); };
    label_size->setText(QStringLiteral("(%1, %2)  %3 x %4")
                            .arg(length(pixel_rect.x()), length(pixel_rect.y()), length(pixel_rect.width()),
                                 length(pixel_rect.height())));
}
