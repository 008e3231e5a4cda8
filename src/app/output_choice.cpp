#include "app/output_choice.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <array>
#include <filesystem>
#include <stdexcept>

#include "image/image_forms.h"
#include "image/image_source.h"
#include "image/new_image_names.h"

namespace {
struct Entry {
    Job_output::Kind kind;
    const char* text;
    const char* word;  // as kept between runs: the order of the entries may change
};

constexpr std::array entries{
    Entry{Job_output::Kind::in_place, change_image_entry, "inPlace"},
    Entry{Job_output::Kind::new_image, new_image_entry, "newImage"},
    Entry{Job_output::Kind::patch, patch_entry, "patch"},
};

const Entry& entry_of(Job_output::Kind kind) {
    for (const Entry& entry : entries) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    return entries.front();
}
}  // namespace

void fill_output_choice(QComboBox& box) {
    box.clear();
    for (const Entry& entry : entries) {
        box.addItem(QString::fromUtf8(entry.text), static_cast<int>(entry.kind));
    }
    box.setCurrentIndex(0);
}

Job_output::Kind chosen_output(const QComboBox& box) {
    return static_cast<Job_output::Kind>(box.currentData().toInt());
}

void choose_output(QComboBox& box, Job_output::Kind kind) {
    box.setCurrentIndex(box.findData(static_cast<int>(kind)));
}

QString output_word(Job_output::Kind kind) {
    return QString::fromLatin1(entry_of(kind).word);
}

std::optional<Job_output::Kind> output_from_word(const QString& word) {
    for (const Entry& entry : entries) {
        if (word == QLatin1String(entry.word)) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

bool needs_data_folder(Job_output::Kind kind) {
    return kind == Job_output::Kind::in_place;
}

QString suggested_new_image(const QString& pick) {
    const std::filesystem::path path = default_new_image_path(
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
        if (info.exists() && info.absoluteFilePath() != chosen_info.absoluteFilePath()) {
            taken.append(info.fileName());
        }
    }
    return taken;
}
