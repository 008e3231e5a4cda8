/*
 * Links a combo box to the core's output rows by storing each row's index as item data, so
 * filling, reading and setting the choice agree on that index. It also names a new image beside
 * the pick, and asks the pick's form for its plan to see which files are there already.
 */
#include "app/output_choice.h"

#include <QComboBox>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>

#include "image/image_forms.h"
#include "image/image_source.h"
#include "image/new_image_names.h"

void fill_output_choice(QComboBox& box) {
    box.clear();
    for (std::size_t i = 0; i < output_rows().size(); ++i) {
        box.addItem(QString::fromUtf8(output_rows()[i]->window_text), int(i));
    }
    box.setCurrentIndex(0);
}

const Output_row& chosen_output(const QComboBox& box) {
    // A box with no current entry gives invalid data, which reads as 0 and so means the first row.
    const int index = box.currentData().toInt();
    return index >= 0 && std::size_t(index) < output_rows().size() ? *output_rows()[index]
                                                                   : *output_rows().front();
}

void choose_output(QComboBox& box, const Output_row& row) {
    for (std::size_t i = 0; i < output_rows().size(); ++i) {
        // Rows are compared by address, so row must be one of the objects output_rows() points to;
        // a copy would change nothing.
        if (output_rows()[i] == &row) {
            box.setCurrentIndex(box.findData(int(i)));
        }
    }
}

QString suggested_new_image(const QString& pick) {
    const std::filesystem::path path = new_image_output.default_path(
        std::filesystem::path(QFileInfo(pick).absoluteFilePath().toStdU16String()));
    return QString::fromStdU16String(path.u16string());
}

QStringList taken_companion_files(const QString& pick, const QString& chosen) {
    New_image_plan plan;
    try {
        const Image_source source = resolve_image_source(pick.toStdString());
        plan = source.form->plan_new_image(source, std::filesystem::path(chosen.toStdU16String()));
    } catch (const std::runtime_error&) {
        return {};
    }
    QStringList taken;
    const QFileInfo chosen_info(chosen);
    for (const New_image_file& file : plan.files) {
        const QFileInfo info(QString::fromStdU16String(file.to.u16string()));
        // Both paths are made absolute first, so a relative spelling of chosen still matches its
        // own entry in the plan.
        if (info.exists() && info.absoluteFilePath() != chosen_info.absoluteFilePath()) {
            taken.append(info.fileName());
        }
    }
    return taken;
}
