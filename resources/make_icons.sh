#!/usr/bin/env bash
# Renders the PNG icons that the code names (":/icons/<name>.png") from the hand-drawn SVG
# sources in icons/drawn/, with Qt's own SVG renderer. Run by hand after changing a source; the
# PNG files are kept in the tree. Needs g++, pkg-config and Qt's SVG module (the build's packages).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/render.cpp" <<'CPP'
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
// render <source.svg> <target.png> <size>
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 4)
        return 2;
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    const int size = QByteArray(argv[3]).toInt();
    if (!svg.isValid() || size <= 0)
        return 1;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
CPP
# shellcheck disable=SC2046
g++ -std=c++17 -fPIC "$work/render.cpp" -o "$work/render" $(pkg-config --cflags --libs Qt5Svg Qt5Gui)

# target name, source, size in pixels
while read -r name source size; do
    [ -n "$name" ] || continue
    XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen "$work/render" "$here/icons/drawn/$source.svg" "$here/icons/$name.png" "$size"
done <<'LIST'
arrow_next22 arrow_next 22
arrow_prev22 arrow_prev 22
calendar22 calendar 22
circle_next circle_next 32
circle_previous circle_previous 32
copy copy 32
cut cut 32
delete delete 32
desktop desktop 32
fileopen fileopen 32
folder folder 32
folderadd folderadd 32
folderdocument folderdocument 32
foldergallery foldergallery 32
go-next arrow_next 32
go-previous arrow_prev 32
hflip hflip 32
home home 32
itemBack itemBack 32
itemFront itemFront 32
media-pause-16 media-pause 16
media-play-16 media-play 16
media-stop-16 media-stop 16
moveup moveup 32
refresh refresh 32
rotatec rotatec 32
save ../save 32
shredder shredder 64
speaker speaker 32
textcenter textcenter 32
textleft textleft 32
textright textright 32
trash trash 64
LIST
