#include "app/window_look.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QToolTip>

#include "app/tool_tips.h"
#include "app/window_palette.h"

namespace {
constexpr char own_style[] = "Fusion";

bool has_own_style() {
    const auto* style = dynamic_cast<const Tool_tip_style*>(QApplication::style());
    return style != nullptr &&
           style->baseStyle()->name().compare(QLatin1String(own_style), Qt::CaseInsensitive) == 0;
}
}  // namespace

void use_window_look() {
    if (!has_own_style()) {
        QApplication::setStyle(new Tool_tip_style(QStyleFactory::create(own_style)));
    }
    // Application-wide, which also drops what a platform theme gave single widget classes.
    QApplication::setPalette(window_palette());
    QToolTip::setPalette(window_palette());
    // The desktop's family, not its size, weight or slant.
    QFont font(QApplication::font().family());
    font.setPixelSize(window_font_pixels);
    QApplication::setFont(font);
    QToolTip::setFont(font);
}
