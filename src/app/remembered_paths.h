// The two paths and the last folder used, kept between runs in the platform's usual settings
// place (QSettings).
#pragma once

#include <QSettings>
#include <QString>

// The name of the window's settings, for the paths and the options alike.
inline constexpr char settings_name[] = "krv-randomizer";

class Remembered_paths {
  public:
    Remembered_paths();

    QString image() const;
    QString folder() const;
    // Where a path dialog opens when its box holds no usable path.
    QString last_folder() const;

    void set_image(const QString& path);
    void set_folder(const QString& path);

  private:
    // An existing folder, or the folder of an existing file, becomes the last folder used.
    void note_folder_of(const QString& path);

    QSettings settings_;
};
