/*
 * Builds the palette from one table that gives each listed role a normal and a disabled colour,
 * then writes each row into the three colour groups. The tool-tip rows take their colours from the
 * tool-tip header, whose style sheet spells out the same numbers, so the two must change together.
 */
#include "app/window_palette.h"

#include "app/tool_tips.h"

namespace {
// One table row; equal colours mean that disabling leaves the role unchanged, as for Window.
struct Role_colours {
    QPalette::ColorRole role;
    QColor normal;
    QColor disabled;
};

const QColor ink(24, 28, 30);
const QColor faded_ink(100, 106, 110);  // 4.6:1 on the window ground, 5.6:1 on white
const QColor ground(230, 230, 230);
const QColor white(255, 255, 255);
const QColor sea(32, 94, 107);

}  // namespace

QPalette window_palette() {
    // A role without a row keeps what the default-constructed palette gives it.
    const Role_colours roles[] = {
        {QPalette::WindowText, ink, faded_ink},
        {QPalette::Window, ground, ground},
        {QPalette::Base, white, QColor(238, 238, 238)},
        {QPalette::AlternateBase, QColor(244, 246, 246), QColor(238, 238, 238)},
        {QPalette::Text, ink, faded_ink},
        {QPalette::PlaceholderText, QColor(96, 100, 104), faded_ink},
        {QPalette::Button, QColor(246, 248, 248), QColor(236, 237, 237)},
        {QPalette::ButtonText, ink, faded_ink},
        {QPalette::BrightText, white, white},
        {QPalette::Light, white, white},
        {QPalette::Midlight, QColor(240, 240, 240), QColor(240, 240, 240)},
        {QPalette::Mid, QColor(160, 164, 166), QColor(160, 164, 166)},
        {QPalette::Dark, QColor(120, 124, 126), QColor(120, 124, 126)},
        {QPalette::Shadow, QColor(60, 60, 60), QColor(60, 60, 60)},
        {QPalette::Highlight, sea, QColor(96, 110, 116)},
        {QPalette::HighlightedText, white, white},
        {QPalette::Link, sea, faded_ink},
        {QPalette::LinkVisited, QColor(90, 60, 120), faded_ink},
        {QPalette::ToolTipBase, tool_tip_ground, tool_tip_ground},
        {QPalette::ToolTipText, tool_tip_ink, tool_tip_ink},
    };
    QPalette palette;
    for (const Role_colours& colours : roles) {
        // Both groups get the same colour, so a selection stays at 32, 94, 107 when the window
        // loses focus and turns 96, 110, 116 only when disabled.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, colours.role, colours.normal);
        }
        palette.setColor(QPalette::Disabled, colours.role, colours.disabled);
    }
    return palette;
}
