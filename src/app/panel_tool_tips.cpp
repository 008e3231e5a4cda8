/*
 * Walks a fixed table of widget names and texts and puts each text on the matching widget below a
 * root. Since a tip already present wins, code that sets its own tips on these widgets has to run
 * first, and a second run changes nothing.
 */
#include "app/panel_tool_tips.h"

#include <QWidget>
#include <array>

namespace {
// Both pointers refer to string literals, so the table owns nothing and stays valid for the whole
// run.
struct Tip {
    const char* name;
    const char* text;
};

// The names must equal the widgets' object names exactly, or the tip is silently dropped. The
// limits in the texts are plain copies and must follow the code that checks the numbers:
// 4294967295 is 2^32 - 1, the largest uint32_t, which is the type parse_seed returns.
constexpr std::array tips{
    Tip{"safetyNoRadioButton",
        "Don't put the vexlings needed for progression back on their original locations"},
    Tip{"safetyHeadingLabel",
        "Make sure the vexlings needed for progression appear on their original locations?"},
    Tip{"extrasHeadingLabel", "Further changes, each one switched on by itself"},
    Tip{"seedHeadingLabel", "The same seed, options and data files always give the same game"},
    Tip{"seedEditBox",
        "A whole number from 0 to 4294967295; leave it empty for a new seed from the clock"},
    Tip{"seedLabel", "The seed of the last job: type it in again to make the same game"},
    Tip{"EditBox1",
        "The CD image (.cue, .bin, .img, .ccd or .chd): type or paste its path, drop the file "
        "on the window, or Browse"},
    Tip{"EditBox2",
        "The DATAFILE folder: Export writes the five data files into it, Import and Randomize "
        "read them from it; leave it empty for a new image or a patch made from the image's own "
        "files"},
    Tip{"Button5", "Choose the CD image"},
    Tip{"Button6", "Choose the DATAFILE folder"},
    Tip{"multiplierEditBox",
        "The factor for the Exp/Bits of every encounter: a whole number from 0 to 2147483647"},
    Tip{"multiplierSpinButton", "One step up or down (also Up and Down in the field)"},
    Tip{"Button1", "Copy the five data files out of the image into the DATAFILE folder"},
    Tip{"Button2", "Write the five data files of the DATAFILE folder back into the image"},
    Tip{"Button4",
        "Randomize into the output chosen beside (Enter); hold Left Ctrl, or choose Test run in "
        "the menu, to Test into the DATAFILE_test folder instead"},
    Tip{"outputComboBox",
        "Where Randomize writes: into the image itself (keep a clean copy), into a new image, or "
        "into a patch that emulators apply; the last two leave the image as it is"},
};
}  // namespace

void attach_panel_tool_tips(QWidget& root) {
    for (const Tip& tip : tips) {
        // The search goes through all levels below root but does not consider root itself.
        auto* widget = root.findChild<QWidget*>(QString::fromLatin1(tip.name));
        if (widget != nullptr && widget->toolTip().isEmpty()) {
            widget->setToolTip(QString::fromUtf8(tip.text));
        }
    }
}
