// Tool tips of the main window: texts, delay and look.
#pragma once

#include <QColor>
#include <QProxyStyle>
#include <string>

class QWidget;

inline constexpr int tool_tip_delay_ms = 200;

// Dark grey text on pale blue (7:1), a white 1-pixel border and 2 pixels of padding.
inline const QColor tool_tip_ink(60, 60, 60);
inline const QColor tool_tip_ground(192, 216, 222);
inline constexpr char tool_tip_style_sheet[] =
    "QToolTip { color: rgb(60, 60, 60); background-color: rgb(192, 216, 222); "
    "border: 1px solid rgb(255, 255, 255); padding: 2px; }";

// Answers the tool-tip delay; everything else goes to the base style.
class Tool_tip_style : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* return_data = nullptr) const override;
};

// Sets the tool tip of each option widget and panel heading below root, as the option table
// gives them. Throws like find_handles when one of them is missing.
void attach_tool_tips(QWidget& root, const std::string& entry);
