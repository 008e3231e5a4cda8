// When the Randomize, Import and Export buttons are enabled, and the test mode.
#pragma once

struct Widget_handles;

// Randomize needs the image, and the folder too when it changes the image (a new image or a
// patch takes the data files from the image); import and export need both; the test job needs
// only the folder. The buttons change state only through these rules.
class Action_rules {
  public:
    explicit Action_rules(const Widget_handles& handles) : handles_(handles) {}

    bool is_randomized_test() const { return is_randomized_test_; }

    // After a path dialog closes: import and export enabled when both path boxes hold text,
    // Randomize when it can run (above); else disabled; the menu's test run with a folder.
    // Caption and test mode stay.
    void after_dialog();
    // Another output chosen: Randomize follows it, except in test mode, where it runs the test
    // job whatever the output.
    void after_output_change();
    // Left Control held: with a folder, the Randomize button runs the test job as "Test" and
    // import and export are disabled.
    void enter_test_mode();
    // Left Control released: with a folder, back to "Randomize", which stays enabled only when
    // the image box holds text too.
    void leave_test_mode();

  private:
    bool has_image() const;
    bool has_folder() const;
    bool can_randomize() const;
    // Import and export always change together.
    void enable_file_actions(bool enabled);

    const Widget_handles& handles_;
    bool is_randomized_test_ = false;
};
